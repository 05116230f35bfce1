// Native views of the display (a web browser, drawn by the display itself)
// placed over a window's client area.
#pragma once

#include "win/winuser.h"

#include <cstdint>

namespace tv::win {

// Places a view of `kind` over the client area of `hwnd`. The view follows
// the window's position, size and visibility (its parents' too) and goes with
// it. Returns the driver's handle of the view (the one the driver's view
// entries take), or 0 when the display has no such view or the window already
// has one.
std::uintptr_t attach_native_view(HWND hwnd, const char* kind);
// The view attached to `hwnd`, or 0.
std::uintptr_t native_view_of(HWND hwnd);

} // namespace tv::win
