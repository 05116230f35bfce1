// A private X display for end-to-end tests: Xvfb on a free display number,
// optionally with a window manager, and helpers to run the X tools against it
// while the driver keeps pumping its events.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tv::gtk::test {

class XSession {
public:
    // Starts Xvfb (and openbox when `window_manager`); false with a reason
    // when the tools are missing or do not start.
    bool start(bool window_manager, std::string* why);
    void stop();
    ~XSession() { stop(); }

private:
    int xvfb_pid_ = -1;
    int wm_pid_ = -1;
};

// Runs `argv` and waits for it (at most `timeout_ms`), calling `idle` in
// between so the process under test stays responsive. Returns the exit code
// (-1 on time-out or failure to start) and its standard output in `out`.
int run(const std::vector<std::string>& argv, std::string* out = nullptr, int timeout_ms = 10000,
        const std::function<void()>& idle = {});

// A mapped window of the display titled exactly `title`, found with xdotool:
// its place and size, and (when asked) the pid of its program.
struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
};
bool find_x_window(const std::string& title, WindowGeometry* g, int* pid = nullptr);

// Calls `done` until it is true (then true) or `seconds` have passed.
bool wait_for(const std::function<bool()>& done, int seconds);

// Starts `argv` without waiting (a tool that must act while we sit in a
// nested loop); returns its pid for the caller to reap, or -1.
int spawn(const std::vector<std::string>& argv);

} // namespace tv::gtk::test
