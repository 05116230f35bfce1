// The driver table, start-up, and the event pump. GTK runs on its X11
// backend; its GLib main context is driven from the window layer's own loop
// through one descriptor (an epoll set of the context's descriptors plus a
// timer for its next timeout), so nothing GTK waits for is left behind while
// the window layer sleeps.
#include "drivers/gtk/internal.h"
#include "drivers/gtk/marshal.h"

#include <gdk/gdkx.h>

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <vector>

namespace tv::gtk {

State& state() {
    static State s;
    return s;
}

Window* find_window(drv::NativeWindow id) {
    auto it = state().windows.find(id);
    return it == state().windows.end() ? nullptr : it->second.get();
}

Window* window_of_widget(GtkWidget* widget) {
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    for (auto& [id, w] : state().windows)
        if (w->toplevel.get() == top)
            return w.get();
    return nullptr;
}

std::uint64_t now_ms() {
    return std::uint64_t(g_get_monotonic_time() / 1000);
}

namespace {

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Pump {
    Fd epoll{::epoll_create1(EPOLL_CLOEXEC)};
    Fd timer{::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)};
    std::map<int, std::uint32_t> watched; // descriptor -> epoll events
    std::vector<GPollFD> fds;
    bool started = false;
};

Pump& pump() {
    static Pump p;
    return p;
}

std::uint32_t epoll_events(gushort g) {
    std::uint32_t e = 0;
    if (g & G_IO_IN)
        e |= EPOLLIN;
    if (g & G_IO_OUT)
        e |= EPOLLOUT;
    if (g & G_IO_PRI)
        e |= EPOLLPRI;
    return e;
}

// Arms the timer: -1 disarms, 0 makes the pump descriptor readable at once.
void arm_timer(int timeout_ms) {
    Pump& p = pump();
    std::uint64_t drain;
    [[maybe_unused]] ssize_t n = ::read(p.timer.fd, &drain, sizeof drain);
    itimerspec when{};
    if (timeout_ms >= 0) {
        when.it_value.tv_sec = timeout_ms / 1000;
        when.it_value.tv_nsec = long(timeout_ms % 1000) * 1000000L + (timeout_ms == 0 ? 1 : 0);
    }
    ::timerfd_settime(p.timer.fd, 0, &when, nullptr);
}

// Makes the epoll set watch exactly the descriptors GLib asked for.
void watch(const GPollFD* fds, int n) {
    Pump& p = pump();
    std::map<int, std::uint32_t> want;
    want[p.timer.fd] = EPOLLIN;
    for (int i = 0; i < n; ++i)
        if (fds[i].fd >= 0)
            want[fds[i].fd] |= epoll_events(fds[i].events);
    for (auto it = p.watched.begin(); it != p.watched.end();) {
        if (!want.count(it->first)) {
            ::epoll_ctl(p.epoll.fd, EPOLL_CTL_DEL, it->first, nullptr);
            it = p.watched.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [fd, events] : want) {
        auto it = p.watched.find(fd);
        if (it != p.watched.end() && it->second == events)
            continue;
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        int op = it == p.watched.end() ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        if (::epoll_ctl(p.epoll.fd, op, fd, &ev) == 0)
            p.watched[fd] = events;
    }
}

// One GLib cycle at a time (prepare, query, a zero-time poll, check,
// dispatch) until nothing is ready; the last query tells what to wait on.
void d_dispatch() {
    if (!state().display || !pump().started)
        return; // not started: there is no display to hear from
    GMainContext* ctx = g_main_context_default();
    if (!g_main_context_acquire(ctx))
        return; // another thread runs the context; it dispatches for us
    Pump& p = pump();
    // A bound, so that a source that is always ready cannot hold the window
    // layer here forever; the timer then brings it straight back.
    bool idle = false;
    for (int round = 0; round < 256 && !idle; ++round) {
        gint priority = 0;
        g_main_context_prepare(ctx, &priority);
        gint timeout = -1;
        int n;
        while ((n = g_main_context_query(ctx, priority, &timeout, p.fds.data(),
                                         int(p.fds.size()))) > int(p.fds.size()))
            p.fds.resize(std::size_t(n));
        if (n > 0)
            g_poll(p.fds.data(), guint(n), 0);
        if (g_main_context_check(ctx, priority, p.fds.data(), n)) {
            g_main_context_dispatch(ctx);
            continue;
        }
        watch(p.fds.data(), n);
        arm_timer(timeout);
        idle = true;
    }
    if (!idle)
        arm_timer(0);
    g_main_context_release(ctx);
    gdk_display_flush(state().display);
}

int d_event_fd() {
    Pump& p = pump();
    if (!p.started || !state().display)
        return -1;
    // Round trips made since the last dispatch (error traps, server time)
    // may have read events off the socket into Xlib's queue; the socket then
    // stays quiet, so the timer has to say that they wait.
    Display* x = gdk_x11_display_get_xdisplay(state().display);
    bool waiting = XEventsQueued(x, QueuedAlready) > 0;
    if (GdkEvent* queued = gdk_display_peek_event(state().display)) {
        gdk_event_free(queued); // a copy
        waiting = true;
    }
    if (waiting)
        arm_timer(0);
    gdk_display_flush(state().display);
    return p.epoll.fd;
}

bool d_init(const drv::EventSink* sink) {
    State& s = state();
    if (!s.display) {
        gdk_set_allowed_backends("x11");
        // One surface pixel is one screen pixel: the window layer scales for
        // DPI itself, so GDK must not scale again (GDK_SCALE=2 on a HiDPI
        // desktop). The setting is read when the display opens; programs we
        // start later still get the user's own.
        std::string scale = g_getenv("GDK_SCALE") ? g_getenv("GDK_SCALE") : "";
        g_setenv("GDK_SCALE", "1", TRUE);
        bool up = gtk_init_check(nullptr, nullptr);
        if (scale.empty())
            g_unsetenv("GDK_SCALE");
        else
            g_setenv("GDK_SCALE", scale.c_str(), TRUE);
        if (!up)
            return false;
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !GDK_IS_X11_DISPLAY(display))
            return false;
        s.display = display;
    }
    Pump& p = pump();
    if (p.epoll.fd < 0 || p.timer.fd < 0)
        return false;
    if (!p.started) {
        // Held for good: GLib wakes the owner of a context when another thread
        // adds work to it, and only an owned context has one to wake.
        if (!g_main_context_acquire(g_main_context_default()))
            return false;
        watch(nullptr, 0);
        p.started = true;
    }
    hotkeys_init();
    set_gtk_thread();
    s.sink = sink;
    d_dispatch();
    return true;
}

void d_shutdown() {
    State& s = state();
    s.sink = nullptr;
    // Text copied in the program outlives it where a clipboard manager runs.
    if (s.display)
        gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    tray_shutdown();
    hotkeys_shutdown();
    s.windows.clear();
    if (s.display)
        d_dispatch();
}

drv::Driver make_driver() {
    drv::Driver d;
    d.name = "gtk";
    d.init = d_init;
    d.shutdown = d_shutdown;
    d.now_ms = now_ms;
    d.event_fd = d_event_fd;
    d.dispatch_events = d_dispatch;
    fill_window_entries(d);
    fill_screen_entries(d);
    fill_tray_entries(d);
    fill_hotkey_entries(d);
    fill_dialog_entries(d);
    fill_view_entries(d);
    return d;
}

} // namespace
} // namespace tv::gtk

namespace tv::drv {

const Driver* gtk_driver() {
    static const Driver direct = tv::gtk::make_driver();
    static const Driver d = tv::gtk::marshalled(direct);
    return &d;
}

} // namespace tv::drv
