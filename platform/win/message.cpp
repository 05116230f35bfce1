// Sending, posting and retrieving messages. Retrieval order follows Windows:
// messages sent from other threads are handled first (they never surface as a
// retrieved message), then posted messages, then input, then WM_PAINT and
// WM_TIMER, which exist only when nothing else waits; WM_QUIT comes last.
#include "win/dialog.h"
#include "win/internal.h"

#include <algorithm>
#include <chrono>

namespace tv::win {

// Copies the window procedure while holding the tree lock and calls it only after the lock is
// released, so a procedure that sends messages or touches windows can take the lock again. An
// unknown handle returns 0 without calling anything, and a window with no procedure of its own
// goes to DefWindowProcW.
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// The result is stored before `done` is set with release order, so a sender that reads `done` with
// acquire also sees the result. After that, the sending thread's queue is woken, or the answer
// goes back over the connection for a message that came from another process.
void finish_sent(const SentPtr& m, LRESULT result) {
    m->result = result;
    m->done.store(true, std::memory_order_release);
    if (m->reply_to)
        m->reply_to->wake();
    if (m->reply_conn)
        ipc::reply(m->reply_conn, result, true);
}

// Runs the operation on the thread that owns the window. Arguments arrive packed as LONG_PTRs. For
// set_window_pos, args[0] is the insert-after handle, args[1] to args[4] are x, y, cx and cy, and
// args[5] holds the flags. An unknown op returns 0.
LRESULT run_sent_locally(SentMessage& m) {
    switch (m.op) {
    case SentOp::send:
        return call_proc(m.hwnd, m.msg, m.wp, m.lp);
    case SentOp::show_window:
        return ShowWindow(m.hwnd, int(m.args[0]));
    case SentOp::set_foreground:
        return SetForegroundWindow(m.hwnd);
    case SentOp::set_window_pos:
        return SetWindowPos(m.hwnd, reinterpret_cast<HWND>(m.args[0]), int(m.args[1]),
                            int(m.args[2]), int(m.args[3]), int(m.args[4]), UINT(m.args[5]));
    }
    return 0;
}

// Takes one message at a time under the queue lock but runs it with the lock released, so a
// handler may send or post to this same thread. The send_depth count during the call is what
// InSendMessage reports. last_sent_ns lets wait_for_work tell that a stream of sent messages is in
// progress.
void process_sent_messages(ThreadQueue& q) {
    for (;;) {
        SentPtr m;
        {
            std::lock_guard lock(q.mu);
            if (q.sent.empty())
                return;
            m = q.sent.front();
            q.sent.pop_front();
        }
        q.send_depth++;
        LRESULT r = run_sent_locally(*m);
        q.send_depth--;
        finish_sent(m, r);
        q.last_sent_ns = monotonic_ns();
    }
}

namespace {

// How long a thread busy-waits before sleeping: the sender for its reply, and
// a thread that has just answered a sent message for the next one. Long enough
// to cover a round trip and a chunk's worth of work between two messages of a
// stream, short enough to cost nothing worth noting when no stream comes.
constexpr std::uint64_t spin_budget_ns = 50'000;
// For this long after answering a sent message, wait_for_work first spins for the next one instead
// of sleeping.
constexpr std::uint64_t stream_window_ns = 2'000'000;

// Waits until `m` is answered, handling messages sent to this thread meanwhile
// so that two threads sending to each other never deadlock. A deadline of 0
// waits without limit; returns false on timeout.
bool wait_for_reply(const SentPtr& m, std::uint64_t timeout_ms) {
    ThreadQueue& q = *current_queue();
    auto start = std::chrono::steady_clock::now();
    // `spun` turns true after the first pass, so the busy-wait happens at most once and later
    // passes sleep.
    for (bool spun = false;; spun = true) {
        // `seen` is read before any work is done. A wake that arrives during processing changes
        // the counter, so the spin or sleep below returns at once instead of missing it.
        const std::uint32_t seen = q.wakes.load(std::memory_order_acquire);
        process_sent_messages(q);
        if (m->done.load(std::memory_order_acquire))
            return true;
        // The reply wakes this queue too, so one spin watches both.
        if (!spun && q.spin_for_wake(seen, spin_budget_ns))
            continue;
        // A wait of -1 sleeps without limit. With a limit, the remainder is recomputed on each
        // pass: for a 100 ms limit after 30 ms spent, the sleep is 70 ms, and once 100 ms have
        // passed the call fails.
        int wait = -1;
        if (timeout_ms) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
            if (std::uint64_t(spent) >= timeout_ms)
                return false;
            wait = int(timeout_ms - std::uint64_t(spent));
        }
        q.sleep(seen, nullptr, wait);
    }
}

// Queues `m` to the thread owning its window. Returns false when there is no
// such window or its thread has ended.
bool queue_to_owner(const SentPtr& m) {
    // The tree lock is held while the queue lock is taken, so the window cannot lose its queue in
    // between. The alive flag is checked under the queue lock, so a queue marked ended receives
    // nothing.
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(m->hwnd);
    if (!w || !w->queue)
        return false;
    QueuePtr target = w->queue;
    {
        std::lock_guard qlock(target->mu);
        if (!target->alive)
            return false;
        target->sent.push_back(m);
    }
    // The wake happens after the queue lock is released, so the woken thread does not block on it
    // right away.
    target->wake();
    return true;
}

enum class Owner { none, this_thread, other_thread };

Owner owner_of(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return Owner::none;
    return w->tid == current_tid() ? Owner::this_thread : Owner::other_thread;
}

// There are three paths. A window of this thread gets its procedure called directly, with no
// queueing. A handle not found here is tried in other processes over ipc, and it fails with error
// 1400 when no process claims it. A window of another thread gets a queued message and a wait for
// the reply. `ok` reports failure separately, because 0 is also a valid result.
LRESULT send_common(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, std::uint64_t timeout_ms, bool* ok) {
    *ok = true;
    switch (owner_of(hwnd)) {
    case Owner::this_thread:
        return call_proc(hwnd, msg, wp, lp);
    case Owner::none: {
        LONG_PTR args[6] = {LONG_PTR(wp), lp, 0, 0, 0, 0};
        bool foreign = false;
        LRESULT r = ipc::remote_call(hwnd, ipc::op_send, msg, args, &foreign);
        if (!foreign) {
            *ok = false;
            SetLastError(1400); // ERROR_INVALID_WINDOW_HANDLE
        }
        return r;
    }
    case Owner::other_thread:
        break;
    }
    // The message is shared, so the owner can still write its result after a timed-out sender has
    // returned.
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->msg = msg;
    m->wp = wp;
    m->lp = lp;
    m->reply_to = current_queue();
    if (!queue_to_owner(m)) {
        *ok = false;
        return 0;
    }
    if (!wait_for_reply(m, timeout_ms)) {
        *ok = false;
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    return m->result;
}

// Only the driver's own thread turns display events into input. Any other thread makes this call a
// no-op.
void pump_driver() {
    const drv::Driver& d = driver();
    if (d.dispatch_events && is_driver_thread())
        d.dispatch_events();
}

// The order of the steps below sets the retrieval priority. Sent messages are handled but never
// returned, then come posted messages, input, quit, paint, and finally timers.
bool peek_core(MSG* out, HWND hwnd_filter, UINT first, UINT last, UINT flags) {
    ThreadQueue& q = *current_queue();
    bool remove = flags & PM_REMOVE;
    // Pumping first lets events that just reached the driver become input in this same call.
    pump_driver();
    process_sent_messages(q);
    MsgFilter filter = MsgFilter::make(hwnd_filter, first, last);
    {
        std::lock_guard lock(q.mu);
        // The oldest matching posted message wins. It is erased only with PM_REMOVE, but the
        // message time and position are recorded even when the message is only peeked.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!filter.matches(*it))
                continue;
            *out = *it;
            if (remove)
                q.posted.erase(it);
            q.msg_time = out->time;
            q.msg_pt = out->pt;
            return true;
        }
    }
    if (take_input_message(q, out, filter, remove))
        return true;
    // The quit comes before paint and timers, as on Windows: a window that
    // never validates its update region must not keep a loop from ending.
    {
        std::lock_guard lock(q.mu);
        if (q.quit && filter.wants(WM_QUIT)) {
            *out = MSG{nullptr, WM_QUIT, WPARAM(q.quit_code), 0, DWORD(now_ms()), {}, 0};
            if (remove)
                q.quit = false;
            return true;
        }
    }
    // A filter of -1 asks only for messages without a window, and WM_PAINT always names a window,
    // so it is skipped.
    if (filter.wants(WM_PAINT) && hwnd_filter != reinterpret_cast<HWND>(-1))
        if (take_paint_message(q, out, hwnd_filter))
            return true;
    // Hover notifications come from the timer machinery, so asking for either message reaches the
    // timer step.
    if (filter.wants(WM_TIMER) || filter.wants(WM_MOUSEHOVER))
        if (take_timer_message(q, out, filter, remove))
            return true;
    return false;
}

// A thread that answered a sent message within the last 2 ms spins for up to 50 µs first.
// Otherwise the sleep is bounded by the next timer, capped at 60 s: a timer due at 1500 with now
// at 1200 sleeps 300 ms, and one already due sleeps 0 ms. Under a virtual clock, timers do not
// bound the sleep.
void wait_for_work(ThreadQueue& q, std::uint32_t seen) {
    if (q.last_sent_ns && monotonic_ns() - q.last_sent_ns < stream_window_ns &&
        q.spin_for_wake(seen, spin_budget_ns))
        return;
    const drv::Driver& d = driver();
    int timeout = -1;
    if (!d.virtual_clock) {
        if (auto due = next_timer_due(q)) {
            std::uint64_t now = now_ms();
            timeout = *due <= now ? 0 : int(std::min<std::uint64_t>(*due - now, 60000));
        }
    }
    pollfd event{-1, POLLIN, 0};
    // The driver thread also sleeps on the display's event descriptor, so display events wake it
    // like queue work does.
    if (d.event_fd && is_driver_thread())
        event.fd = d.event_fd();
    q.sleep(seen, event.fd >= 0 ? &event : nullptr, timeout);
}

} // namespace

