/*
 * Gives the test process a private runtime folder and the headless driver, and routes each TestWnd
 * window's messages to a per-window std::function. RuntimeDir is built once during static
 * initialisation. register_test_class points the class at test_proc, which looks up the handler in
 * a mutex-guarded map keyed by HWND. If there is no handler, or it returns kDefault, the message
 * goes to DefWindowProcW. WinTest::SetUp installs the driver and re-registers the class for each
 * test; TearDown drops all handlers before destroying the remaining windows and draining the
 * queue.
 */
#include "test_env.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace tvtest {
namespace {

// When TV_TEST_RUNTIME_DIR is already set, the folder is reused and not owned. Only the process
// that created it removes it at exit.
struct RuntimeDir {
    std::string path;
    RuntimeDir() {
        // A child started by a test shares its parent's folder.
        if (const char* inherited = std::getenv("TV_TEST_RUNTIME_DIR")) {
            path = inherited;
        } else {
            char tmpl[] = "/tmp/tv-win-test-XXXXXX";
            // mkdtemp fills in the XXXXXX and creates the folder. Exporting it lets child
            // processes find the same folder.
            path = ::mkdtemp(tmpl);
            ::setenv("TV_TEST_RUNTIME_DIR", path.c_str(), 1);
            owner = true;
        }
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        ::setenv("TARNVALE_DRIVER", "headless", 1);
    }
    ~RuntimeDir() {
        if (owner) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
    bool owner = false;
};

RuntimeDir& dir() {
    static RuntimeDir d;
    return d;
}
// Before any window exists.
[[maybe_unused]] const bool g_dir_ready = (dir(), true);

std::mutex g_handlers_mu;
std::map<HWND, std::shared_ptr<Handler>>& handlers() {
    static std::map<HWND, std::shared_ptr<Handler>> h;
    return h;
}

// The handler is copied out under the lock as a shared_ptr and called unlocked. A handler can
// therefore call set_handler or send messages that re-enter test_proc without deadlock, and
// erasing its entry on WM_NCDESTROY does not free the function while it runs.
LRESULT test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::shared_ptr<Handler> h;
    {
        std::lock_guard lock(g_handlers_mu);
        auto it = handlers().find(hwnd);
        if (it != handlers().end())
            h = it->second;
    }
    if (msg == WM_NCDESTROY) {
        std::lock_guard lock(g_handlers_mu);
        handlers().erase(hwnd);
    }
    if (h) {
        LRESULT r = (*h)(hwnd, msg, wp, lp);
        if (r != kDefault)
            return r;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

const std::string& runtime_dir() {
    return dir().path;
}

ATOM register_test_class(const wchar_t* name, UINT style, HBRUSH brush) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = test_proc;
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    // Unregistering first lets the class be registered again in every test's SetUp.
    UnregisterClassW(name, nullptr);
    return RegisterClassExW(&wc);
}

HWND make_window(const wchar_t* cls, DWORD style, RECT r, HWND parent, int id, DWORD ex_style) {
    // Turns the RECT into origin and size; id goes in the menu argument, which serves as a child's
    // control id.
    return CreateWindowExW(ex_style, cls, L"test", style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void set_handler(HWND hwnd, Handler h) {
    std::lock_guard lock(g_handlers_mu);
    handlers()[hwnd] = std::make_shared<Handler>(std::move(h));
}

std::vector<UINT> pump() {
    std::vector<UINT> seen;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            seen.push_back(WM_QUIT);
            break;
        }
        seen.push_back(m.message);
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return seen;
}

void WinTest::SetUp() {
    ASSERT_TRUE(tv::win::use_driver(tv::headless::driver()));
    register_test_class(L"TestWnd");
}

void WinTest::TearDown() {
    {
        // Handlers may capture the finished test's locals: windows leave without them.
        std::lock_guard lock(g_handlers_mu);
        handlers().clear();
    }
    // Destroys the current top window until none is left. It stops if a destroy fails, since the
    // same window would otherwise come back forever.
    for (HWND h = GetTopWindow(nullptr); h; h = GetTopWindow(nullptr))
        if (!DestroyWindow(h))
            break;
    // Pump dispatches leftovers but stops at a WM_QUIT; the loop after it discards whatever
    // remains.
    pump();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ReleaseCapture();
}

} // namespace tvtest
