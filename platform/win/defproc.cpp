// Default message handling: the non-client frame (size, hit codes, a plain
// painted caption and border), system commands, text, icons and cursors.
#include "win/defaults.h"
#include "win/internal.h"

#include <algorithm>
#include <cstring>

namespace tv::win {

HCURSOR cursor_for_hit(LRESULT hit, HCURSOR class_cursor);

namespace {

// The caption button this thread pressed with the left button, or HTNOWHERE. It is set on button
// down and cleared on every button up, so a button acts only when it is pressed and released over
// the same spot.
thread_local LRESULT t_pressed_button = HTNOWHERE;

// A copy of a window's geometry, styles and title, taken under the tree lock so hit testing and
// painting can work on it after the lock is released. window and client are in screen coordinates,
// and insets are the frame widths around the client area.
struct Frame {
    RECT window{}; // screen
    RECT client{}; // screen
    RECT insets{};
    DWORD style = 0;
    DWORD ex_style = 0;
    int caption = 0;
    bool active = false;
    std::wstring text;
};

// Returns false when the handle is not in the tree. The client rect is rebuilt in screen
// coordinates from the client origin and the size of w->client. The caption height is nonzero only
// when both WS_CAPTION bits (WS_BORDER and WS_DLGFRAME) are set. active means the top-level window
// is its queue's active window.
bool read_frame(HWND hwnd, Frame* f) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return false;
    f->window = window_rect_screen(w);
    POINT o = client_origin_screen(w);
    f->client = RECT{o.x, o.y, o.x + (w->client.right - w->client.left),
                     o.y + (w->client.bottom - w->client.top)};
    f->style = w->style;
    f->ex_style = w->ex_style;
    f->insets = default_nc_insets(w->style, w->ex_style);
    f->caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    f->text = w->text;
    Window* top = top_level_of(w);
    f->active = top && top->queue && top->queue->active == top->hwnd;
    return true;
}

// The caption buttons from the right: close, maximise, minimise.
RECT caption_button(const Frame& f, int index) {
    int size = f.caption;
    // Buttons are squares of caption height, and the caption band ends at the top inset's inner
    // edge. Take window right 500, right inset 4 and caption 20: index 0 spans x 476 to 496, and
    // index 1 spans 456 to 476.
    int right = f.window.right - f.insets.right - index * size;
    int top = f.window.top + f.insets.top - f.caption;
    return RECT{right - size, top, right, top + size};
}

void send_sys_command(HWND hwnd, WPARAM cmd, POINT pt) {
    SendMessageW(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(pt.x, pt.y));
}

// Hands the move or resize of a top-level window to the driver's own drag. Child windows, unknown
// handles, a missing native window and missing driver hooks all end with nothing done.
void begin_drag(HWND hwnd, WPARAM cmd, LPARAM lp) {
    drv::NativeWindow native = 0;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = top_level_of(find_window(hwnd));
        if (!w || w->hwnd != hwnd)
            return;
        native = w->native;
    }
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // A zero lParam falls back to the current cursor position.
    if (!lp)
        GetCursorPos(&pt);
    if (!native)
        return;
    // The low four bits of a system command carry extra data, so the command itself is compared
    // with them masked off.
    UINT kind = cmd & 0xFFF0;
    if (kind == SC_MOVE && driver().begin_move_drag)
        driver().begin_move_drag(native, pt.x, pt.y);
    if (kind == SC_SIZE && driver().begin_resize_drag) {
        int edge = int(cmd & 0xF); // 1..8: left, right, top, top-left, top-right, bottom, ...
        // The cast turns the edge back into a hit code: edge 1 gives HTLEFT, and edge 8 gives
        // HTLEFT + 7, which is HTBOTTOMRIGHT.
        if (edge >= 1 && edge <= 8)
            driver().begin_resize_drag(native, drv::Edge(HTLEFT + edge - 1), pt.x, pt.y);
    }
}

