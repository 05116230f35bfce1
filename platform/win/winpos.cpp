// Position, size, z-order, visibility and activation of windows.
#include "win/internal.h"

#include <algorithm>

namespace tv::win {
namespace {

enum class Where { none, here, other_thread };

// Gives none for handles outside this process's tree; those are routed over ipc.
Where where(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return Where::none;
    return w->tid == current_tid() ? Where::here : Where::other_thread;
}

// Runs a window operation on the thread or process owning the window.
LRESULT route(HWND hwnd, SentOp op, int ipc_op, std::initializer_list<LONG_PTR> args, bool* local) {
    // When *local is true the caller performs the operation itself. Otherwise the return value is
    // the other side's result. Arguments are padded with zeros to six.
    Where wh = where(hwnd);
    *local = wh == Where::here;
    if (*local)
        return 0;
    LONG_PTR a[6]{};
    std::copy(args.begin(), args.end(), a);
    // Another thread in this process receives a SentMessage through send_op; any other handle goes
    // to ipc::remote_call.
    if (wh == Where::other_thread) {
        auto m = std::make_shared<SentMessage>();
        m->op = op;
        m->hwnd = hwnd;
        std::copy(a, a + 6, m->args);
        return send_op(m);
    }
    bool foreign = false;
    return ipc::remote_call(hwnd, ipc_op, 0, a, &foreign);
}

// Moves hwnd within a sibling list whose front is the top. HWND_BOTTOM appends it. TOP, TOPMOST,
// NOTOPMOST and null put it at the front, or for non-topmost windows just before the first
// non-topmost entry. Any other value places it right after that window, or at the end if it is
// absent. Example: [T, A, B] with B sent to HWND_TOP gives [T, B, A].
void restack(std::vector<HWND>& list, HWND hwnd, HWND after, bool topmost) {
    std::erase(list, hwnd);
    if (after == HWND_BOTTOM) {
        list.push_back(hwnd);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after) {
        auto it = list.begin();
        if (!topmost)
            it = std::find_if(list.begin(), list.end(), [](HWND h) {
                Window* w = find_window(h);
                return !w || !(w->ex_style & WS_EX_TOPMOST);
            });
        list.insert(it, hwnd);
        return;
    }
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it == list.end() ? list.end() : it + 1, hwnd);
}

drv::Rect to_drv(const RECT& r) {
    return drv::Rect{r.left, r.top, r.right, r.bottom};
}

// Marks the area a child covered (parent client coordinates) for repainting.
void invalidate_in_parent(Window* child, const RECT& area) {
    // The region is shifted by the parent's client origin and invalidated with the tree lock
    // already held by the caller.
    Window* p = find_window(child->parent);
    if (!p)
        return;
    gfx::Region r(area);
    r.offset(-p->client.left, -p->client.top);
    invalidate_window_locked(p, &r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace

// Frame width is 4 for a thick frame, 3 for a dialog frame, 1 for a border, plus 2 for a client
// edge. The caption height is added at the top only when both caption bits are set. Example:
// WS_CAPTION alone gives 3 on each side plus the caption height on top.
RECT default_nc_insets(DWORD style, DWORD ex_style) {
    RECT in{};
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    if (ex_style & WS_EX_CLIENTEDGE)
        frame += 2;
    in = RECT{frame, frame, frame, frame};
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += GetSystemMetrics(SM_CYCAPTION);
    return in;
}

void update_client_rect(HWND hwnd, bool send_calc) {
    RECT window{}, old_client{};
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return;
        window = w->rect;
        old_client = w->client;
    }
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = window;
    p.rgrc[1] = window;
    p.rgrc[2] = old_client;
    if (send_calc)
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, LPARAM(&p));
    RECT c = p.rgrc[0];
    c.left = std::clamp(c.left, window.left, window.right);
    c.right = std::clamp(c.right, c.left, window.right);
    c.top = std::clamp(c.top, window.top, window.bottom);
    c.bottom = std::clamp(c.bottom, c.top, window.bottom);
    // The window may have been destroyed during WM_NCCALCSIZE.
    std::lock_guard lock(tree_mutex());
    if (Window* w = find_window(hwnd))
        w->client = c;
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    bool local;
    // Runs on the window's owning thread or process first.
    LRESULT r = route(hwnd, SentOp::set_window_pos, ipc::op_set_window_pos,
                      {reinterpret_cast<LONG_PTR>(after), x, y, cx, cy, LONG_PTR(flags)}, &local);
    if (!local)
        return BOOL(r);

    // Missing position or size is filled from the current rect. WM_WINDOWPOSCHANGING may alter
    // both the position and the flags before anything changes. The change is applied under the
    // lock, then the client area, invalidation, native window and activation follow. The tree lock
    // is released around every message.
    WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        // Substituting current values makes the change detection below see no move or resize.
        if (flags & SWP_NOMOVE) {
            pos.x = w->rect.left;
            pos.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->rect.right - w->rect.left;
            pos.cy = w->rect.bottom - w->rect.top;
        }
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    flags = pos.flags; // the handler may have changed what happens
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);

