// "Static": text, bitmap or icon, in the parent's WM_CTLCOLORSTATIC colours.
#include "win/control_state.h"
#include "win/controls.h"

namespace tv::win {
namespace {

// Per-control data kept in g_states under the control's handle. Both handles are only stored here
// and never created or destroyed, and the font stays null until WM_SETFONT.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr; // HBITMAP for SS_BITMAP, HICON for SS_ICON
};
// An entry is made by the first message that reaches static_proc and is erased on WM_NCDESTROY.
ControlStates<StaticState> g_states;

// Fills the whole client area with the brush from control_colors, then draws one of three things
// on it: a bitmap, an icon or the window text, chosen by the SS_TYPEMASK part of the style.
void paint(HWND hwnd, const StaticState& s) {
    PaintScope paint(hwnd);
    HDC dc = paint.dc();
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = control_colors(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, brush);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // The static type is a value, not a set of bits, so it is masked out and compared whole.
    LONG type = style & SS_TYPEMASK;
    if (type == SS_BITMAP) {
        BITMAP bm{};
        // A missing handle, or one GetObjectW cannot read, leaves just the filled background.
        if (!s.image || !GetObjectW(s.image, sizeof bm, &bm))
            return;
        int x = 0, y = 0;
        // Centring can give negative offsets. A 60x20 bitmap in a 100x40 client sits at (20, 10),
        // but a 120-wide one starts at x = -10 and is clipped on both sides.
        if (style & SS_CENTERIMAGE) {
            x = (rc.right - bm.bmWidth) / 2;
            y = (rc.bottom - bm.bmHeight) / 2;
        }
        // BitBlt needs the bitmap selected into a memory DC. The inner block ends that selection
        // before DeleteDC.
        HDC mem = CreateCompatibleDC(dc);
        {
            SelectScope sel(mem, s.image);
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        }
        DeleteDC(mem);
        return;
    }
    if (type == SS_ICON) {
        // Zero width and height with DI_NORMAL draw the icon at its own size, at the top-left
        // corner, whatever the alignment bits say.
        if (s.image)
            DrawIconEx(dc, 0, 0, static_cast<HICON>(s.image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    wchar_t text[1024];
    // GetWindowTextW copies at most 1023 characters plus the terminator, and n is the count it
    // copied.
    int n = GetWindowTextW(hwnd, text, 1024);
    UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
    // Every type other than SS_CENTER and SS_RIGHT falls to DT_LEFT with word wrapping.
    fmt |= type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    if (style & SS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE)
        fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Transparent mode draws the glyphs straight onto the brush already filled, with no box in the
    // DC's background colour.
    SetBkMode(dc, TRANSPARENT);
    SelectScope font(dc, control_font(s.font));
    DrawTextW(dc, text, n, &rc, fmt);
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto s = g_states.get_or_create(hwnd);
    switch (msg) {
    // WM_NCDESTROY is the last message the window gets, so its state goes here, and DefWindowProcW
    // still runs after the break.
    case WM_NCDESTROY:
        g_states.erase(hwnd);
        break;
    case WM_NCHITTEST:
        // Labels let clicks through to what lies below unless they notify.
        return (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    // Without SS_NOTIFY the hit test answers HTTRANSPARENT, so presses normally go to the window
    // below. The parent is told only when SS_NOTIFY is set, and the press is always reported
    // handled.
    case WM_LBUTTONDOWN:
        if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY)
            notify_parent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY)
            notify_parent(hwnd, STN_DBLCLK);
        return 0;
    case WM_ERASEBKGND:
        // paint fills the whole client rect itself, so erasing is skipped and reported as done.
        return 1;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_SETFONT:
        // Only the handle is kept. A nonzero lp asks for a repaint with the new font.
        s->font = reinterpret_cast<HFONT>(wp);
        if (lp)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_SETTEXT:
    case WM_ENABLE: {
        // DefWindowProcW stores the new text or enabled state first, so the repaint that follows
        // reads it.
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = s->image;
        // STM_SETICON carries the icon in wp, and STM_SETIMAGE carries the image in lp, with its
        // wp naming an image type that is not used here. Both fill the one slot. The previous
        // handle is handed back, not destroyed.
        s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : WPARAM(lp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return LRESULT(s->image);
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace tv::win
