// Timers: WM_TIMER is generated when a timer is due and nothing else waits;
// a timer that fell behind yields one message, not one per missed period.
#include "win/internal.h"

#include <algorithm>

namespace tv::win {

// Scans the thread's timers in list order and returns the first one that is due and passes the
// filter. When no timer qualifies, it falls back to a pending mouse-hover notification. It returns
// false when neither is ready.
bool take_timer_message(ThreadQueue& q, MSG* out, const MsgFilter& filter, bool remove) {
    std::uint64_t now = now_ms();
    {
        std::lock_guard lock(q.mu);
        for (Timer& t : q.timers) {
            if (t.due > now)
                continue;
            MSG m{t.hwnd,     WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc),
                  DWORD(now), q.msg_pt, 0};
            if (!filter.matches(m))
                continue;
            // Only a removing call reschedules, and it counts from now rather than from the old
            // due time. So a 1000 ms timer checked 5000 ms late yields one message and is next due
            // 1000 ms after this check.
            if (remove)
                t.due = now + t.period;
            *out = m;
            return true;
        }
    }
    // Hover is checked outside the timer lock and only after no timer matched, so a due timer is
    // returned before a due hover.
    if ((q.track.flags & TME_HOVER) && q.track.hwnd && now >= q.track.hover_due) {
        POINT pt = q.track.hover_pt;
        // lParam carries client coordinates, while the message point keeps the screen position.
        ScreenToClient(q.track.hwnd, &pt);
        MSG m{q.track.hwnd, WM_MOUSEHOVER,    0, MAKELPARAM(pt.x, pt.y),
              DWORD(now),   q.track.hover_pt, 0};
        if (!filter.matches(m))
            return false;
        if (remove)
            q.track.flags &= ~DWORD(TME_HOVER); // hover fires once per TrackMouseEvent
        *out = m;
        return true;
    }
    return false;
}

// Gives the earliest deadline among all timers and active hover tracking; an empty result means
// there is no deadline at all.
std::optional<std::uint64_t> next_timer_due(ThreadQueue& q) {
    std::optional<std::uint64_t> due;
    std::lock_guard lock(q.mu);
    for (const Timer& t : q.timers)
        due = std::min(due.value_or(t.due), t.due);
    if ((q.track.flags & TME_HOVER) && q.track.hwnd)
        due = std::min(due.value_or(q.track.hover_due), q.track.hover_due);
    return due;
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

// Clamps the period to at least 10 ms (0 becomes 10). It then replaces a timer with the same
// (hwnd, id) pair or appends a new one, and wakes the owning queue. A thread timer with id 0 gets
// the next counter value, starting at 0x8000.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    QueuePtr q;
    if (hwnd) {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(1400);
            return 0;
        }
        q = w->queue;
    } else {
        q = current_queue();
    }
    elapse_ms = std::clamp<UINT>(elapse_ms, 10, 0x7FFFFFFF);
    std::uint64_t due = now_ms() + elapse_ms;
    {
        std::lock_guard lock(q->mu);
        if (!hwnd && id == 0) {
            // Thread timers get an id of their own.
            static std::atomic<UINT_PTR> next_id{0x7FFF};
            id = ++next_id;
        }
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != q->timers.end())
            *it = Timer{hwnd, id, elapse_ms, due, proc}; // setting again restarts it
        else
            q->timers.push_back(Timer{hwnd, id, elapse_ms, due, proc});
    }
    q->wake();
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    QueuePtr q;
    if (hwnd) {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        q = w->queue;
    } else {
        q = current_queue();
    }
    std::lock_guard lock(q->mu);
    // Only the exact (hwnd, id) pair matches; TRUE means at least one timer was removed.
    auto n = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

DWORD GetTickCount() {
    return DWORD(now_ms());
}
