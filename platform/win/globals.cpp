#include "drivers/headless/headless.h"
#include "win/driver_select.h"
#include "win/internal.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tv::win {
namespace {

struct Globals {
    std::recursive_mutex tree;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> tops;
    std::mutex queues_mu;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    std::mutex driver_mu;
    const drv::Driver* driver = nullptr;
    bool driver_started = false;
    DWORD driver_tid = 0;
};

Globals& g() {
    static Globals* globals = new Globals; // lives to the very end: threads may outlive statics
    return *globals;
}

void destroy_thread_windows(DWORD tid);

// Owns the calling thread's queue; when the thread ends its windows go with it
// and whoever waits for an answer from it gets 0.
struct QueueHolder {
    QueuePtr q;
    ~QueueHolder() {
        if (!q)
            return;
        destroy_thread_windows(q->tid);
        std::deque<SentPtr> pending;
        {
            std::lock_guard lock(q->mu);
            q->alive = false;
            pending.swap(q->sent);
        }
        for (const SentPtr& m : pending)
            finish_sent(m, 0);
        std::lock_guard lock(g().queues_mu);
        g().queues.erase(q->tid);
    }
};
thread_local QueueHolder t_queue;

drv::EventSink make_sink();

} // namespace

std::recursive_mutex& tree_mutex() {
    return g().tree;
}

std::unordered_map<HWND, std::unique_ptr<Window>>& all_windows() {
    return g().windows;
}

std::vector<HWND>& top_levels() {
    return g().tops;
}

Window* find_window(HWND hwnd) {
    auto it = g().windows.find(hwnd);
    return it == g().windows.end() ? nullptr : it->second.get();
}

// The desktop window: below every value handed out for real windows.
HWND desktop_handle() {
    return reinterpret_cast<HWND>(std::uintptr_t(0x10010));
}

DWORD current_tid() {
    thread_local DWORD tid = DWORD(::syscall(SYS_gettid));
    return tid;
}

namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

ThreadQueue::ThreadQueue() : tid(current_tid()), wake_fd(::eventfd(0, EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
    if (wake_fd >= 0)
        ::close(wake_fd);
}

// The count and the sleeping flag pair up like a two-sided handshake: the
// waker bumps the count then looks for a sleeper, the waiter raises the flag
// then looks at the count, so one of them always sees the other. The
// descriptor is written only when the owner sleeps, which keeps a stream of
// messages between two spinning threads free of system calls.
void ThreadQueue::wake() {
    wakes.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping.load(std::memory_order_seq_cst)) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_fd, &one, sizeof one);
    }
}

void ThreadQueue::sleep(std::uint32_t seen, pollfd* extra, int timeout_ms) {
    if (extra)
        extra->revents = 0;
    sleeping.store(true, std::memory_order_seq_cst);
    if (wakes.load(std::memory_order_seq_cst) != seen) {
        sleeping.store(false, std::memory_order_relaxed);
        return;
    }
    std::uint64_t v;
    if (!extra && timeout_ms < 0) {
        [[maybe_unused]] ssize_t n = ::read(wake_fd, &v, sizeof v); // the read is the wait
    } else {
        pollfd p[2] = {{wake_fd, POLLIN, 0}, extra ? *extra : pollfd{-1, 0, 0}};
        if (::poll(p, extra ? 2 : 1, timeout_ms) > 0) {
            if (p[0].revents & POLLIN) {
                [[maybe_unused]] ssize_t n = ::read(wake_fd, &v, sizeof v);
            }
            if (extra)
                extra->revents = p[1].revents;
        }
    }
    sleeping.store(false, std::memory_order_relaxed);
}

bool ThreadQueue::spin_for_wake(std::uint32_t seen, std::uint64_t budget_ns) {
    const std::uint64_t until = monotonic_ns() + budget_ns;
    do {
        for (int i = 0; i < 32; ++i) {
            if (wakes.load(std::memory_order_acquire) != seen)
                return true;
            cpu_relax();
        }
        sched_yield(); // a spinner must not keep the thread it waits for off its processor
    } while (monotonic_ns() < until);
    return false;
}

QueuePtr current_queue() {
    if (!t_queue.q) {
        t_queue.q = std::make_shared<ThreadQueue>();
        std::lock_guard lock(g().queues_mu);
        g().queues[t_queue.q->tid] = t_queue.q;
    }
    return t_queue.q;
}

QueuePtr queue_of_thread(DWORD tid) {
    std::lock_guard lock(g().queues_mu);
    auto it = g().queues.find(tid);
    return it == g().queues.end() ? nullptr : it->second.lock();
}