    bool size_changed = false, moved = false, shown = false, hidden = false;
    drv::NativeWindow native = 0;
    RECT new_rect{};
    bool top_level = false;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        top_level = !w->parent;
        native = w->native;
        RECT old = w->rect;
        RECT next{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
        moved = next.left != old.left || next.top != old.top;
        size_changed = (next.right - next.left) != (old.right - old.left) ||
                       (next.bottom - next.top) != (old.bottom - old.top);
        bool was_visible = w->style & WS_VISIBLE;
        // A visible child that moves or resizes repaints the area it used to cover in its parent.
        if ((moved || size_changed) && !top_level && was_visible)
            invalidate_in_parent(w, old);
        int dx = next.left - old.left, dy = next.top - old.top;
        w->rect = next;
        // The client shifts by the window's delta; its size is recomputed only when the size or
        // frame changed.
        OffsetRect(&w->client, dx, dy);
        if (!(flags & SWP_NOZORDER)) {
            bool topmost = w->ex_style & WS_EX_TOPMOST;
            // Only top levels change their topmost state through after; children keep their flag.
            if (top_level && after == HWND_TOPMOST)
                topmost = true;
            if (top_level && after == HWND_NOTOPMOST)
                topmost = false;
            if (topmost != bool(w->ex_style & WS_EX_TOPMOST) && native && driver().set_keep_above)
                driver().set_keep_above(native, topmost);
            w->ex_style =
                topmost ? (w->ex_style | WS_EX_TOPMOST) : (w->ex_style & ~DWORD(WS_EX_TOPMOST));
            Window* p = find_window(w->parent);
            restack(p ? p->children : top_levels(), hwnd, after, topmost);
            if (native && driver().raise && (after == HWND_TOP || after == HWND_TOPMOST))
                driver().raise(native);
        }
        if ((flags & SWP_SHOWWINDOW) && !was_visible) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if ((flags & SWP_HIDEWINDOW) && was_visible) {
            w->style &= ~DWORD(WS_VISIBLE);
            hidden = true;
            if (!top_level)
                invalidate_in_parent(w, old);
        }
        new_rect = w->rect;
        // The top-level surface follows the new window size.
        if (top_level && size_changed && w->surface)
            w->surface->resize(pos.cx, pos.cy);
    }
    if (size_changed || (flags & SWP_FRAMECHANGED))
        update_client_rect(hwnd, true);
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        bool redraw = !(flags & SWP_NOREDRAW);
        // Top-level moves alone do not invalidate, while children repaint after moving, resizing,
        // being shown or a frame change.
        if (redraw &&
            (shown || size_changed || (flags & SWP_FRAMECHANGED) || (!top_level && moved)))
            invalidate_window_locked(w, nullptr,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (top_level && native) {
        if ((moved || size_changed) && driver().move_window)
            driver().move_window(native, to_drv(new_rect));
        if ((shown || hidden) && driver().show_window)
            driver().show_window(native, shown, !(flags & SWP_NOACTIVATE));
    }
    // Showing a top level activates it unless SWP_NOACTIVATE is set.
    if (shown && top_level && !(flags & SWP_NOACTIVATE))
        SetActiveWindow(hwnd);
    if (hidden) {
        ThreadQueue& q = *current_queue();
        if (q.active == hwnd)
            q.active = nullptr;
    }
    if (moved || size_changed || shown || hidden || !(flags & SWP_NOZORDER) ||
        (flags & SWP_FRAMECHANGED)) {
        // The message reports only what changed, e.g. a pure z-order change arrives with
        // SWP_NOMOVE and SWP_NOSIZE set.
        if (!moved)
            pos.flags |= SWP_NOMOVE;
        if (!size_changed && !(flags & SWP_FRAMECHANGED))
            pos.flags |= SWP_NOSIZE;
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
    }
    if (moved || size_changed || shown || hidden || (flags & SWP_FRAMECHANGED))
        place_native_views(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Keeps z-order and activation; repaint FALSE suppresses invalidation.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    bool local;
    LRESULT r = route(hwnd, SentOp::show_window, ipc::op_show_window, {cmd}, &local);
    if (!local)
        return BOOL(r);
    // Returns the previous visibility. Minimize, maximize and restore change the state bits, the
    // restore rect and the native window, then reposition through SetWindowPos. Afterwards any
    // command other than SW_HIDE, including unknown ones, shows a hidden window. SW_HIDE on a
    // hidden window returns FALSE without sending anything.
    DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
    bool was_visible = style & WS_VISIBLE;
    bool top_level = !(style & WS_CHILD);
    drv::NativeWindow native = 0;
    RECT restore{}, work{};
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(hwnd)) {
            native = w->native;
            restore = w->restore_rect;
        }
    }
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    UINT show_flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    switch (cmd) {
    case SW_HIDE:
        if (!was_visible)
            return FALSE;
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | show_flags | SWP_NOACTIVATE);
        return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!(style & WS_MINIMIZE)) {
            {
                std::lock_guard lock(tree_mutex());
                if (Window* w = find_window(hwnd)) {
                    // The restore rect is saved only from the normal state, so minimizing a
                    // maximized window keeps the rect from before maximizing.
                    if (!(w->style & WS_MAXIMIZE))
                        w->restore_rect = w->rect;
                    w->style |= WS_MINIMIZE;
                }
            }
            if (native && driver().iconify)
                driver().iconify(native, true);
            // Minimizing leaves the rect unchanged and only recalculates the frame.
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED |
                             SWP_NOACTIVATE);
        }
        break;
    case SW_MAXIMIZE:
        // Only top levels maximize.
        if (!(style & WS_MAXIMIZE) && top_level) {
            {
                std::lock_guard lock(tree_mutex());
                if (Window* w = find_window(hwnd)) {
                    if (!(w->style & WS_MINIMIZE))
                        w->restore_rect = w->rect;
                    w->style = (w->style | WS_MAXIMIZE) & ~DWORD(WS_MINIMIZE);
                }
            }
            if (native && driver().iconify && (style & WS_MINIMIZE))
                driver().iconify(native, false);
            if (native && driver().maximize)
                driver().maximize(native, true);
            // The window may limit its maximised size (skinned frames do).
            MINMAXINFO mmi{};
            // Defaults to the work area; the WM_GETMINMAXINFO handler may shrink or move it.
            mmi.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
            mmi.ptMaxPosition = POINT{work.left, work.top};
            mmi.ptMaxTrackSize =
                POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            mmi.ptMinTrackSize =
                POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            SendMessageW(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
            SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                         mmi.ptMaxSize.y, SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            bool was_max = style & WS_MAXIMIZE;
            bool was_min = style & WS_MINIMIZE;
            {
                std::lock_guard lock(tree_mutex());
                if (Window* w = find_window(hwnd))
                    w->style &= ~DWORD(WS_MINIMIZE | WS_MAXIMIZE);
            }
            if (native && was_min && driver().iconify)
                driver().iconify(native, false);
            if (native && was_max && driver().maximize)
                driver().maximize(native, false);
            // Returns to the saved rect, e.g. a window minimized from 100,100 at 640x480 gets
            // exactly that back. With no saved rect and no maximize, only the frame is
            // recalculated.
            if (was_max || restore.right > restore.left)
                SetWindowPos(hwnd, nullptr, restore.left, restore.top, restore.right - restore.left,
                             restore.bottom - restore.top, SWP_NOZORDER | SWP_FRAMECHANGED);
            else
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, show_flags | SWP_FRAMECHANGED);
        }
        break;
    default:
        break;
    }
    if (!was_visible && cmd != SW_HIDE) {
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
        bool no_activate =
            cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | show_flags | (no_activate ? SWP_NOACTIVATE : 0));
    }
    return was_visible ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT out) {
    if (!out)
        return FALSE;
    std::lock_guard lock(tree_mutex());
    if (hwnd == desktop_handle()) {
        *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    *out = window_rect_screen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT out) {
    if (!out)
        return FALSE;
    std::lock_guard lock(tree_mutex());
    if (hwnd == desktop_handle()) {
        *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    *out = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    // The desktop leaves the point unchanged, since its client origin is the screen origin.
    if (!pt || (!w && hwnd != desktop_handle()))
        return FALSE;
    if (w) {
        POINT o = client_origin_screen(w);
        pt->x += o.x;
        pt->y += o.y;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!pt || (!w && hwnd != desktop_handle()))
        return FALSE;
    if (w) {
        POINT o = client_origin_screen(w);
        pt->x -= o.x;
        pt->y -= o.y;
    }
    return TRUE;
}

// Adds the difference between the two client origins, with null or desktop counting as the screen
// origin. Example: from's origin at (50,40) and to's at (10,10) adds (40,30). The return value
// packs dx and dy as 16-bit words.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from && from != desktop_handle())
        ClientToScreen(from, &a);
    if (to && to != desktop_handle())
        ClientToScreen(to, &b);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(WORD(dx), WORD(dy));
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    // Needs the window and every ancestor to be visible, not just its own bit.
    return w && is_visible_chain(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns the previous disabled state. A call that changes nothing returns early and sends no
// WM_ENABLE. Disabling drops focus held inside the subtree and capture held by the window itself.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool was_disabled;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        was_disabled = w->style & WS_DISABLED;
        if (bool(enable) == !was_disabled)
            return was_disabled ? TRUE : FALSE;
        w->style = enable ? (w->style & ~DWORD(WS_DISABLED)) : (w->style | WS_DISABLED);
    }
    if (!enable) {
        ThreadQueue& q = *current_queue();
        if (q.focus == hwnd || IsChild(hwnd, q.focus))
            SetFocus(nullptr);
        if (q.capture == hwnd)
            ReleaseCapture();
    }
    SendMessageW(hwnd, WM_ENABLE, enable, 0);
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
// Shared by all threads of the process. It is not cleared on destruction; GetForegroundWindow
// checks the handle instead.
std::atomic<HWND> g_foreground{nullptr};
}

BOOL SetForegroundWindow(HWND hwnd) {
    bool local;
    LRESULT r = route(hwnd, SentOp::set_foreground, ipc::op_set_foreground, {}, &local);
    if (!local)
        return BOOL(r);
    // Acts on the root window: it is recorded as foreground, raised natively and activated.
    HWND top = GetAncestor(hwnd, GA_ROOT);
    g_foreground = top;
    drv::NativeWindow native = 0;
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(top))
            native = w->native;
    }
    if (native && driver().raise)
        driver().raise(native);
    SetActiveWindow(top);
    return TRUE;
}

