// Scroll bars: the "ScrollBar" control and the standard bars of windows with
// WS_VSCROLL / WS_HSCROLL share one model (range, page, position), one
// geometry and one mouse tracker that turns presses and drags into SB_ codes.
#include "win/control_state.h"
#include "win/controls.h"
#include "win/menu.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace tv::win {
namespace {

// Timer id set on the bar's window for press repeat; track_message answers only this id, so the
// window's own timers still reach it. The first repeat fires after kFirstDelay and each later one
// after kRepeatDelay.
constexpr UINT_PTR kRepeatTimer = 0xFFFE5C01; // private to the bar on its window
constexpr UINT kFirstDelay = 300, kRepeatDelay = 50;
// Shortest thumb along the bar, and the shortest track that gets a thumb at all.
constexpr int kMinThumb = 8;

// Stored per window and bar; a bar never set reads as range 0..100 with no page and position 0.
struct BarData {
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    // Read only while tracking_thumb is set; SetScrollInfo copies pos into it whenever no drag is
    // on.
    int track_pos = 0;
    UINT arrows_disabled = 0; // ESB_ bits
    bool tracking_thumb = false;
};

std::mutex g_mu;
// Keyed by window and bar code (SB_HORZ, SB_VERT or SB_CTL); get_bar returns a copy and put_bar
// replaces the whole record, each under g_mu.
std::map<std::pair<HWND, int>, BarData>& bars() {
    static auto* m = new std::map<std::pair<HWND, int>, BarData>;
    return *m;
}

BarData get_bar(HWND hwnd, int bar) {
    std::lock_guard lock(g_mu);
    auto it = bars().find({hwnd, bar});
    return it == bars().end() ? BarData{} : it->second;
}

void put_bar(HWND hwnd, int bar, const BarData& d) {
    std::lock_guard lock(g_mu);
    bars()[{hwnd, bar}] = d;
}

// The last position: the page's top when it shows the end of the range.
int max_pos(const BarData& d) {
    // With range 0..99 and page 10 this is 90, whose page shows 90..99; with no page it is max,
    // and it never falls below min.
    long long last =
        static_cast<long long>(d.max) - (d.page ? static_cast<long long>(d.page) - 1 : 0);
    return int(std::max<long long>(d.min, last));
}

// Positions and ranges are full ints; their differences need more room.
long long span_of(const BarData& d) {
    // For that same bar the span is 90; it is never negative because max_pos is at least min.
    return static_cast<long long>(max_pos(d)) - d.min;
}

enum class Part { none, arrow_up, page_up, thumb, page_down, arrow_down };

// A bar laid out along its length: arrows at both ends, the thumb between.
struct Geometry {
    RECT bar{};
    bool vertical = true;
    int arrow = 0;       // arrow length
    int thumb_start = 0; // offsets along the bar
    int thumb_len = 0;
    int track_start = 0, track_end = 0;

