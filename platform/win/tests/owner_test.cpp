/*
 * These tests check what the headless driver reports about window relationships. Only
 * WS_EX_APPWINDOW windows get a taskbar entry, an owned popup is reported with its owner, and
 * children are listed in creation order. They use the WinTest fixture directly.
 */
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;

TEST_F(WinTest, TaskbarEntriesForAppWindowsAndOwnedWindowsAboveTheirOwner) {
    HWND app = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100}, nullptr, 0, WS_EX_APPWINDOW);
    // For a popup, the window passed after the rect becomes the owner rather than a parent.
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

TEST_F(WinTest, ChildrenKeepCreationOrderFromTopToBottom) {
    HWND parent = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100});
    std::vector<HWND> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, parent, i));
    std::vector<HWND> walked;
    // GW_CHILD gives the topmost child, and GW_HWNDNEXT walks downwards through the siblings.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        walked.push_back(c);
    EXPECT_EQ(made, walked) << "a new child goes below the ones before it";
}