LRESULT on_sys_command(HWND hwnd, WPARAM wp, LPARAM lp) {
    // Masking lets SC_MOVE + HTCAPTION and SC_SIZE + edge match their cases. Every other command
    // is ignored, and each path returns 0.
    switch (wp & 0xFFF0) {
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MOVE:
    case SC_SIZE:
        begin_drag(hwnd, wp, lp);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT on_nc_button_down(HWND hwnd, WPARAM hit, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    HWND top = GetAncestor(hwnd, GA_ROOT);
    switch (hit) {
    case HTCAPTION:
        // Only a root window is activated. A child's SC_MOVE reaches begin_drag, which ignores
        // windows that are not top-level.
        if (top == hwnd)
            SetActiveWindow(hwnd);
        send_sys_command(hwnd, SC_MOVE + HTCAPTION, pt);
        break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        // The hit codes HTLEFT to HTBOTTOMRIGHT are consecutive, so HTTOP (12) becomes SC_SIZE +
        // 3.
        send_sys_command(hwnd, SC_SIZE + (hit - HTLEFT + 1), pt);
        break;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON:
        t_pressed_button = LRESULT(hit); // acts on release over the same button
        break;
    default:
        break;
    }
    return 0;
}

LRESULT on_nc_button_up(HWND hwnd, WPARAM hit, LPARAM lp) {
    // The press is cleared before the comparison, so any release ends it. A command is sent only
    // when the release lands on the button that was pressed.
    LRESULT pressed = t_pressed_button;
    t_pressed_button = HTNOWHERE;
    if (pressed != LRESULT(hit))
        return 0;
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (hit == HTCLOSE)
        send_sys_command(hwnd, SC_CLOSE, pt);
    else if (hit == HTMINBUTTON)
        send_sys_command(hwnd, SC_MINIMIZE, pt);
    else if (hit == HTMAXBUTTON)
        send_sys_command(hwnd, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, pt);
    return 0;
}

LRESULT on_set_cursor(HWND hwnd, WPARAM wp, LPARAM lp) {
    // A child first asks its parent, and a TRUE from the parent ends the search there.
    HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    if (parent && SendMessageW(parent, WM_SETCURSOR, wp, lp))
        return TRUE;
    HCURSOR cls = nullptr;
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(hwnd))
            cls = w->cls->cursor;
    }
    // The hit code is the signed low word of lp, so negative codes such as HTERROR stay negative.
    LRESULT hit = SHORT(LOWORD(lp));
    // In the client area, a class without a cursor gets FALSE and no cursor is set. Elsewhere a
    // cursor is always set, but FALSE is still returned for the client area.
    if (hit == HTCLIENT && !cls)
        return FALSE;
    SetCursor(cursor_for_hit(hit, cls));
    return hit == HTCLIENT ? FALSE : TRUE;
}

LRESULT on_set_text(HWND hwnd, LPCWSTR text) {
    drv::NativeWindow native = 0;
    bool caption = false;
    // A null text is stored as an empty string.
    std::wstring copy = text ? text : L"";
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        w->text = copy;
        native = w->parent ? 0 : w->native;
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
    }
    // The driver and the redraw are called after the tree lock is released. Only parentless
    // windows pass the title to the driver, and only captioned windows repaint their frame, where
    // the title is drawn.
    if (native && driver().set_title)
        driver().set_title(native, copy.c_str());
    if (caption)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

LRESULT on_get_text(HWND hwnd, WPARAM capacity, LPWSTR out) {
    // Returns 0 without writing when there is no buffer or no room for the terminator.
    if (!out || capacity == 0)
        return 0;
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w) {
        out[0] = 0;
        return 0;
    }
    // At most capacity - 1 characters are copied, and the result is always terminated. With
    // capacity 5 and the text "Settings", out gets "Sett" and 4 is returned.
    std::size_t n = std::min<std::size_t>(w->text.size(), capacity - 1);
    std::wmemcpy(out, w->text.data(), n);
    out[n] = 0;
    return LRESULT(n);
}

LRESULT on_set_icon(HWND hwnd, WPARAM kind, HICON icon) {
    HICON old = nullptr;
    drv::NativeWindow native = 0;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return 0;
        // Any kind other than ICON_BIG replaces the small icon.
        HICON& slot = kind == ICON_BIG ? w->icon_big : w->icon_small;
        old = slot;
        slot = icon;
        native = w->parent ? 0 : w->native;
    }
    // Only top-level windows forward the new icon to the driver. The replaced icon is returned to
    // the sender, not destroyed.
    if (native && driver().set_icon)
        driver().set_icon(native, reinterpret_cast<std::uintptr_t>(icon), kind == ICON_BIG);
    return reinterpret_cast<LRESULT>(old);
}