    int along(POINT p) const { return vertical ? p.y - bar.top : p.x - bar.left; }
    RECT span(int from, int to) const {
        return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                        : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
    }
    // Offsets before track_start are the first arrow and those from track_end on are the second;
    // between them, a bar with no thumb reports none, so a press there starts nothing.
    Part hit(POINT p) const {
        if (!PtInRect(&bar, p))
            return Part::none;
        int a = along(p);
        if (a < track_start)
            return Part::arrow_up;
        if (a >= track_end)
            return Part::arrow_down;
        if (thumb_len && a < thumb_start)
            return Part::page_up;
        if (thumb_len && a < thumb_start + thumb_len)
            return Part::thumb;
        return thumb_len ? Part::page_down : Part::none;
    }
    // The position a thumb whose top edge is at `start` stands for.
    int pos_at(int start, const BarData& d) const {
        // room is how far the thumb's top edge can travel, and adding room/2 rounds to the nearest
        // position. With room 80 and span 90, an edge 40 past track_start gives (40*90+40)/80 =
        // 45.
        int room = track_end - track_start - thumb_len;
        long long span = span_of(d);
        if (room <= 0 || span <= 0)
            return d.min;
        int off = std::clamp(start - track_start, 0, room);
        return int(d.min + (off * span + room / 2) / room);
    }
};

// Arrows are square, or each takes half the bar when it is shorter than two widths. A bar 16 wide
// and 132 long, with range 0..99, page 10 and position 45, gets arrows of 16 and a track of 100.
// Its thumb is max(8, 100*10/100) = 10 long with room 90, so the thumb starts at 16 + 90*45/90 =
// 61.
Geometry layout(RECT bar, bool vertical, const BarData& d, int shown_pos) {
    Geometry g;
    g.bar = bar;
    g.vertical = vertical;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    g.arrow = std::min(thick, length / 2);
    g.track_start = g.arrow;
    g.track_end = length - g.arrow;
    int track = g.track_end - g.track_start;
    long long range = static_cast<long long>(d.max) - d.min + 1;
    // A page that covers the whole range leaves nothing to scroll.
    bool scrollable = d.max > d.min && (d.page == 0 || static_cast<long long>(d.page) < range);
    if (!scrollable || track < kMinThumb)
        return g; // no thumb: nothing to scroll or no room for one
    // Without a page the thumb is square at the bar's thickness, shortened to the track if needed.
    g.thumb_len = d.page ? std::max(kMinThumb, int(track * static_cast<long long>(d.page) / range))
                         : std::min(thick, track);
    int room = track - g.thumb_len;
    long long span = span_of(d);
    int off = span > 0 ? int(room * (static_cast<long long>(shown_pos) - d.min) / span) : 0;
    g.thumb_start = g.track_start + std::clamp(off, 0, room);
    return g;
}

void draw_arrow(HDC dc, RECT r, bool vertical, bool first, bool enabled) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT pts[3];
    if (vertical && first)
        pts[0] = {cx - 4, cy + 2}, pts[1] = {cx + 4, cy + 2}, pts[2] = {cx, cy - 2};
    else if (vertical)
        pts[0] = {cx - 4, cy - 2}, pts[1] = {cx + 4, cy - 2}, pts[2] = {cx, cy + 2};
    else if (first)
        pts[0] = {cx + 2, cy - 4}, pts[1] = {cx + 2, cy + 4}, pts[2] = {cx - 2, cy};
    else
        pts[0] = {cx - 2, cy - 4}, pts[1] = {cx - 2, cy + 4}, pts[2] = {cx + 2, cy};
    // COLORREF grays: darker for enabled arrows, lighter for dimmed ones.
    COLORREF c = enabled ? 0x00606060 : 0x00BFBFBF;
    SolidBrush brush(c);
    HPEN pen = CreatePen(0, 1, c);
    {
        SelectScope b(dc, brush), p(dc, pen);
        Polygon(dc, pts, 3);
    }
    DeleteObject(pen);
}

void paint_bar(HDC dc, RECT bar, bool vertical, const BarData& d, bool enabled, bool pressed) {
    // During a drag the thumb follows track_pos, not the stored position.
    int shown = d.tracking_thumb ? d.track_pos : d.pos;
    Geometry g = layout(bar, vertical, d, shown);
    fill_solid(dc, bar, 0x00F0F0F0);
    // A disabled window, or a bar with nothing to scroll, draws both arrows dimmed and no thumb.
    bool can_scroll = enabled && g.thumb_len > 0;
    draw_arrow(dc, g.span(0, g.arrow), vertical, true,
               can_scroll && !(d.arrows_disabled & ESB_DISABLE_LTUP));
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    draw_arrow(dc, g.span(length - g.arrow, length), vertical, false,
               can_scroll && !(d.arrows_disabled & ESB_DISABLE_RTDN));
    if (can_scroll) {
        RECT thumb = g.span(g.thumb_start, g.thumb_start + g.thumb_len);
        // The thumb is inset two pixels on each side across the bar.
        if (vertical)
            InflateRect(&thumb, -2, 0);
        else
            InflateRect(&thumb, 0, -2);
        fill_solid(dc, thumb, pressed ? 0x00A6A6A6 : 0x00CDCDCD);
    }
}

// --- Tracking ---------------------------------------------------------------------