// Input goes to the queue of the top-level window it names, and input for an unknown window is
// dropped. seq is assigned under the queue lock, so it rises strictly within each queue in arrival
// order.
void post_input(const RawInput& in) {
    QueuePtr q;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(in.top);
        if (!w)
            return;
        q = w->queue;
    }
    {
        std::lock_guard lock(q->mu);
        q->input.push_back(in);
        q->input.back().seq = ++q->input_seq;
    }
    q->wake();
}

// Returns false for an unknown window or for a queue whose thread has ended. The posted message is
// stamped with the current time in milliseconds.
bool post_to_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    QueuePtr q;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return false;
        q = w->queue;
    }
    {
        std::lock_guard lock(q->mu);
        if (!q->alive)
            return false;
        q->posted.push_back(MSG{hwnd, msg, wp, lp, DWORD(now_ms()), {}, 0});
    }
    q->wake();
    return true;
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    bool ok;
    // A timeout of 0 makes wait_for_reply wait without limit.
    return send_common(hwnd, msg, wp, lp, 0, &ok);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT timeout_ms,
                            PDWORD_PTR result) {
    bool ok;
    // A timeout of 0 becomes 1 ms, so this call is always bounded. The flags argument is ignored.
    LRESULT r = send_common(hwnd, msg, wp, lp, timeout_ms ? timeout_ms : 1, &ok);
    if (result)
        *result = DWORD_PTR(r);
    return ok ? 1 : 0;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // With no window, the message becomes a thread message for the calling thread.
    if (!hwnd)
        return PostThreadMessageW(current_tid(), msg, wp, lp);
    if (post_to_window(hwnd, msg, wp, lp))
        return TRUE;
    // A handle not found in this process is posted over ipc. Success needs both an owning process
    // and a nonzero answer from it.
    LONG_PTR args[6] = {LONG_PTR(wp), lp, 0, 0, 0, 0};
    bool foreign = false;
    LRESULT r = ipc::remote_call(hwnd, ipc::op_post, msg, args, &foreign);
    if (!foreign)
        SetLastError(1400);
    return foreign && r ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp) {
    // The calling thread's queue is used directly. Any other thread is looked up by its id, and an
    // unknown id fails.
    QueuePtr q = thread_id == current_tid() ? current_queue() : queue_of_thread(thread_id);
    if (!q) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard lock(q->mu);
        q->posted.push_back(MSG{nullptr, msg, wp, lp, DWORD(now_ms()), {}, 0});
    }
    q->wake();
    return TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    // Peeking goes through a local copy, so a null `msg` still tells whether a message is waiting.
    MSG m{};
    if (!peek_core(&m, hwnd, first, last, remove))
        return FALSE;
    if (msg)
        *msg = m;
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    ThreadQueue& q = *current_queue();
    for (;;) {
        // `seen` is taken before peeking, so a post landing between the peek and the wait wakes
        // the wait instead of being lost.
        const std::uint32_t seen = q.wakes.load(std::memory_order_acquire);
        if (peek_core(msg, hwnd, first, last, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        wait_for_work(q, seen);
    }
}

BOOL WaitMessage() {
    ThreadQueue& q = *current_queue();
    const std::uint32_t seen = q.wakes.load(std::memory_order_acquire);
    MSG m;
    // PM_NOREMOVE leaves whatever is found in place. The call returns as soon as anything is
    // available or the thread is woken.
    if (peek_core(&m, nullptr, 0, 0, PM_NOREMOVE))
        return TRUE;
    wait_for_work(q, seen);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    // Only key-down messages that carry a character in lPrivate produce one. A zero lPrivate, or
    // any other message, returns FALSE.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !msg->lPrivate)
        return FALSE;
    UINT char_msg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    ThreadQueue& q = *current_queue();
    // The character always goes to the calling thread's queue, keeping the key message's window,
    // time and position.
    std::lock_guard lock(q.mu);
    // A posted message: it comes before the next key (input ranks below posted).
    q.posted.push_back(
        MSG{msg->hwnd, char_msg, WPARAM(msg->lPrivate), msg->lParam, msg->time, msg->pt, 0});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg)
        return 0;
    // A WM_TIMER with a nonzero lParam calls that value as a TIMERPROC, with the message time as
    // its last argument, and never reaches the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    // Thread messages have no window, so they are not dispatched.
    if (!msg->hwnd)
        return 0;
    ThreadQueue& q = *current_queue();
    // Storing the time and position here makes GetMessageTime and GetMessagePos describe this
    // message while its handler runs.
    q.msg_time = msg->time;
    q.msg_pt = msg->pt;
    return call_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Only the latest code is kept, and repeated calls still produce a single WM_QUIT. Nothing is
// woken, since the caller is the thread that will read the flag.
void PostQuitMessage(int code) {
    ThreadQueue& q = *current_queue();
    std::lock_guard lock(q.mu);
    q.quit = true;
    q.quit_code = code;
}

// A null procedure yields 0 instead of the default handling.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}

// True while process_sent_messages runs a message sent from another thread, nested calls included.
BOOL InSendMessage() {
    return current_queue()->send_depth > 0;
}

DWORD GetMessageTime() {
    return current_queue()->msg_time;
}

// Packs x into the low word and y into the high word. For example, (100, -5) gives 0xFFFB0064.
DWORD GetMessagePos() {
    POINT p = current_queue()->msg_pt;
    return DWORD(MAKELONG(p.x, p.y));
}

namespace {

HWND next_tab_stop(HWND dialog, HWND from, bool backwards) {
    return GetNextDlgTabItem(dialog, from, backwards);
}

} // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    // Only messages for the dialog itself or one of its descendants are handled.
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    // The control receives the message itself in lParam, so its answer can depend on the key.
    UINT code =
        msg->hwnd ? UINT(SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg))) : 0;
    if (msg->message == WM_KEYDOWN && !(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            // GetKeyState is negative while Shift is held, which makes the tab order run
            // backwards. The key is consumed even when no next stop exists.
            if (HWND next = next_tab_stop(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0))
                SetFocus(next);
            return TRUE;
        case VK_RETURN: {
            LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            // The default button id is used when the high word of the answer equals DC_HASDEFID.
            // Otherwise IDOK is used.
            int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         LPARAM(GetDlgItem(dialog, id)));
            return TRUE;
        }
        case VK_ESCAPE:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         LPARAM(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        default:
            break;
        }
    }
    // The character for Tab, Enter or Escape (27) is swallowed, because its key-down already
    // acted.
    if (msg->message == WM_CHAR &&
        !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTMESSAGE)) &&
        (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27))
        return TRUE; // the key already did its dialog work
    // Every other message is translated and dispatched here, and it is reported as handled.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