HWND GetForegroundWindow() {
    HWND f = g_foreground.load();
    return IsWindow(f) ? f : nullptr;
}

// Works on the root window, and a root owned by another thread fails with null. The old window is
// deactivated first (WM_NCACTIVATE, then WM_ACTIVATE), then the new one is activated. Focus moves
// into the new window unless it is already inside it. Returns the previously active window.
HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue& q = *current_queue();
    HWND top = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    HWND old = q.active;
    if (top == old)
        return old;
    if (top && where(top) != Where::here)
        return nullptr;
    // Set before messages are sent, so handlers already see the new active window.
    q.active = top;
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(top));
    }
    if (top) {
        g_foreground = top;
        SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, LPARAM(old));
        if (!q.focus || (q.focus != top && !IsChild(top, q.focus)))
            SetFocus(top);
    }
    return old;
}

HWND GetActiveWindow() {
    return current_queue()->active;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    // The region is copied; an unknown handle returns 0 with nothing changed, and null clears the
    // shape. Only top levels pass their rectangles to the native window.
    std::optional<gfx::Region> shape;
    if (rgn) {
        gfx::Region* r = gfx::region_from_handle(rgn);
        if (!r)
            return 0;
        shape = *r;
    }
    drv::NativeWindow native = 0;
    std::vector<drv::Rect> rects;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return 0;
        w->shape = shape;
        native = w->parent ? 0 : w->native;
        if (shape)
            for (const RECT& r : shape->rects())
                rects.push_back(drv::Rect{r.left, r.top, r.right, r.bottom});
        if (redraw)
            invalidate_window_locked(w, nullptr,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    // The window owns the region from now on.
    if (rgn)
        DeleteObject(rgn);
    if (native && driver().set_shape)
        driver().set_shape(native, rects.data(), int(rects.size()));
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN out) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    gfx::Region* dst = gfx::region_from_handle(out);
    if (!w || !w->shape || !dst)
        return ERROR;
    *dst = *w->shape;
    // An empty shape is NULLREGION, one rectangle is SIMPLEREGION, and more are COMPLEXREGION.
    return w->shape->empty() ? NULLREGION
                             : (w->shape->rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

namespace {

bool shape_contains(const Window* w, POINT screen) {
    RECT r = window_rect_screen(w);
    if (!PtInRect(&r, screen))
        return false;
    // The shape is tested relative to the window rect's top-left corner.
    return !w->shape || w->shape->contains(screen.x - r.left, screen.y - r.top);
}

// Checks children front first, so the topmost match wins, and descends into it. Hidden, disabled
// and transparent children are skipped. When no child matches, w itself is returned.
HWND child_at(Window* w, POINT screen) {
    for (HWND c : w->children) {
        Window* cw = find_window(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED) ||
            !shape_contains(cw, screen))
            continue;
        if (cw->ex_style & WS_EX_TRANSPARENT)
            continue;
        return child_at(cw, screen);
    }
    return w->hwnd;
}

} // namespace

HWND WindowFromPoint(POINT pt) {
    std::lock_guard lock(tree_mutex());
    for (HWND t : top_levels()) {
        Window* w = find_window(t);
        // The first visible top level in z-order whose shape holds the point is searched.
        if (w && (w->style & WS_VISIBLE) && shape_contains(w, pt))
            return child_at(w, pt);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(parent);
    if (!w)
        return nullptr;
    // The point is in the parent's client coordinates; outside the client area the result is null.
    // Only direct children are tested, hidden and disabled ones included. With no match, the
    // parent itself is returned.
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (!PtInRect(&client, pt))
        return nullptr;
    POINT screen = client_origin_screen(w);
    screen.x += pt.x;
    screen.y += pt.y;
    for (HWND c : w->children)
        if (Window* cw = find_window(c); cw && shape_contains(cw, screen))
            return c;
    return parent;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD ex_style) {
    if (!rect)
        return FALSE;
    // Grows the rect by the frame insets; the menu argument is ignored. Example: 0,0,200,100 with
    // WS_BORDER becomes -1,-1,201,101.
    RECT in = default_nc_insets(style, ex_style);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}