// One press on a bar at a time: the pointer is captured until release.
struct Tracker {
    HWND hwnd = nullptr; // the window holding the bar (the control, or the scrolled window)
    int bar = SB_VERT;
    Part part = Part::none;
    // Offset from the thumb's top edge to the pointer at the press, so a drag keeps that point of
    // the thumb under the pointer.
    int grab = 0; // pointer offset inside the thumb
    // The latest pointer point, which repeat steps test against the bar's parts.
    POINT last{};
    bool in_client = true; // points arrive in client coordinates of hwnd
};
// thread_local, so each thread has at most one press, which holds the pointer capture until
// release.
thread_local Tracker t_track;

// Where a window's standard bar sits, in client coordinates of the window
// (right of or below the client area).
bool window_bar_rect(HWND hwnd, int bar, RECT* out) {
    // The rectangle starts at the client area's right or bottom edge, in the room WM_NCCALCSIZE
    // takes away below.
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return false;
    RECT c;
    GetClientRect(hwnd, &c);
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    *out = bar == SB_VERT ? RECT{c.right, c.top, c.right + cx, c.bottom}
                          : RECT{c.left, c.bottom, c.right, c.bottom + cy};
    return true;
}

bool bar_rect(HWND hwnd, int bar, RECT* out) {
    if (bar == SB_CTL) {
        GetClientRect(hwnd, out);
        return true;
    }
    return window_bar_rect(hwnd, bar, out);
}

bool bar_vertical(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    return bar == SB_VERT;
}

void redraw_bar(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    else
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// Only the low 16 bits of pos fit in the wParam. A control notifies its parent and passes itself
// as lParam; a window's own bar notifies the window with lParam 0.
void send_scroll(HWND hwnd, int bar, UINT code, int pos) {
    UINT msg = bar_vertical(hwnd, bar) ? WM_VSCROLL : WM_HSCROLL;
    WPARAM wp = MAKEWPARAM(code, WORD(pos));
    if (bar == SB_CTL) {
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, msg, wp, reinterpret_cast<LPARAM>(hwnd));
    } else {
        SendMessageW(hwnd, msg, wp, 0);
    }
}

// Read afresh each time, since the receiver of a scroll message may have changed the range or
// position since the last one.
Geometry current_geometry(HWND hwnd, int bar, BarData* d) {
    *d = get_bar(hwnd, bar);
    RECT r{};
    bar_rect(hwnd, bar, &r);
    return layout(r, bar_vertical(hwnd, bar), *d, d->tracking_thumb ? d->track_pos : d->pos);
}

// The repeated action of the part under the pointer (arrows and pages).
void step(HWND hwnd, int bar, Part part, POINT pt) {
    BarData d;
    Geometry g = current_geometry(hwnd, bar, &d);
    // When the thumb is gone or the pointer has left the pressed part, this tick does nothing, but
    // the timer keeps running, so stepping resumes once the pointer is back.
    if (!g.thumb_len)
        return;
    Part now = g.hit(pt);
    // A page press keeps paging only while the pointer stays on that side of the thumb.
    if (now != part)
        return;
    switch (part) {
    case Part::arrow_up:
        send_scroll(hwnd, bar, SB_LINEUP, 0);
        break;
    case Part::arrow_down:
        send_scroll(hwnd, bar, SB_LINEDOWN, 0);
        break;
    case Part::page_up:
        send_scroll(hwnd, bar, SB_PAGEUP, 0);
        break;
    case Part::page_down:
        send_scroll(hwnd, bar, SB_PAGEDOWN, 0);
        break;
    default:
        break;
    }
}

// A press does nothing on a disabled window, on a bar with no thumb, or on a disabled arrow.
void begin_track(HWND hwnd, int bar, POINT pt) {
    if (!IsWindowEnabled(hwnd))
        return;
    BarData d;
    Geometry g = current_geometry(hwnd, bar, &d);
    Part part = g.hit(pt);
    if (part == Part::none || !g.thumb_len)
        return;
    if ((part == Part::arrow_up && (d.arrows_disabled & ESB_DISABLE_LTUP)) ||
        (part == Part::arrow_down && (d.arrows_disabled & ESB_DISABLE_RTDN)))
        return;
    // grab is computed for every press, but only a thumb drag reads it.
    t_track = Tracker{hwnd, bar, part, g.along(pt) - g.thumb_start, pt, true};
    SetCapture(hwnd);
    // A thumb press only starts the drag; arrows and pages act at once and then repeat from the
    // timer after kFirstDelay.
    if (part == Part::thumb) {
        d.tracking_thumb = true;
        d.track_pos = d.pos;
        put_bar(hwnd, bar, d);
        redraw_bar(hwnd, bar);
        return;
    }
    step(hwnd, bar, part, pt);
    SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
}

