/*
 * Routes driver calls onto the GTK thread. Until set_gtk_thread records a thread, on_gtk_thread is
 * true everywhere, so calls run directly. marshalled copies the direct table and replaces each
 * listed non-null entry with a Hop trampoline. That trampoline calls the direct entry in place on
 * the GTK thread, or else through run_on_gtk_thread. There a Job goes to the default main context,
 * and the caller blocks on a condition variable until the GTK thread has run it. Entries not
 * listed stay as copied from direct.
 */
#include "drivers/gtk/marshal.h"

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tv::gtk {
namespace {

// A default-constructed id means no GTK thread has been recorded yet.
std::atomic<std::thread::id> g_gtk_thread{};
// The single direct table every trampoline reads; a later marshalled call replaces it for all of
// them.
const drv::Driver* g_direct = nullptr;

// Lives on the waiting caller's stack; work points at the caller's function, which stays alive
// because the caller blocks until done is set.
struct Job {
    const std::function<void()>* work = nullptr;
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
};

// Sets done under the mutex after the work, so the waiter cannot check the flag and then miss the
// notification.
gboolean run_job(gpointer data) {
    auto* job = static_cast<Job*>(data);
    (*job->work)();
    std::lock_guard lock(job->mu);
    job->done = true;
    job->cv.notify_all();
    return G_SOURCE_REMOVE;
}

template <auto Member> struct Hop;

// One trampoline per table entry: direct on the GTK thread (or before GTK has
// one), otherwise through run_on_gtk_thread.
template <class R, class... A, R (*drv::Driver::*M)(A...)> struct Hop<M> {
    // The lambdas capture arguments and result by reference, which holds only because
    // run_on_gtk_thread returns after the work has run. Non-void results need a
    // default-constructible R.
    static R call(A... a) {
        auto f = g_direct->*M;
        if (on_gtk_thread())
            return f(a...);
        if constexpr (std::is_void_v<R>) {
            run_on_gtk_thread([&] { f(a...); });
        } else {
            R r{};
            run_on_gtk_thread([&] { r = f(a...); });
            return r;
        }
    }
};

// A null entry stays null, so callers can still test whether the driver provides it.
template <auto M> void wrap(drv::Driver& d, const drv::Driver& direct) {
    if (direct.*M)
        d.*M = &Hop<M>::call;
}

} // namespace

void set_gtk_thread() {
    g_gtk_thread = std::this_thread::get_id();
}

bool on_gtk_thread() {
    std::thread::id t = g_gtk_thread;
    // True on the recorded thread, and on every thread while none is recorded.
    return t == std::thread::id() || t == std::this_thread::get_id();
}

void run_on_gtk_thread(const std::function<void()>& work) {
    if (on_gtk_thread()) {
        work();
        return;
    }
    Job job;
    job.work = &work;
    // The GTK thread owns the default context for good, so GLib wakes it for
    // this from here, whether it sleeps in the window layer or in a modal loop.
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_HIGH, run_job, &job, nullptr);
    std::unique_lock lock(job.mu);
    // The predicate guards against spurious wake-ups and against a notification that came before
    // the wait began.
    job.cv.wait(lock, [&] { return job.done; });
}

drv::Driver marshalled(const drv::Driver& direct) {
    // direct must outlive the returned table, since only its address is kept.
    g_direct = &direct;
    drv::Driver d = direct;
    using D = drv::Driver;
    wrap<&D::create_window>(d, direct);
    wrap<&D::destroy_window>(d, direct);
    wrap<&D::show_window>(d, direct);
    wrap<&D::move_window>(d, direct);
    wrap<&D::set_title>(d, direct);
    wrap<&D::set_icon>(d, direct);
    wrap<&D::set_shape>(d, direct);
    wrap<&D::set_keep_above>(d, direct);
    wrap<&D::set_owner>(d, direct);
    wrap<&D::set_taskbar_entry>(d, direct);
    wrap<&D::set_text_caret>(d, direct);
    wrap<&D::iconify>(d, direct);
    wrap<&D::maximize>(d, direct);
    wrap<&D::raise>(d, direct);
    wrap<&D::present>(d, direct);
    wrap<&D::begin_move_drag>(d, direct);
    wrap<&D::begin_resize_drag>(d, direct);
    wrap<&D::set_cursor>(d, direct);
    wrap<&D::get_cursor_pos>(d, direct);
    wrap<&D::set_cursor_pos>(d, direct);
    wrap<&D::screen_rect>(d, direct);
    wrap<&D::work_area>(d, direct);
    wrap<&D::dpi>(d, direct);
    wrap<&D::tray_add>(d, direct);
    wrap<&D::tray_modify>(d, direct);
    wrap<&D::tray_delete>(d, direct);
    wrap<&D::register_hotkey>(d, direct);
    wrap<&D::unregister_hotkey>(d, direct);
    wrap<&D::popup_menu>(d, direct);
    wrap<&D::message_box>(d, direct);
    wrap<&D::set_clipboard_text>(d, direct);
    wrap<&D::get_clipboard_text>(d, direct);
    wrap<&D::choose_file>(d, direct);
    wrap<&D::choose_folder>(d, direct);
    wrap<&D::create_child_view>(d, direct);
    wrap<&D::move_child_view>(d, direct);
    wrap<&D::destroy_child_view>(d, direct);
    wrap<&D::web_set_listener>(d, direct);
    wrap<&D::web_set_options>(d, direct);
    wrap<&D::web_navigate>(d, direct);
    wrap<&D::web_reload>(d, direct);
    return d;
}

} // namespace tv::gtk
