/*
 * Runs the X programs the end-to-end tests need as child processes. These are an Xvfb server on a
 * display number it picks itself, openbox (waited for until it announces itself on the root
 * window) and short-lived tools such as xdotool and xprop, whose exit status and output come back
 * to the caller. Every child starts through posix_spawnp with the current environment, so the
 * DISPLAY that start sets reaches each later tool. run polls its child without blocking and calls
 * an idle hook between polls, so the caller can keep dispatching its own events while a tool acts
 * on its windows.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to every child, so variables set with setenv in this process reach them.
extern char** environ;

namespace tv::gtk::test {
namespace {

// The pointers point into argv's strings and stay valid only while argv lives. The trailing null
// ends the list, as exec-style calls require.
std::vector<char*> c_args(const std::vector<std::string>& argv) {
    std::vector<char*> a;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    return a;
}

// A non-negative stdout_fd becomes the child's standard output. Returns the child's pid, or -1
// when the spawn fails.
int start_process(const std::vector<std::string>& argv, int stdout_fd) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdout_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
    pid_t pid = -1;
    auto args = c_args(argv);
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// A running EWMH window manager sets _NET_SUPPORTING_WM_CHECK on the root to one window id.
// Reading exactly one item means openbox is up.
bool wm_running(Display* d) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                 &format, &n, &after, &data) == Success &&
              n == 1;
    if (data)
        XFree(data);
    return ok;
}

// Sends SIGTERM and checks for exit for up to 100 x 20 ms = 2 s, then kills with SIGKILL and
// reaps. The pid is then set to -1, so a second stop, as from the destructor after an explicit
// stop, does nothing.
void kill_wait(int& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

bool XSession::start(bool window_manager, std::string* why) {
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = "no pipe";
        return false;
    }
    // -displayfd: Xvfb picks a free display number and writes it to us when ready.
    xvfb_pid_ = start_process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp", "-br", "-dpi", "96"},
                              -1);
    ::close(fds[1]);
    if (xvfb_pid_ < 0) {
        ::close(fds[0]);
        *why = "Xvfb could not be started";
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Reads one character at a time until a newline, waiting up to 10 s for each. For example,
    // "1\n" gives display ":1".
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty()) {
        *why = "Xvfb did not report a display";
        return false;
    }
    std::string display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    if (!window_manager)
        return true;
    wm_pid_ = start_process({"openbox", "--sm-disable"}, -1);
    if (wm_pid_ < 0) {
        *why = "openbox could not be started";
        return false;
    }
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        *why = "cannot open " + display;
        return false;
    }
    bool up = false;
    // Checks up to 250 times, 20 ms apart, which gives openbox about 5 s to announce itself.
    for (int i = 0; i < 250 && !(up = wm_running(d)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XCloseDisplay(d);
    if (!up)
        *why = "openbox did not come up";
    return up;
}

void XSession::stop() {
    kill_wait(wm_pid_);
    kill_wait(xvfb_pid_);
}

int run(const std::vector<std::string>& argv, std::string* out, int timeout_ms,
        const std::function<void()>& idle) {
    int fds[2] = {-1, -1};
    // Both pipe ends are close-on-exec, so the child keeps only the copy dup2 places on its
    // standard output.
    if (out && ::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    int pid = start_process(argv, out ? fds[1] : -1);
    // The parent closes the write end, so end-of-file arrives once the child has exited.
    if (out)
        ::close(fds[1]);
    if (pid < 0) {
        if (out)
            ::close(fds[0]);
        return -1;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
        if (out) {
            pollfd p{fds[0], POLLIN, 0};
            char buf[4096];
            // Drains whatever is ready without blocking, so a chatty child cannot fill the pipe
            // and stall before it exits.
            while (::poll(&p, 1, 0) > 0) {
                ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                out->append(buf, std::size_t(n));
            }
        }
        done = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!done) {
            if (idle)
                idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (out) {
        char buf[4096];
        ssize_t n;
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
            out->append(buf, std::size_t(n));
        ::close(fds[0]);
    }
    // On time-out the child is killed and reaped, so no zombie is left behind.
    if (!done) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int spawn(const std::vector<std::string>& argv) {
    return start_process(argv, -1);
}

bool find_x_window(const std::string& title, WindowGeometry* g, int* pid) {
    std::string out;
    // The name pattern is anchored with ^ and $, so only an exact title matches.
    if (run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$",
             "getwindowgeometry"},
            &out, 3000) != 0)
        return false;
    // The parse needs both the "Position: x,y" and the "Geometry: wxh" lines of xdotool's output;
    // if either is missing, the result is false.
    const auto pos = out.find("Position: "), size = out.find("Geometry: ");
    if (pos == std::string::npos || size == std::string::npos ||
        std::sscanf(out.c_str() + pos, "Position: %d,%d", &g->x, &g->y) != 2 ||
        std::sscanf(out.c_str() + size, "Geometry: %dx%d", &g->w, &g->h) != 2)
        return false;
    if (pid) {
        std::string text;
        run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$", "getwindowpid"},
            &text, 3000);
        *pid = std::atoi(text.c_str());
    }
    return true;
}

bool wait_for(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Polls every 200 ms. done is checked before the deadline, so false comes back only once the
    // time is up with done still false.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

} // namespace tv::gtk::test