void track_move(POINT pt) {
    Tracker& t = t_track;
    t.last = pt;
    if (t.part != Part::thumb)
        return;
    BarData d;
    Geometry g = current_geometry(t.hwnd, t.bar, &d);
    // The thumb's top edge is the pointer less grab; SB_THUMBTRACK goes out only when the
    // resulting position changes.
    int pos = g.pos_at(g.along(pt) - t.grab, d);
    if (pos == d.track_pos)
        return;
    d.track_pos = pos;
    put_bar(t.hwnd, t.bar, d);
    redraw_bar(t.hwnd, t.bar);
    send_scroll(t.hwnd, t.bar, SB_THUMBTRACK, pos);
}

void end_track() {
    // t_track is cleared before anything else, because ReleaseCapture sends WM_CAPTURECHANGED and,
    // with the press still recorded, track_message would end it a second time.
    Tracker t = t_track;
    t_track = Tracker{};
    KillTimer(t.hwnd, kRepeatTimer);
    if (GetCapture() == t.hwnd)
        ReleaseCapture();
    if (t.part == Part::thumb) {
        BarData d = get_bar(t.hwnd, t.bar);
        d.tracking_thumb = false;
        put_bar(t.hwnd, t.bar, d);
        // The dragged position goes out with SB_THUMBPOSITION; d.pos itself stays as it was until
        // something sets it.
        send_scroll(t.hwnd, t.bar, SB_THUMBPOSITION, d.track_pos);
        redraw_bar(t.hwnd, t.bar);
    }
    send_scroll(t.hwnd, t.bar, SB_ENDSCROLL, 0);
}

// Mouse and timer messages of a press in progress; true when consumed.
bool track_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Only the window holding the press is handled; for the mouse messages, lParam carries client
    // coordinates.
    if (t_track.hwnd != hwnd || t_track.part == Part::none)
        return false;
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
    case WM_MOUSEMOVE:
        track_move(pt);
        return true;
    case WM_LBUTTONUP:
        end_track();
        return true;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining capture; losing capture to another window ends the
        // press.
        if (reinterpret_cast<HWND>(lp) != hwnd)
            end_track();
        return true;
    case WM_TIMER:
        if (wp != kRepeatTimer)
            return false;
        // Rearms with the short delay, so after the first repeat the steps come every
        // kRepeatDelay.
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        step(hwnd, t_track.bar, t_track.part, t_track.last);
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {
// The bar's own call of the default handling, which reaches this function
// again from DefWindowProcW: that inner call must do the default only.
thread_local HWND t_default_hwnd = nullptr;
thread_local UINT t_default_msg = 0;

// The previous pair is restored afterwards, so nested default calls for other windows or messages
// keep their own guard.
LRESULT call_default(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HWND saved_hwnd = t_default_hwnd;
    UINT saved_msg = t_default_msg;
    t_default_hwnd = hwnd;
    t_default_msg = msg;
    LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
    t_default_hwnd = saved_hwnd;
    t_default_msg = saved_msg;
    return r;
}
} // namespace

