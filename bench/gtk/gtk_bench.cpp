// GTK driver timings, run by hand (re-runs itself under xvfb-run -a when no
// display is set):
//  - start-up: process start to the first presented frame of a 900 x 650
//    window through the driver, next to a plain GTK program showing an empty
//    window of the same size; both started alternately, medians compared.
//  - present: one present of a whole 900 x 650 surface (the copy and the
//    queued redraw), and the same carried through to the X server (the draw
//    and a round trip).
#include "drivers/gtk/gtk_driver.h"
#include "drivers/gtk/internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// environ is passed to posix_spawn so the children inherit DISPLAY and the rest of this process's
// environment.
extern char** environ;

namespace {

constexpr int kWidth = 900, kHeight = 650;

// CLOCK_MONOTONIC is system-wide, so a child can subtract the stamp the parent took in a different
// process.
double now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

const tv::drv::EventSink g_sink{};
const tv::drv::Driver& D() {
    return *tv::drv::gtk_driver();
}

// The flag is checked again straight after dispatching, so a frame already drawn costs no wait;
// otherwise poll sleeps until the driver's event fd is readable, for at most 100 ms.
void pump_until(const bool& flag) {
    while (!flag) {
        D().dispatch_events();
        if (flag)
            break;
        pollfd p{D().event_fd(), POLLIN, 0};
        ::poll(&p, 1, 100);
    }
}

// Connected with connect_after, this runs after the window's own draw handler, so the flag means
// the surface has been drawn; returning FALSE lets any other handlers run too.
gboolean drawn_cb(GtkWidget*, cairo_t*, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return FALSE;
}

// Time of the frame clock's paint phase: our draw handler's copy of the
// surface to the window and GDK's flush of it to the X server.
double g_draw_start = 0, g_draw_ms = 0;
void paint_begin(GdkFrameClock*, gpointer) {
    g_draw_start = now_ms();
}
void paint_end(GdkFrameClock*, gpointer) {
    g_draw_ms = now_ms() - g_draw_start;
}

// The pixels start as opaque 0xFF2A5599, so the first frame has real content to copy.
struct Shown {
    tv::drv::NativeWindow w = 0;
    bool drawn = false;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0xFF2A5599);
};

void present_all(Shown& s) {
    // The flag is cleared before present, so pump_until waits for the draw that follows this
    // present and not an earlier one.
    s.drawn = false;
    D().present(s.w, reinterpret_cast<const std::uint8_t*>(s.pixels.data()), kWidth * 4, kWidth,
                kHeight, {0, 0, kWidth, kHeight});
}

bool open_window(Shown& s) {
    if (!D().init(&g_sink))
        return false;
    // The rectangle is left, top, right, bottom, giving a 900 x 650 window placed at 100, 100.
    s.w = D().create_window(1, {100, 100, 100 + kWidth, 100 + kHeight}, true, false);
    GtkWidget* area = tv::gtk::find_window(s.w)->area;
    g_signal_connect_after(area, "draw", G_CALLBACK(drawn_cb), &s.drawn);
    // Presenting before show means the first frame drawn already has the surface in it.
    present_all(s);
    D().show_window(s.w, true, true);
    pump_until(s.drawn);
    // The sync is a round trip to the X server, so the time includes the frame reaching it, not
    // just being queued.
    gdk_display_sync(gdk_display_get_default());
    return true;
}

// Child mode: start is the parent's stamp taken just before the spawn, so the printed time
// includes process start-up.
int first_frame(double start) {
    Shown s;
    if (!open_window(s))
        return 1;
    std::printf("%.3f\n", now_ms() - start);
    return 0;
}

// Starts `program` with the current time and reads back its milliseconds.
double time_child(const std::string& program, const std::vector<std::string>& extra) {
    // The child's stdout goes into the pipe, and the current time is passed as its last argument.
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%.6f", now_ms());
    std::vector<std::string> args{program};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(stamp);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    std::string out;
    char buf[128];
    ssize_t n;
    while (rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (rc == 0)
        ::waitpid(pid, &status, 0);
    // A spawn failure or a non-zero exit gives -1; otherwise the child's printed milliseconds are
    // the result.
    return rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(out.c_str()) : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string self_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // A failed readlink returns -1, which max clamps to 0, giving an empty path.
    std::string p(buf, std::size_t(std::max<ssize_t>(n, 0)));
    return p.substr(0, p.rfind('/'));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--first-frame")
        return first_frame(std::atof(argv[2]));
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        // With no display the program runs itself again under xvfb-run; args[2] is then pointed at
        // bench_gtk beside this executable, and execvp only returns if it failed.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("/proc/self/exe")};
        args.push_back(nullptr);
        std::string self = self_dir() + "/bench_gtk";
        args[2] = self.data();
        ::execvp("xvfb-run", args.data());
        std::fprintf(stderr, "no display and no xvfb-run\n");
        return 1;
    }

    const int runs = 15;
    std::string dir = self_dir();
    std::vector<double> ours, plain;
    // Alternating the plain program and ours in each round spreads machine load evenly over both
    // sets of runs.
    for (int i = 0; i < runs; ++i) {
        plain.push_back(time_child(dir + "/gtk_plain_window", {}));
        ours.push_back(time_child(dir + "/bench_gtk", {"--first-frame"}));
    }
    double mo = median(ours), mp = median(plain);
    std::printf("start-up to first frame, 900x650, median of %d:\n", runs);
    std::printf("  plain GTK window        %8.2f ms\n", mp);
    std::printf("  tarnvale gtk driver     %8.2f ms   (%.2fx the plain program; target <= 1.5x)\n",
                mo, mo / mp);

    Shown s;
    if (!open_window(s))
        return 1;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(tv::gtk::find_window(s.w)->area);
    // before-paint and after-paint (the latter connected after) bracket the frame clock's paint
    // phase, and the difference is left in g_draw_ms.
    g_signal_connect(clock, "before-paint", G_CALLBACK(paint_begin), nullptr);
    g_signal_connect_after(clock, "after-paint", G_CALLBACK(paint_end), nullptr);
    const int frames = 200;
    std::vector<double> call, draw, shown;
    for (int i = 0; i < frames; ++i) {
        // Each frame gets a different opaque colour, for example i = 2 fills with 0xFF020406; i *
        // 0x010203 stays below 2^24 for all 200 frames, so the alpha byte is never touched.
        std::fill(s.pixels.begin(), s.pixels.end(), 0xFF000000u | std::uint32_t(i * 0x010203));
        double t0 = now_ms();
        present_all(s);
        double t1 = now_ms();
        pump_until(s.drawn);
        gdk_display_sync(gdk_display_get_default());
        double t2 = now_ms();
        call.push_back(t1 - t0);
        // g_draw_ms holds the paint phase from the last frame clock cycle, the one pump_until
        // waited for.
        draw.push_back(g_draw_ms);
        shown.push_back(t2 - t0);
    }
    std::printf("present of a whole 900x650 surface, median of %d:\n", frames);
    std::printf("  present() call          %8.3f ms   (target < 2 ms)\n", median(call));
    std::printf("  paint (draw + flush)    %8.3f ms\n", median(draw));
    std::printf("  to the screen           %8.3f ms   (paced by GTK's frame clock)\n",
                median(shown));
    D().shutdown();
    return 0;
}
