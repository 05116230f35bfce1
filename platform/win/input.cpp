// Input: raw events from the driver become mouse and key messages at
// retrieval time, on the thread that owns the window, the way Windows does it:
// hit testing (WM_NCHITTEST), capture, WM_SETCURSOR, double clicks, leave
// and hover tracking, keyboard focus.
#include "win/internal.h"

#include <map>
#include <mutex>
#include <vector>

#include <array>
#include <cstdlib>

namespace tv::win {
namespace {

// Process-wide key state, one byte per virtual key with 0x80 meaning down, written as driver
// events arrive rather than when messages are taken; GetAsyncKeyState reads it, while GetKeyState
// reads the per-thread copy in the queue, which convert updates only as messages are retrieved.
std::array<std::atomic<std::uint8_t>, 256>& async_keys() {
    static std::array<std::atomic<std::uint8_t>, 256> keys{};
    return keys;
}

// Last pointer position in screen coordinates, taken from move and button events and from
// SetCursorPos; GetCursorPos falls back to it when the driver cannot report a position.
std::atomic<int> g_cursor_x{0}, g_cursor_y{0};

// Each event carries the full modifier set, so the three modifier keys are overwritten rather than
// toggled; a release missed by the driver is corrected by the next event.
void note_async_mods(unsigned mods) {
    async_keys()[VK_SHIFT] = (mods & drv::kModShift) ? 0x80 : 0;
    async_keys()[VK_CONTROL] = (mods & drv::kModControl) ? 0x80 : 0;
    async_keys()[VK_MENU] = (mods & drv::kModAlt) ? 0x80 : 0;
}

// Turns coordinates relative to a native top-level window into screen coordinates by adding that
// window's rect origin, and records the owning top-level in `in.top`. Returns false for a native
// window with no known top-level, and every caller then drops the event.
bool to_screen(drv::NativeWindow native, int x, int y, RawInput& in) {
    std::lock_guard lock(tree_mutex());
    in.top = top_of_native(native);
    Window* w = find_window(in.top);
    if (!w)
        return false;
    in.x = w->rect.left + x;
    in.y = w->rect.top + y;
    return true;
}

void ev_pointer_move(drv::NativeWindow n, int x, int y, unsigned mods, std::uint64_t t) {
    RawInput in;
    if (!to_screen(n, x, y, in))
        return;
    // Wheel, leave, key and text events leave the cursor position alone; only move and button
    // events carry a pointer position worth recording.
    g_cursor_x = in.x;
    g_cursor_y = in.y;
    note_async_mods(mods);
    in.kind = RawInput::move;
    in.mods = mods;
    in.time = DWORD(t);
    post_input(in);
}

void ev_pointer_button(drv::NativeWindow n, drv::MouseButton b, bool down, int x, int y,
                       unsigned mods, std::uint64_t t) {
    RawInput in;
    if (!to_screen(n, x, y, in))
        return;
    g_cursor_x = in.x;
    g_cursor_y = in.y;
    note_async_mods(mods);
    // Any button other than left or right uses key slot 4, the slot key_flags reads for
    // MK_MBUTTON.
    int vk = b == drv::MouseButton::left    ? VK_LBUTTON
             : b == drv::MouseButton::right ? VK_RBUTTON
                                            : 4;
    async_keys()[std::size_t(vk)] = down ? 0x80 : 0;
    in.kind = RawInput::button_event;
    in.button = b;
    in.down = down;
    in.mods = mods;
    in.time = DWORD(t);
    post_input(in);
}

void ev_pointer_wheel(drv::NativeWindow n, int delta, int x, int y, unsigned mods,
                      std::uint64_t t) {
    RawInput in;
    if (!to_screen(n, x, y, in))
        return;
    in.kind = RawInput::wheel;
    in.delta = delta;
    in.mods = mods;
    in.time = DWORD(t);
    post_input(in);
}

void ev_pointer_leave(drv::NativeWindow n, std::uint64_t t) {
    RawInput in;
    // Leave, key and text events carry no position; 0,0 only resolves the top-level window, and
    // the screen point they get is that window's origin.
    if (!to_screen(n, 0, 0, in))
        return;
    in.kind = RawInput::leave;
    in.time = DWORD(t);
    post_input(in);
}

void ev_key(drv::NativeWindow n, unsigned vk, bool down, unsigned mods, char32_t ch,
            std::uint64_t t) {
    RawInput in;
    if (!to_screen(n, 0, 0, in))
        return;
    note_async_mods(mods);
    // Driver key codes of 256 and above still become messages, but they have no key state byte.
    if (vk < 256)
        async_keys()[vk] = down ? 0x80 : 0;
    in.kind = RawInput::key;
    in.vk = vk;
    in.down = down;
    in.mods = mods;
    in.ch = ch;
    in.time = DWORD(t);
    post_input(in);
}

void ev_text(drv::NativeWindow n, char32_t ch, std::uint64_t t) {
    RawInput in;
    if (!to_screen(n, 0, 0, in))
        return;
    in.kind = RawInput::text;
    in.ch = ch;
    in.time = DWORD(t);
    post_input(in);
}

// Both parameters are unnamed because nothing is done with them.
void ev_focus(drv::NativeWindow, bool) {
    // Activation follows clicks and SetForegroundWindow; the display's own
    // focus changes need no message of their own here.
}

void ev_configure(drv::NativeWindow n, int x, int y, int width, int height) {
    HWND top;
    {
        std::lock_guard lock(tree_mutex());
        top = top_of_native(n);
        Window* w = find_window(top);
        // When the reported geometry already matches the window rect, no resize is queued, so a
        // configure that only confirms the current geometry produces no set_window_pos.
        if (!w || (w->rect.left == x && w->rect.top == y && w->rect.right - w->rect.left == width &&
                   w->rect.bottom - w->rect.top == height))
            return;
    }
    // The move is queued as an operation for the window's thread, not applied here, so
    // WM_WINDOWPOSCHANGED and its relatives run on the thread that owns the window.
    auto m = std::make_shared<SentMessage>();
    m->op = SentOp::set_window_pos;
    m->hwnd = top;
    LONG_PTR args[6] = {0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE};
    std::copy(args, args + 6, m->args);
    queue_op(m);
}

void ev_close(drv::NativeWindow n) {
    HWND top;
    {
        std::lock_guard lock(tree_mutex());
        top = top_of_native(n);
    }
    if (top)
        PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The display changed the window's state on the user's behalf: the window
// hears it as the system command the task bar would send, so a program that
// hides to the tray on minimise does so here too.
void ev_window_state(drv::NativeWindow n, bool iconic, bool maximized) {
    HWND top;
    DWORD style = 0;
    {
        std::lock_guard lock(tree_mutex());
        top = top_of_native(n);
        Window* w = find_window(top);
        if (!w)
            return;
        style = w->style;
    }
    WPARAM command = 0;
    // Worked cases: iconic on a window already WS_MINIMIZE sends nothing; iconic otherwise sends
    // SC_MINIMIZE; not iconic but still WS_MINIMIZE sends SC_RESTORE; a maximized state that
    // differs from WS_MAXIMIZE sends SC_MAXIMIZE or SC_RESTORE; anything else sends nothing.
    if (iconic)
        command = (style & WS_MINIMIZE) ? 0 : SC_MINIMIZE;
    else if (style & WS_MINIMIZE)
        command = SC_RESTORE;
    else if (maximized != bool(style & WS_MAXIMIZE))
        command = maximized ? SC_MAXIMIZE : SC_RESTORE;
    if (command)
        PostMessageW(top, WM_SYSCOMMAND, command, 0);
}

void ev_hotkey(std::uintptr_t owner, int id, unsigned mods, unsigned vk) {
    // The owner value is the HWND passed to RegisterHotKey; modifiers go in the low word of lParam
    // and the key in the high word.
    PostMessageW(reinterpret_cast<HWND>(owner), WM_HOTKEY, WPARAM(id), MAKELPARAM(mods, vk));
}

void ev_tray(std::uintptr_t owner, unsigned id, unsigned callback, unsigned mouse) {
    // The tray icon's own callback message is posted with the icon id in wParam and the mouse
    // event in lParam.
    PostMessageW(reinterpret_cast<HWND>(owner), callback, id, LPARAM(mouse));
}

void ev_clock() {
    // A clock change wakes every thread so waits keyed to time, such as timers, are looked at
    // again.
    wake_all_queues();
}

// Buttons come from the per-thread key bytes, so they reflect messages already retrieved; Shift
// and Control come from the event's own modifiers.
WPARAM key_flags(const ThreadQueue& q, unsigned mods) {
    WPARAM f = 0;
    if (q.keys[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (q.keys[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (q.keys[4] & 0x80)
        f |= MK_MBUTTON;
    if (mods & drv::kModShift)
        f |= MK_SHIFT;
    if (mods & drv::kModControl)
        f |= MK_CONTROL;
    return f;
}

// The deepest enabled, visible window of `top` under the point, or null when
// `top` itself takes no input (hidden or disabled).
HWND target_in(HWND top, POINT pt) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(top);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
        return nullptr;
    // At each level the first visible, enabled child whose rect (and shape, when set) holds the
    // point wins, and the search restarts from it; so for overlapping siblings, the earlier one in
    // `children` is picked. With no matching child the current window is the result.
    for (bool descended = true; descended;) {
        descended = false;
        for (HWND c : w->children) {
            Window* cw = find_window(c);
            if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))
                continue;
            RECT r = window_rect_screen(cw);
            if (!PtInRect(&r, pt) ||
                (cw->shape && !cw->shape->contains(pt.x - r.left, pt.y - r.top)))
                continue;
            w = cw;
            descended = true;
            break;
        }
    }
    return w->hwnd;
}

bool class_has_dblclks(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w && (w->cls->style & CS_DBLCLKS);
}

// Client messages carry coordinates relative to the target's client area, while the MSG pt stays
// in screen coordinates.
LPARAM client_lparam(HWND hwnd, POINT screen) {
    ScreenToClient(hwnd, &screen);
    return MAKELPARAM(screen.x, screen.y);
}

HWND key_target(ThreadQueue& q, HWND top) {
    // Keys go to the focus window, else the active window, else the top-level the event came from;
    // a stale handle in focus or active is skipped by the IsWindow checks.
    HWND t =
        q.focus && IsWindow(q.focus) ? q.focus : (q.active && IsWindow(q.active) ? q.active : top);
    // A disabled target, or one whose root is hidden, swallows the key: convert then reports no
    // message and the event is consumed.
    return IsWindowEnabled(t) && IsWindowVisible(GetAncestor(t, GA_ROOT)) ? t : nullptr;
}

void leave_tracked(ThreadQueue& q, HWND now_under) {
    if (q.track.hwnd && (q.track.flags & TME_LEAVE) && q.track.hwnd != now_under) {
        PostMessageW(q.track.hwnd, WM_MOUSELEAVE, 0, 0);
        // Clearing TME_LEAVE makes the leave a one-shot; a program must call TrackMouseEvent again
        // to hear the next one.
        q.track.flags &= ~DWORD(TME_LEAVE);
    }
}

// Converts one raw event. Returns false when it produces no message (it is
// then consumed). Side effects happen only when `commit` is set.
bool convert(ThreadQueue& q, const RawInput& in, MSG* out, bool commit) {
    POINT pt{in.x, in.y};
    *out = MSG{nullptr, 0, 0, 0, in.time, pt, 0};
    switch (in.kind) {
    case RawInput::leave:
        if (commit)
            leave_tracked(q, nullptr);
        return false;
    case RawInput::text: {
        HWND t = key_target(q, in.top);
        if (!t)
            return false;
        *out = MSG{t, WM_CHAR, WPARAM(in.ch), 1, in.time, q.msg_pt, 0};
        return true;
    }
    case RawInput::key: {
        HWND t = key_target(q, in.top);
        if (!t)
            return false;
        // Alt without Control gives the system key messages; with Control as well, the ordinary
        // ones.
        bool sys = (in.mods & drv::kModAlt) && !(in.mods & drv::kModControl);
        UINT msg = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // lParam keeps a repeat count of 1; a release sets bits 30 and 31 (previous state down,
        // key going up) and Alt sets bit 29.
        LPARAM lp =
            1 | (in.down ? 0 : (LPARAM(1) << 30) | (LPARAM(1) << 31)) | (sys ? LPARAM(1) << 29 : 0);
        // Bit 30 set on a press means the queue already had the key down, so the press is marked
        // as an auto-repeat.
        if (in.down && in.vk < 256 && (q.keys[in.vk] & 0x80))
            lp |= LPARAM(1) << 30; // auto-repeat: the key was already down
        *out = MSG{t, msg, WPARAM(in.vk), lp, in.time, q.msg_pt, in.down ? DWORD(in.ch) : 0};
        if (commit && in.vk < 256) {
            if (in.down)
                q.keys[in.vk] = BYTE((q.keys[in.vk] | 0x80) ^ ((q.keys[in.vk] & 0x80) ? 0 : 1));
            else
                q.keys[in.vk] &= 0x7F;
        }
        return true;
    }
    case RawInput::wheel: {
        HWND t = key_target(q, in.top);
        if (!t)
            return false;
        *out = MSG{t,
                   WM_MOUSEWHEEL,
                   MAKEWPARAM(key_flags(q, in.mods), in.delta),
                   MAKELPARAM(pt.x, pt.y),
                   in.time,
                   pt,
                   0};
        return true;
    }
    case RawInput::move:
    case RawInput::button_event:
        break;
    }

    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    // With capture, every move and button goes to the capturing window as client input (hit stays
    // HTCLIENT), wherever the pointer is and without hit testing.
    if (q.capture && IsWindow(q.capture)) {
        target = q.capture;
    } else {
        target = target_in(in.top, pt);
        if (!target)
            return false; // hidden or disabled windows drop input
        hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        // A child answering HTTRANSPARENT passes the point to its parent; the climb stops at the
        // first window that claims it or at a window without WS_CHILD.
        while (hit == HTTRANSPARENT && (GetWindowLongW(target, GWL_STYLE) & WS_CHILD)) {
            target = GetParent(target);
            hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        }
    }
    if (commit) {
        q.keys[VK_SHIFT] = (in.mods & drv::kModShift) ? 0x80 : 0;
        q.keys[VK_CONTROL] = (in.mods & drv::kModControl) ? 0x80 : 0;
    }

    if (in.kind == RawInput::move) {
        if (commit) {
            leave_tracked(q, target);
            // Hover restarts only when the pointer leaves a 2-pixel box: hover point (100,100) and
            // a move to (103,100) gives |3| > 2, so the point becomes (103,100) and hover_due
            // becomes the event time plus hover_time; a move to (102,101) changes nothing.
            if (q.track.hwnd == target && (q.track.flags & TME_HOVER) &&
                (std::abs(pt.x - q.track.hover_pt.x) > 2 ||
                 std::abs(pt.y - q.track.hover_pt.y) > 2)) {
                q.track.hover_pt = pt;
                q.track.hover_due = in.time + q.track.hover_time;
            }
            q.last_mouse = target;
            // While a window has capture, it sets its own cursor; WM_SETCURSOR goes out only for
            // uncaptured input.
            if (!q.capture)
                SendMessageW(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(hit, WM_MOUSEMOVE));
        }
        if (hit == HTCLIENT)
            *out = MSG{
                target, WM_MOUSEMOVE, key_flags(q, in.mods), client_lparam(target, pt), in.time, pt,
                0};
        else
            *out = MSG{target, WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(pt.x, pt.y), in.time, pt, 0};
        return true;
    }

    int vk = in.button == drv::MouseButton::left    ? VK_LBUTTON
             : in.button == drv::MouseButton::right ? VK_RBUTTON
                                                    : 4;
    UINT base = in.button == drv::MouseButton::left    ? WM_LBUTTONDOWN
                : in.button == drv::MouseButton::right ? WM_RBUTTONDOWN
                                                       : WM_MBUTTONDOWN;
    bool client = hit == HTCLIENT;
    // Button-up is the message after button-down; the non-client form is the same offset from
    // WM_NCLBUTTONDOWN as the client one is from WM_LBUTTONDOWN.
    UINT msg = in.down ? base : base + 1;
    if (!client)
        msg = msg - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    if (in.down) {
        const ThreadQueue::Click& last = q.last_click;
        // A second press pairs with the first when it hits the same window with the same message,
        // within GetDoubleClickTime, and within half the double-click box on each axis from the
        // first point.
        bool dbl = last.hwnd == target && last.msg == msg &&
                   in.time - last.time <= GetDoubleClickTime() &&
                   std::abs(pt.x - last.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(pt.y - last.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Client double clicks only for classes that ask; the frame always gets them.
        if (dbl && (!client || class_has_dblclks(target))) {
            if (commit)
                q.last_click = {};
            // Adding 2 turns the button-down into its double-click message, in both the client and
            // non-client ranges.
            msg += 2;
        } else if (commit) {
            q.last_click = {target, msg, in.time, pt};
        }
        if (commit) {
            q.keys[std::size_t(vk)] |= 0x80;
            HWND top = GetAncestor(target, GA_ROOT);
            // A press activates its top-level window unless something holds capture.
            if (top && q.active != top && !q.capture)
                SetActiveWindow(top);
            if (!q.capture)
                SendMessageW(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(hit, base));
        }
    } else if (commit) {
        q.keys[std::size_t(vk)] &= 0x7F;
    }
    WPARAM flags = key_flags(q, in.mods);
    if (client)
        *out = MSG{target, msg, flags, client_lparam(target, pt), in.time, pt, 0};
    else
        *out = MSG{target, msg, WPARAM(hit), MAKELPARAM(pt.x, pt.y), in.time, pt, 0};
    return true;
}

struct CursorHandle {
    drv::Cursor shape;
};
CursorHandle g_cursors[] = {
    {drv::Cursor::arrow},    {drv::Cursor::hand},      {drv::Cursor::ibeam},
    {drv::Cursor::wait},     {drv::Cursor::cross},     {drv::Cursor::size_we},
    {drv::Cursor::size_ns},  {drv::Cursor::size_nwse}, {drv::Cursor::size_nesw},
    {drv::Cursor::size_all}, {drv::Cursor::no}};
std::atomic<HCURSOR> g_current_cursor{nullptr};

HCURSOR cursor_handle(drv::Cursor c) {
    // The handle is the address of a g_cursors entry indexed by the shape's enum value, so the
    // array must list shapes in the enum's order for a handle to map back to the shape it names.
    return reinterpret_cast<HCURSOR>(&g_cursors[int(c)]);
}

} // namespace

// A linear search of top-level windows; callers hold the tree lock, since top_levels and
// find_window are read unguarded here.
HWND top_of_native(drv::NativeWindow native) {
    for (HWND t : top_levels())
        if (Window* w = find_window(t); w && w->native == native)
            return t;
    return nullptr;
}

// The driver gets this table once, when use_driver starts it, and calls these functions from its
// own thread; each either posts to a thread's queue or only reads window state under the tree
// lock.
drv::EventSink make_event_sink() {
    drv::EventSink s;
    s.pointer_move = ev_pointer_move;
    s.pointer_button = ev_pointer_button;
    s.pointer_wheel = ev_pointer_wheel;
    s.pointer_leave = ev_pointer_leave;
    s.key = ev_key;
    s.text = ev_text;
    s.focus = ev_focus;
    s.configure = ev_configure;
    s.close_request = ev_close;
    s.window_state = ev_window_state;
    s.hotkey = ev_hotkey;
    s.tray = ev_tray;
    s.clock_changed = ev_clock;
    return s;
}

bool take_input_message(ThreadQueue& q, MSG* out, const MsgFilter& filter, bool remove) {
    // Converting sends WM_NCHITTEST and WM_SETCURSOR, whose handlers may pump
    // messages themselves: the event leaves the queue before that (and comes
    // back if the caller did not want it), and a peeked one is dropped only
    // if it is still the same event.
    for (;;) {
        // The event is copied under the queue lock and, when removing, popped at once, before
        // convert can send messages that pump this same queue.
        RawInput in;
        {
            std::lock_guard lock(q.mu);
            if (q.input.empty())
                return false;
            in = q.input.front();
            if (remove)
                q.input.pop_front();
        }
        MSG m;
        bool produced = convert(q, in, &m, remove);
        if (!produced) {
            if (!remove) {
                std::lock_guard lock(q.mu);
                // The sequence number check makes sure a nested pump that already took this event
                // does not cause a different event to be dropped.
                if (!q.input.empty() && q.input.front().seq == in.seq)
                    q.input.pop_front();
            }
            continue;
        }
        if (!filter.matches(m)) {
            if (remove) {
                std::lock_guard lock(q.mu);
                // A removed event that the filter rejects goes back to the front, so it stays
                // first in line for the next call.
                q.input.push_front(in);
            }
            return false;
        }
        // Recorded as the thread's last message time and point; key and text messages built later
        // use msg_pt as their point.
        q.msg_time = m.time;
        q.msg_pt = m.pt;
        *out = m;
        return true;
    }
}

// Called for a window that goes away: drops its timers and every per-thread reference, so later
// input never targets or tracks a dead handle.
void forget_window_input(ThreadQueue& q, HWND hwnd) {
    {
        std::lock_guard lock(q.mu);
        std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    }
    if (q.capture == hwnd)
        q.capture = nullptr;
    if (q.focus == hwnd)
        q.focus = nullptr;
    if (q.active == hwnd)
        q.active = nullptr;
    if (q.track.hwnd == hwnd)
        q.track = {};
    if (q.last_click.hwnd == hwnd)
        q.last_click = {};
    if (q.last_mouse == hwnd)
        q.last_mouse = nullptr;
}

// Border hits get the matching sizing shape; client hits get the class cursor; every other hit
// code gets the arrow.
HCURSOR cursor_for_hit(LRESULT hit, HCURSOR class_cursor) {
    switch (hit) {
    case HTCLIENT:
        return class_cursor;
    case HTLEFT:
    case HTRIGHT:
        return cursor_handle(drv::Cursor::size_we);
    case HTTOP:
    case HTBOTTOM:
        return cursor_handle(drv::Cursor::size_ns);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return cursor_handle(drv::Cursor::size_nwse);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return cursor_handle(drv::Cursor::size_nesw);
    default:
        return cursor_handle(drv::Cursor::arrow);
    }
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

// Capture is per thread; the previous holder hears WM_CAPTURECHANGED with the new holder, but
// setting the same window again sends nothing.
HWND SetCapture(HWND hwnd) {
    ThreadQueue& q = *current_queue();
    HWND old = q.capture;
    q.capture = hwnd;
    if (old && old != hwnd)
        SendMessageW(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    ThreadQueue& q = *current_queue();
    HWND old = q.capture;
    q.capture = nullptr;
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return current_queue()->capture;
}

HWND SetFocus(HWND hwnd) {
    ThreadQueue& q = *current_queue();
    HWND old = q.focus;
    // Setting the current focus again sends no messages.
    if (hwnd == old)
        return old;
    if (hwnd) {
        DWORD tid = 0;
        {
            std::lock_guard lock(tree_mutex());
            Window* w = find_window(hwnd);
            if (!w)
                return nullptr;
            tid = w->tid;
        }
        // A window of another thread or a disabled window cannot take focus; the call returns null
        // and focus is unchanged.
        if (tid != q.tid || !IsWindowEnabled(hwnd))
            return nullptr;
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (q.active != top) {
            q.focus = hwnd; // keeps SetActiveWindow from moving focus itself
            SetActiveWindow(top);
        }
    }
    q.focus = hwnd;
    // WM_KILLFOCUS goes out before WM_SETFOCUS; if its handler moves focus elsewhere, the
    // WM_SETFOCUS for `hwnd` is skipped.
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (hwnd && q.focus == hwnd)
        SendMessageW(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus() {
    return current_queue()->focus;
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    BYTE k = current_queue()->keys[vk];
    // The high bit reports down and bit 0 the toggle bit kept by convert, taken from what this
    // thread has retrieved so far.
    return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    return (async_keys()[std::size_t(vk)] & 0x80) ? SHORT(0x8000) : 0;
}

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt)
        return FALSE;
    int x = g_cursor_x, y = g_cursor_y;
    // The driver's position wins when it answers; when its call fails, the last position from
    // events is used.
    if (driver().get_cursor_pos && !driver().get_cursor_pos(&x, &y)) {
        x = g_cursor_x;
        y = g_cursor_y;
    }
    *pt = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_cursor_x = x;
    g_cursor_y = y;
    if (driver().set_cursor_pos)
        driver().set_cursor_pos(x, y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_current_cursor.exchange(cursor);
    // Only handles into g_cursors reach the driver; any other handle is stored and returned by
    // GetCursor but changes nothing on screen.
    for (const CursorHandle& c : g_cursors)
        if (reinterpret_cast<HCURSOR>(const_cast<CursorHandle*>(&c)) == cursor &&
            driver().set_cursor)
            driver().set_cursor(c.shape);
    return old;
}

HCURSOR GetCursor() {
    return g_current_cursor.load();
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only stock cursors by integer id with a null instance are found; a named or module cursor
    // gives null.
    if (instance || !IS_INTRESOURCE(name))
        return nullptr; // cursors of a module are resources; none are shipped
    struct Stock {
        ULONG_PTR id;
        drv::Cursor shape;
    };
    static constexpr Stock stock[] = {
        {32512, drv::Cursor::arrow},     {32513, drv::Cursor::ibeam},
        {32514, drv::Cursor::wait},      {32515, drv::Cursor::cross},
        {32642, drv::Cursor::size_nwse}, {32643, drv::Cursor::size_nesw},
        {32644, drv::Cursor::size_we},   {32645, drv::Cursor::size_ns},
        {32646, drv::Cursor::size_all},  {32648, drv::Cursor::no},
        {32649, drv::Cursor::hand},
    };
    // Each stock id in the table maps to one shared handle from cursor_handle, so repeated loads
    // compare equal.
    for (const Stock& c : stock)
        if (c.id == reinterpret_cast<ULONG_PTR>(name))
            return cursor_handle(c.shape);
    return nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    ThreadQueue& q = *current_queue();
    if (tme->dwFlags & TME_CANCEL) {
        // Cancelling clears only the flags given, and only for the window being tracked; other
        // windows are ignored and the call still succeeds.
        if (q.track.hwnd == tme->hwndTrack)
            q.track.flags &= ~(tme->dwFlags & (TME_HOVER | TME_LEAVE));
        return TRUE;
    }
    if (!IsWindow(tme->hwndTrack))
        return FALSE;
    POINT pt;
    GetCursorPos(&pt);
    // Tracking a different window drops the old window's flags; tracking the same one adds flags
    // to those already set.
    if (q.track.hwnd != tme->hwndTrack)
        q.track = {};
    q.track.hwnd = tme->hwndTrack;
    q.track.flags |= tme->dwFlags & (TME_HOVER | TME_LEAVE);
    // HOVER_DEFAULT becomes 400 ms; the hover box starts at the current cursor position.
    q.track.hover_time = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
    q.track.hover_pt = pt;
    q.track.hover_due = now_ms() + q.track.hover_time;
    if ((tme->dwFlags & TME_LEAVE) && q.last_mouse != tme->hwndTrack)
        leave_tracked(q, q.last_mouse); // the pointer is not over it: leave at once
    return TRUE;
}

namespace {

// The hot keys each window holds, so a window that goes gives its keys back.
struct HotKeys {
    std::mutex mu;
    std::multimap<HWND, int> held;
};

HotKeys& hot_keys() {
    static HotKeys h;
    return h;
}

} // namespace

BOOL RegisterHotKey(HWND hwnd, int id, UINT mods, UINT vk) {
    // The modifiers are masked to their low four bits before the driver sees them; the hold is
    // recorded only once the driver accepts it.
    if (!driver().register_hotkey ||
        !driver().register_hotkey(reinterpret_cast<std::uintptr_t>(hwnd), id, mods & 0xF, vk))
        return FALSE;
    std::lock_guard lock(hot_keys().mu);
    hot_keys().held.emplace(hwnd, id);
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
    if (!driver().unregister_hotkey)
        return FALSE;
    {
        std::lock_guard lock(hot_keys().mu);
        // Only one entry with this id is removed, even if the same id was registered more than
        // once for the window.
        auto [first, last] = hot_keys().held.equal_range(hwnd);
        for (auto it = first; it != last; ++it)
            if (it->second == id) {
                hot_keys().held.erase(it);
                break;
            }
    }
    return driver().unregister_hotkey(reinterpret_cast<std::uintptr_t>(hwnd), id) ? TRUE : FALSE;
}

namespace tv::win {

// The ids are collected and erased under the lock, and the driver is called after it is released.
void release_hot_keys(HWND hwnd) {
    std::vector<int> ids;
    {
        std::lock_guard lock(hot_keys().mu);
        auto [first, last] = hot_keys().held.equal_range(hwnd);
        for (auto it = first; it != last; ++it)
            ids.push_back(it->second);
        hot_keys().held.erase(first, last);
    }
    if (driver().unregister_hotkey)
        for (const int id : ids)
            driver().unregister_hotkey(reinterpret_cast<std::uintptr_t>(hwnd), id);
}

} // namespace tv::win

// A fixed value; convert compares it with the difference of event times when pairing clicks.
UINT GetDoubleClickTime() {
    return 500;
}