// True means a message was handled and *result set. A press in progress is served first; after
// that, only the six non-client messages below are looked at.
bool scrollbar_nc_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (track_message(hwnd, msg, wp, lp)) {
        *result = 0;
        return true;
    }
    switch (msg) {
    case WM_NCCALCSIZE:
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCPAINT:
    case WM_NCDESTROY:
        break;
    default:
        return false; // the common case, without touching the window
    }
    // This is the nested call from call_default for the same window and message, so the default
    // handling runs instead.
    if (t_default_hwnd == hwnd && t_default_msg == msg)
        return false;
    if (msg == WM_NCDESTROY) {
        // The window's bar data and system menu go with it, whatever its style now.
        {
            std::lock_guard lock(g_mu);
            bars().erase({hwnd, SB_VERT});
            bars().erase({hwnd, SB_HORZ});
        }
        forget_system_menu(hwnd);
        return false;
    }
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Windows without either standard bar are left to the default handling.
    if (!(style & (WS_VSCROLL | WS_HSCROLL)))
        return false;
    switch (msg) {
    case WM_NCCALCSIZE: {
        *result = call_default(hwnd, msg, wp, lp);
        RECT* r = reinterpret_cast<RECT*>(lp); // rgrc[0] either way
        // The default handling has already set the client rectangle; the bars then take their
        // width from its right and their height from its bottom, stopping at an empty rectangle.
        if (style & WS_VSCROLL)
            r->right = std::max(r->left, r->right - GetSystemMetrics(SM_CXVSCROLL));
        if (style & WS_HSCROLL)
            r->bottom = std::max(r->top, r->bottom - GetSystemMetrics(SM_CYHSCROLL));
        return true;
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd, &p);
        RECT r;
        if (window_bar_rect(hwnd, SB_VERT, &r) && PtInRect(&r, p)) {
            *result = HTVSCROLL;
            return true;
        }
        if (window_bar_rect(hwnd, SB_HORZ, &r) && PtInRect(&r, p)) {
            *result = HTHSCROLL;
            return true;
        }
        return false;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // Only presses reported on a bar are taken; other frame presses go on to the default
        // handling.
        if (wp != HTVSCROLL && wp != HTHSCROLL)
            return false;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd, &p);
        begin_track(hwnd, wp == HTVSCROLL ? SB_VERT : SB_HORZ, p);
        *result = 0;
        return true;
    }
    // The default frame is drawn first and the bars are painted over it.
    case WM_NCPAINT: {
        *result = call_default(hwnd, msg, wp, lp);
        HDC dc = GetWindowDC(hwnd);
        RECT win, client;
        GetWindowRect(hwnd, &win);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        GetClientRect(hwnd, &client);
        for (int bar : {SB_VERT, SB_HORZ}) {
            RECT r;
            if (!window_bar_rect(hwnd, bar, &r))
                continue;
            // A window DC has its origin at the window's top-left, so a client origin at screen
            // (108, 131) in a window at (100, 100) shifts the bar by (8, 31).
            OffsetRect(&r, origin.x - win.left, origin.y - win.top); // to window coordinates
            BarData d = get_bar(hwnd, bar);
            bool pressed =
                t_track.hwnd == hwnd && t_track.bar == bar && t_track.part == Part::thumb;
            paint_bar(dc, r, bar == SB_VERT, d, IsWindowEnabled(hwnd), pressed);
        }
        ReleaseDC(hwnd, dc);
        return true;
    }
    default:
        return false;
    }
}

// Window procedure of the ScrollBar control: its bar is stored under SB_CTL, and the SBM_ messages
// are served by the same calls as the window bars.
LRESULT scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (track_message(hwnd, msg, wp, lp))
        return 0;
    switch (msg) {
    case WM_NCDESTROY: {
        std::lock_guard lock(g_mu);
        bars().erase({hwnd, SB_CTL});
        break;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so the background erase is skipped.
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd);
        RECT r;
        GetClientRect(hwnd, &r);
        bool pressed = t_track.hwnd == hwnd && t_track.part == Part::thumb;
        paint_bar(paint.dc(), r, bar_vertical(hwnd, SB_CTL), get_bar(hwnd, SB_CTL),
                  IsWindowEnabled(hwnd), pressed);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        begin_track(hwnd, SB_CTL, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case SBM_SETPOS:
        return SetScrollPos(hwnd, SB_CTL, int(wp), BOOL(lp));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        return SetScrollRange(hwnd, SB_CTL, int(wp), int(lp), FALSE);
    case SBM_GETRANGE:
        return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wp), reinterpret_cast<int*>(lp));
    case SBM_ENABLE_ARROWS:
        return EnableScrollBar(hwnd, SB_CTL, UINT(wp));
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lp), BOOL(wp));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lp));
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace tv::win

using namespace tv::win;

