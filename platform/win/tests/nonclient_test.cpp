// The frame: a skinned frame's own client area, caption buttons and
// double clicks, system commands, icons; and handles that name nothing.
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;
using tv::drv::MouseButton;

namespace {

class NonClientTest : public WinTest {};

TEST_F(NonClientTest, ASkinnedFrameChoosesItsOwnClientArea) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_CAPTION | WS_VISIBLE, {0, 0, 200, 100});
    set_handler(w, [](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_NCCALCSIZE && wp) {
            auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
            // The proposed client rect shrinks only at its top, so the 200×100 window gets a
            // 200×70 client area starting 30 pixels down.
            p->rgrc[0].top += 30; // a 30-pixel title band, no borders
            return 0;
        }
        return kDefault;
    });
    // SWP_FRAMECHANGED makes the window ask for WM_NCCALCSIZE again without moving or resizing it.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c, (RECT{0, 0, 200, 70}));
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.y, 30);
}

TEST_F(NonClientTest, CaptionButtonsAndDoubleClicksCarryOutSystemCommands) {
    HWND w = make_window(L"TestWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400});
    pump();
    std::vector<WPARAM> commands;
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_SYSCOMMAND)
            commands.push_back(wp & 0xFFF0);
        return kDefault;
    });
    // Caption at y = 4 + 11 from the window top; buttons from the right edge inwards.
    const int y = 15, close_x = 400 - 4 - 10, max_x = 400 - 4 - 23 - 10, min_x = 400 - 4 - 46 - 10;
    // WM_NCHITTEST takes screen coordinates, so the window's origin of 100 is added to each point.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + close_x, 100 + y)), HTCLOSE);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + max_x, 100 + y)), HTMAXBUTTON);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + min_x, 100 + y)), HTMINBUTTON);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + 200, 100 + y)), HTCAPTION);
    // x 1 lies on the left border, and (399, 299) is the bottom-right corner pixel.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + 1, 100 + 150)), HTLEFT);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + 399, 100 + 299)), HTBOTTOMRIGHT);

    headless::click(w, 200, y);
    headless::advance_clock(100);
    // This second press comes 100 ms after the first click on the caption, so together they form a
    // double click that maximises.
    headless::mouse_button(w, MouseButton::left, true, 200, y);
    headless::mouse_button(w, MouseButton::left, false, 200, y);
    pump();
    EXPECT_TRUE(IsZoomed(w)) << "a double click on the caption maximises";
    SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(w));
    SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    // The pause keeps the close click from pairing with the earlier caption clicks.
    headless::advance_clock(1000);
    headless::click(w, close_x, y);
    pump();
    EXPECT_FALSE(IsWindow(w)) << "the close button closes";
    ASSERT_GE(commands.size(), 3u);
    // The low four bits of a WM_SYSCOMMAND wParam are reserved, so the handler masks them off
    // before recording.
    EXPECT_EQ(commands.front(), WPARAM(SC_MOVE)) << "the first press on the caption starts a move";
    EXPECT_EQ(commands.back(), WPARAM(SC_CLOSE));
}

// change_state reports a state change coming from the display. Each real change must arrive as
// exactly one WM_SYSCOMMAND. Maximising fills the work area, minimising a maximised window keeps
// it zoomed, and restoring returns to the normal rect. The rect is not checked while the window is
// iconic.
TEST_F(NonClientTest, StateChangesOfTheDisplayArriveAsSystemCommands) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
    pump();
    std::vector<WPARAM> commands;
    bool hide_on_minimize = false;
    set_handler(w, [&](HWND self, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg != WM_SYSCOMMAND)
            return kDefault;
        commands.push_back(wp & 0xFFF0);
        if (hide_on_minimize && (wp & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(self, SW_HIDE); // a tray program hides instead
            return 0;
        }
        return kDefault;
    });
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Step {
        bool iconic, maximized;
        WPARAM command; // 0: none expected
        bool want_iconic, want_zoomed;
        RECT want_rect;
    };
    const RECT normal{100, 100, 500, 400};
    const Step steps[] = {
        {true, false, SC_MINIMIZE, true, false, normal},
        {false, false, SC_RESTORE, false, false, normal},
        {false, true, SC_MAXIMIZE, false, true, work},
        {true, true, SC_MINIMIZE, true, true, work},
        {false, false, SC_RESTORE, false, false, normal},
        {false, false, 0, false, false, normal}, // already so: nothing
    };
    for (const Step& s : steps) {
        commands.clear();
        headless::change_state(w, s.iconic, s.maximized);
        pump();
        SCOPED_TRACE(testing::Message() << "iconic " << s.iconic << " maximized " << s.maximized);
        EXPECT_EQ(commands, s.command ? std::vector<WPARAM>{s.command} : std::vector<WPARAM>{});
        EXPECT_EQ(bool(IsIconic(w)), s.want_iconic);
        EXPECT_EQ(bool(IsZoomed(w)), s.want_zoomed);
        RECT r;
        GetWindowRect(w, &r);
        if (!s.want_iconic) {
            EXPECT_EQ(r, s.want_rect);
        }
    }

    // What the window layer asked itself comes back from the display as an
    // echo, which is no command.
    commands.clear();
    // The window layer minimises first, so the display's matching report is only an echo and
    // produces no command.
    ShowWindow(w, SW_MINIMIZE);
    headless::change_state(w, true, false);
    pump();
    EXPECT_TRUE(commands.empty());
    ShowWindow(w, SW_RESTORE);

    // The handler hides the window and returns 0 without default handling, so the window ends
    // hidden but not iconic.
    hide_on_minimize = true;
    headless::change_state(w, true, false);
    pump();
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(NonClientTest, IconsAndTitlesReachTheDisplay) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    auto icon = reinterpret_cast<HICON>(std::uintptr_t(0x4321));
    // WM_SETICON returns the previous big icon, which is 0 because none was set. Setting the big
    // icon leaves the small one at 0.
    EXPECT_EQ(SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0);
}

// The bogus handles are an arbitrary value, 1, all ones, and null. Every call must fail or return
// 0 without touching anything.
TEST_F(NonClientTest, HandlesThatNameNothingFailCleanly) {
    HWND bogus[] = {reinterpret_cast<HWND>(std::uintptr_t(0x7FFFFFF0)),
                    reinterpret_cast<HWND>(std::uintptr_t(1)),
                    reinterpret_cast<HWND>(~std::uintptr_t(0)), nullptr};
    for (HWND h : bogus) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessageW(h, WM_USER + 1777, 0, 0), 0);
        // Posting with a null window targets the thread's queue, so that check is skipped for
        // null.
        if (h) {
            EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
        }
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 1, 1, 0));
        wchar_t buf[4] = L"x";
        EXPECT_EQ(GetWindowTextW(h, buf, 4), 0);
        EXPECT_EQ(GetWindowTextW(h, nullptr, 4), 0);
        RECT r{};
        EXPECT_FALSE(GetWindowRect(h, &r));
        // With a null window, SetTimer makes a thread timer and InvalidateRect covers all windows,
        // so both checks are skipped for null.
        if (h) {
            EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
        }
        if (h) {
            EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
        }
    }
}

} // namespace
