// Default behaviour the window layer's own parts add to DefWindowProcW: the
// standard scroll bars of WS_VSCROLL / WS_HSCROLL windows and the system
// menu on a right click on the caption or Alt+Space.
#pragma once

#include "win/winuser.h"

namespace tv::win {

// True with `result` set when the message was handled here.
bool default_extras(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

} // namespace tv::win