void wake_all_queues() {
    std::vector<QueuePtr> qs;
    {
        std::lock_guard lock(g().queues_mu);
        for (auto& [tid, wq] : g().queues)
            if (QueuePtr q = wq.lock())
                qs.push_back(q);
    }
    for (const QueuePtr& q : qs)
        q->wake();
}

namespace {

void destroy_thread_windows(DWORD tid) {
    // The thread is gone, so its window procedures cannot run: windows leave
    // without messages, as they do on Windows when their thread ends.
    std::vector<std::pair<HWND, drv::NativeWindow>> gone;
    {
        std::lock_guard lock(tree_mutex());
        for (auto& [h, w] : g().windows)
            if (w->tid == tid)
                gone.emplace_back(h, w->native);
        for (auto& [h, native] : gone) {
            Window* w = find_window(h);
            if (Window* p = find_window(w->parent))
                std::erase(p->children, h);
            std::erase(g().tops, h);
        }
        for (auto& [h, native] : gone)
            g().windows.erase(h);
    }
    for (auto& [h, native] : gone) {
        ipc::release_handle(h);
        if (native && driver().destroy_window)
            driver().destroy_window(native);
    }
}

} // namespace

// --- Driver -----------------------------------------------------------------------------

namespace {
const drv::Driver& null_driver() {
    static const drv::Driver d;
    return d;
}
} // namespace

bool use_driver(const drv::Driver* d) {
    std::lock_guard lock(g().driver_mu);
    if (g().driver_started)
        return g().driver == d;
    if (!d || d->version != drv::kDriverVersion)
        return false;
    static const drv::EventSink sink = make_sink();
    if (d->init && !d->init(&sink))
        return false;
    g().driver = d;
    g().driver_started = true;
    g().driver_tid = current_tid();
    return true;
}

namespace {
std::atomic<const drv::Driver*> g_display_driver{nullptr};
}

void register_display_driver(const drv::Driver* d) {
    g_display_driver = d;
}

const drv::Driver* choose_driver(std::string* error) {
    const char* asked = std::getenv("TARNVALE_DRIVER");
    std::string want = asked ? asked : "";
    const char* display = std::getenv("DISPLAY");
    if (want == "headless" || (want.empty() && (!display || !*display)))
        return tv::headless::driver();
    if (want.empty() || want == "gtk") {
        if (const drv::Driver* d = g_display_driver.load())
            return d;
        if (error)
            *error =
                "the gtk display driver is not part of this program; set TARNVALE_DRIVER=headless";
        return nullptr;
    }
    if (error)
        *error = "unknown TARNVALE_DRIVER value '" + want + "' (use headless or gtk)";
    return nullptr;
}

void ensure_driver() {
    {
        std::lock_guard lock(g().driver_mu);
        if (g().driver_started)
            return;
    }
    // Nothing chosen: windows still work, in memory.
    use_driver(tv::headless::driver());
}

bool is_driver_thread() {
    std::lock_guard lock(g().driver_mu);
    return g().driver_tid == current_tid();
}

const drv::Driver& driver() {
    std::lock_guard lock(g().driver_mu);
    return g().driver ? *g().driver : null_driver();
}

const drv::Driver& current_driver() {
    return driver();
}

std::uint64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000 + std::uint64_t(ts.tv_nsec);
}

std::uint64_t now_ms() {
    const drv::Driver& d = driver();
    if (d.now_ms)
        return d.now_ms();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec) / 1000000;
}

// --- Geometry helpers (tree lock held) --------------------------------------------------------

POINT client_origin_screen(const Window* w) {
    POINT p{w->client.left, w->client.top};
    for (const Window* a = find_window(w->parent); a; a = find_window(a->parent)) {
        p.x += a->client.left;
        p.y += a->client.top;
    }
    return p;
}

RECT window_rect_screen(const Window* w) {
    RECT r = w->rect;
    if (const Window* p = find_window(w->parent)) {
        POINT o = client_origin_screen(p);
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

Window* top_level_of(Window* w) {
    while (w && w->parent)
        w = find_window(w->parent);
    return w;
}

POINT window_origin_in_top(const Window* w) {
    const Window* top = top_level_of(const_cast<Window*>(w));
    RECT r = window_rect_screen(w);
    return POINT{r.left - top->rect.left, r.top - top->rect.top};
}

bool is_visible_chain(const Window* w) {
    for (; w; w = find_window(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

bool is_enabled_chain(const Window* w) {
    for (; w; w = find_window(w->parent))
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

} // namespace tv::win

DWORD tv_current_thread_id() {
    return tv::win::current_tid();
}

// The event sink lives with the input code.
namespace tv::win {
drv::EventSink make_event_sink();
namespace {
drv::EventSink make_sink() {
    return make_event_sink();
}
} // namespace
} // namespace tv::win
