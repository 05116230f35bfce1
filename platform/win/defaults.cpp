/*
 * Gives scrollbar_nc_message the first look at every message. After that, the system menu opens
 * only on top-level WS_SYSMENU windows: at the cursor for a right-button release over the caption
 * or the system-menu area, and under the caption for Alt+Space. Every other case returns false and
 * leaves the message to the caller's own handling.
 */
#include "win/defaults.h"

#include "win/controls.h"
#include "win/menu.h"

namespace tv::win {

bool default_extras(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (scrollbar_nc_message(hwnd, msg, wp, lp, result))
        return true;
    if (msg != WM_NCRBUTTONUP && msg != WM_SYSKEYDOWN)
        return false;
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (!(style & WS_SYSMENU) || (style & WS_CHILD))
        return false;
    if (msg == WM_NCRBUTTONUP && (wp == HTCAPTION || wp == HTSYSMENU)) {
        track_system_menu(hwnd, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        *result = 0;
        return true;
    }
    if (msg == WM_SYSKEYDOWN && wp == VK_SPACE) {
        // Alt+Space opens it under the caption's left end, as the keyboard has no point.
        RECT r;
        GetWindowRect(hwnd, &r);
        track_system_menu(hwnd, r.left, r.top + GetSystemMetrics(SM_CYCAPTION));
        *result = 0;
        return true;
    }
    return false;
}

} // namespace tv::win
