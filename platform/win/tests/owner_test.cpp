#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;

TEST_F(WinTest, TaskbarEntriesForAppWindowsAndOwnedWindowsAboveTheirOwner) {
    HWND app = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100}, nullptr, 0, WS_EX_APPWINDOW);
    HWND owned = make_window(L"TestWnd", WS_POPUP, {10, 10, 50, 50}, app);
    HWND plain = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    struct Case {
        HWND hwnd;
        bool taskbar;
        HWND owner;
        const char* why;
    };
    const Case cases[] = {
        {app, true, nullptr, "an app window has its own entry"},
        {owned, false, app, "an owned dialog stays above its owner, without an entry"},
        {plain, false, nullptr, "only app windows get an entry"},
    };
    for (const auto& c : cases) {
        const auto state = headless::window_state(c.hwnd);
        EXPECT_EQ(c.taskbar, state.taskbar_entry) << c.why;
        EXPECT_EQ(c.owner, state.owner) << c.why;
    }
}
