// Hooks the framework layer uses to tie its window objects to handles.
#pragma once

#include "base/types.h"

namespace tv::win {

// Called on the creating thread for every window it creates, after the handle
// exists and before WM_NCCREATE, so the framework can attach its object and
// subclass the window. One hook per thread; null removes it.
using CreateHook = void (*)(HWND hwnd, void* context);
void set_create_hook(CreateHook hook, void* context);

} // namespace tv::win