namespace tv::win {

// Returns false when the window is unknown or its thread has ended.
bool queue_op(const SentPtr& m) {
    return queue_to_owner(m);
}

// For a real window, the filter collects it and all its descendants, walked with a stack. A
// message for any child then matches a filter on its parent. A null or -1 filter collects nothing.
MsgFilter MsgFilter::make(HWND hwnd, UINT first, UINT last) {
    MsgFilter f;
    f.hwnd = hwnd;
    f.first = first;
    f.last = last;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1)) {
        std::lock_guard lock(tree_mutex());
        std::vector<HWND> stack{hwnd};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            f.family.push_back(h);
            if (Window* w = find_window(h))
                stack.insert(stack.end(), w->children.begin(), w->children.end());
        }
    }
    return f;
}

// A filter of -1 accepts only messages without a window, null accepts any window, and otherwise
// the window must be in the family. The message range is checked last.
bool MsgFilter::matches(const MSG& m) const {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd)
            return false;
    } else if (hwnd && std::find(family.begin(), family.end(), m.hwnd) == family.end()) {
        return false;
    }
    return wants(m.message);
}

// Waits without limit for the owner's answer. It returns 0 when the window has no living owner.
LRESULT send_op(const SentPtr& m) {
    m->reply_to = current_queue();
    if (!queue_to_owner(m))
        return 0;
    wait_for_reply(m, 0);
    return m->result;
}

} // namespace tv::win