// Reads the client rect and style under the lock, then sends WM_MOVE unless SWP_NOMOVE is set and
// WM_SIZE unless SWP_NOSIZE is set. WM_MOVE carries the top-left of w->client as stored in the
// tree.
LRESULT on_window_pos_changed(HWND hwnd, const WINDOWPOS* pos) {
    RECT client{};
    DWORD style = 0;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return 0;
        client = w->client;
        style = w->style;
    }
    if (!(pos->flags & SWP_NOMOVE))
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    if (!(pos->flags & SWP_NOSIZE)) {
        WPARAM type = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                              : SIZE_RESTORED;
        // A minimised window reports SIZE_MINIMIZED with a size of 0 by 0.
        int cx = (style & WS_MINIMIZE) ? 0 : client.right - client.left;
        int cy = (style & WS_MINIMIZE) ? 0 : client.bottom - client.top;
        SendMessageW(hwnd, WM_SIZE, type, MAKELPARAM(cx, cy));
    }
    return 0;
}

} // namespace

// Tests in this order: outside the window, the client area, the resize border (only for
// WS_THICKFRAME windows that are not maximised), then the caption band with its buttons. Anything
// left over is HTBORDER.
LRESULT default_hit_test(HWND hwnd, POINT pt) {
    Frame f;
    if (!read_frame(hwnd, &f) || !PtInRect(&f.window, pt))
        return HTNOWHERE;
    if (PtInRect(&f.client, pt))
        return HTCLIENT;
    // The left inset serves as the border width for all four sides.
    int frame = f.insets.left;
    if ((f.style & WS_THICKFRAME) && !(f.style & WS_MAXIMIZE)) {
        // Corners reach along each edge by the larger of the border width and the caption height.
        // With a 4-pixel border and a 20-pixel caption, a point 2 pixels inside the top edge and
        // 15 from the left gives HTTOPLEFT; 25 from the left gives HTTOP.
        int corner = std::max(frame, GetSystemMetrics(SM_CYCAPTION));
        bool left = pt.x < f.window.left + frame, right = pt.x >= f.window.right - frame;
        bool top = pt.y < f.window.top + frame, bottom = pt.y >= f.window.bottom - frame;
        bool near_left = pt.x < f.window.left + corner,
             near_right = pt.x >= f.window.right - corner;
        bool near_top = pt.y < f.window.top + corner,
             near_bottom = pt.y >= f.window.bottom - corner;
        if ((top && near_left) || (left && near_top))
            return HTTOPLEFT;
        if ((top && near_right) || (right && near_top))
            return HTTOPRIGHT;
        if ((bottom && near_left) || (left && near_bottom))
            return HTBOTTOMLEFT;
        if ((bottom && near_right) || (right && near_bottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // The caption band is the caption-high strip directly above the inner edge of the top inset.
    if (f.caption && pt.y >= f.window.top + f.insets.top - f.caption &&
        pt.y < f.window.top + f.insets.top) {
        if (f.style & WS_SYSMENU) {
            RECT close = caption_button(f, 0);
            if (PtInRect(&close, pt))
                return HTCLOSE;
            // Buttons are packed from the right, so without WS_MAXIMIZEBOX the minimise button
            // takes slot 1.
            int index = 1;
            if (f.style & WS_MAXIMIZEBOX) {
                RECT r = caption_button(f, index++);
                if (PtInRect(&r, pt))
                    return HTMAXBUTTON;
            }
            if (f.style & WS_MINIMIZEBOX) {
                RECT r = caption_button(f, index);
                if (PtInRect(&r, pt))
                    return HTMINBUTTON;
            }
        }
        return HTCAPTION;
    }
    return HTBORDER;
}

void paint_default_frame(HWND hwnd) {
    Frame f;
    // A window with no non-client area has nothing to paint.
    if (!read_frame(hwnd, &f) || EqualRect(&f.window, &f.client))
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    // Drawing uses window-relative coordinates, so screen rects are shifted by the window's
    // top-left corner.
    auto local = [&](RECT r) {
        OffsetRect(&r, -f.window.left, -f.window.top);
        return r;
    };
    RECT whole = local(f.window);
    RECT client = local(f.client);
    // The client area is excluded from clipping, so the fill and outline touch only the frame.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    if (f.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))
        FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (f.caption) {
        RECT cap{f.insets.left, f.insets.top - f.caption, whole.right - f.insets.right,
                 f.insets.top};
        FillRect(dc, &cap,
                 GetSysColorBrush(f.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT text = cap;
        text.left += 4;
        // The title stops at the close button's left edge. The button is shrunk by 2 pixels and
        // crossed with two one-pixel lines.
        if (f.style & WS_SYSMENU) {
            RECT close = local(caption_button(f, 0));
            text.right = close.left;
            InflateRect(&close, -2, -2);
            FillRect(dc, &close, GetSysColorBrush(COLOR_BTNFACE));
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, close.left + 3, close.top + 3, nullptr);
            LineTo(dc, close.right - 3, close.bottom - 3);
            MoveToEx(dc, close.right - 4, close.top + 3, nullptr);
            LineTo(dc, close.left + 2, close.bottom - 3);
            // The old pen is put back before DeleteObject, because a GDI object still selected
            // into a DC should not be deleted.
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(f.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // A length of -1 means the title is read up to its terminator, and a title too long for
        // the band ends in an ellipsis.
        DrawTextW(dc, f.text.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    }
    ReleaseDC(hwnd, dc);
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

// default_extras runs before the switch, so scroll bars and the system menu take precedence over
// the cases below. On a top-level WS_SYSMENU window, Alt+Space never reaches the WM_SYSKEYDOWN
// case, while Alt+F4 does.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Scroll bars and the system menu (defaults.cpp).
    if (LRESULT r = 0; tv::win::default_extras(hwnd, msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        // When wp is nonzero, rgrc[0] holds the proposed window rect and is shrunk by the insets
        // of the current styles into the client rect. The other rects are left as they are.
        if (wp && lp) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
            DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
            RECT in = default_nc_insets(style, DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE)));
            p->rgrc[0].left += in.left;
            p->rgrc[0].top += in.top;
            p->rgrc[0].right -= in.right;
            p->rgrc[0].bottom -= in.bottom;
        }
        return 0;
    case WM_NCHITTEST:
        return default_hit_test(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT:
        paint_default_frame(hwnd);
        return 0;
    case WM_NCACTIVATE:
        // The frame is repainted so the caption colours follow activation, and TRUE lets the
        // change go ahead.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        return TRUE;
    case WM_NCLBUTTONDOWN:
        return on_nc_button_down(hwnd, wp, lp);
    case WM_NCLBUTTONUP:
        return on_nc_button_up(hwnd, wp, lp);
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption toggles maximise, but only when the window has a maximise
        // box.
        if (wp == HTCAPTION && (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lp);
        return 0;
    case WM_SYSCOMMAND:
        return on_sys_command(hwnd, wp, lp);
    case WM_SYSKEYDOWN:
        if (wp == VK_F4)
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region. Without them WM_PAINT would keep
        // arriving.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            std::lock_guard lock(tree_mutex());
            if (Window* w = find_window(hwnd))
                brush = w->cls->background;
        }
        // A class without a background brush returns 0, which leaves the erase marked as not done.
        if (!brush)
            return 0;
        erase_background(hwnd, reinterpret_cast<HDC>(wp));
        return 1;
    }
    case WM_SETTEXT:
        return on_set_text(hwnd, reinterpret_cast<LPCWSTR>(lp));
    case WM_GETTEXT:
        return on_get_text(hwnd, wp, reinterpret_cast<LPWSTR>(lp));
    case WM_GETTEXTLENGTH: {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_SETICON:
        return on_set_icon(hwnd, wp, reinterpret_cast<HICON>(lp));
    case WM_GETICON: {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        return w ? reinterpret_cast<LRESULT>(wp == ICON_BIG ? w->icon_big : w->icon_small) : 0;
    }
    case WM_QUERYDRAGICON: {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        return w ? reinterpret_cast<LRESULT>(w->cls->icon) : 0;
    }
    case WM_SETCURSOR:
        return on_set_cursor(hwnd, wp, lp);
    case WM_WINDOWPOSCHANGED:
        return on_window_pos_changed(hwnd, reinterpret_cast<const WINDOWPOS*>(lp));
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go to the parent, so a scrolling container
        // gets them from whichever child has focus.
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageW(GetParent(hwnd), msg, wp, lp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    default:
        // Messages with no case here give 0.
        return 0;
    }
}