// Merges the masked fields into the stored bar, then keeps max at least min, page at most the
// range and pos within min..max_pos, and returns the new pos. Range 0..99 with page 200 stores
// page 100 and gives max_pos 0, so pos becomes 0.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (!IsWindow(hwnd) || !info || bar < SB_HORZ || bar > SB_CTL)
        return 0;
    BarData d = get_bar(hwnd, bar);
    if (info->fMask & SIF_RANGE) {
        d.min = info->nMin;
        d.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        d.page = info->nPage;
    // A page larger than the whole range covers it exactly.
    long long range = static_cast<long long>(d.max) - d.min + 1;
    if (static_cast<long long>(d.page) > range)
        d.page = UINT(range);
    if (info->fMask & SIF_POS)
        d.pos = info->nPos;
    d.pos = std::clamp(d.pos, d.min, max_pos(d));
    // During a drag the shown thumb position is left where the pointer put it.
    if (!d.tracking_thumb)
        d.track_pos = d.pos;
    put_bar(hwnd, bar, d);
    // Window bars appear and disappear with the need to scroll, and a control bar is never hidden
    // here. SetScrollPos passes SIF_DISABLENOSCROLL, so moving the position alone never changes
    // visibility.
    if (bar != SB_CTL && !(info->fMask & SIF_DISABLENOSCROLL)) {
        // Without SIF_DISABLENOSCROLL a bar with nothing to scroll goes away.
        bool needed = d.max > d.min && (d.page == 0 || static_cast<long long>(d.page) < range);
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        LONG flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (bool(style & flag) != needed)
            ShowScrollBar(hwnd, bar, needed);
    }
    if (redraw)
        redraw_bar(hwnd, bar);
    return d.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (!IsWindow(hwnd) || !info || bar < SB_HORZ || bar > SB_CTL)
        return FALSE;
    BarData d = get_bar(hwnd, bar);
    if (info->fMask & SIF_RANGE) {
        info->nMin = d.min;
        info->nMax = d.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = d.page;
    if (info->fMask & SIF_POS)
        info->nPos = d.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = d.tracking_thumb ? d.track_pos : d.pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    // Returns the position before the change, or 0 when the window or bar is invalid.
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si{sizeof si, SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
    // On success SetScrollInfo returns a position clamped to at least min.
    return SetScrollInfo(hwnd, bar, &si, redraw) >= min ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (min)
        *min = si.nMin;
    if (max)
        *max = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    // Any code other than SB_VERT and SB_HORZ changes both window bars.
    LONG flags = bar == SB_VERT   ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                                  : (WS_VSCROLL | WS_HSCROLL);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    LONG next = show ? (style | flags) : (style & ~flags);
    if (next != style) {
        SetWindowLongW(hwnd, GWL_STYLE, next);
        // SWP_FRAMECHANGED has the frame recalculated, so WM_NCCALCSIZE runs again and the client
        // area gives up or regains the bar's room.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (!IsWindow(hwnd) || bar > SB_BOTH)
        return FALSE;
    for (int b : {SB_HORZ, SB_VERT, SB_CTL}) {
        // SB_BOTH covers the two window bars but not the control bar.
        if (!(int(bar) == b || (bar == SB_BOTH && b != SB_CTL)))
            continue;
        BarData d = get_bar(hwnd, b);
        // Only the ESB_ arrow bits are kept; painting dims those arrows and begin_track ignores
        // presses on them.
        d.arrows_disabled = arrows & ESB_DISABLE_BOTH;
        put_bar(hwnd, b, d);
        redraw_bar(hwnd, b);
    }
    return TRUE;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT*, HRGN update,
                   LPRECT update_rect, UINT flags) {
    if (!IsWindow(hwnd))
        return 0;
    RECT area;
    GetClientRect(hwnd, &area);
    if (scroll)
        IntersectRect(&area, &area, scroll);
    // Children move with the contents; the pixels are painted again rather
    // than shifted, which costs one paint and never shows stale content.
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(c, &r);
            POINT p{r.left, r.top};
            ScreenToClient(hwnd, &p);
            SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The update region and rectangle both report the whole area, since nothing is shifted.
    if (update)
        SetRectRgn(update, area.left, area.top, area.right, area.bottom);
    if (update_rect)
        *update_rect = area;
    if (flags & SW_INVALIDATE)
        InvalidateRect(hwnd, &area, (flags & SW_ERASE) ? TRUE : FALSE);
    // Any movement reports a simple region; no movement reports a null region.
    return (dx || dy) ? 2 /* SIMPLEREGION */ : 1 /* NULLREGION */;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // ScrollWindow always invalidates and erases; children move only when the whole client area
    // scrolls.
    UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != 0;
}
