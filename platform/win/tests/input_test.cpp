// Input through the headless driver: mouse routing, capture, double clicks,
// the frame, the wheel, keyboard focus, tracking, cursors and hot keys.
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;
using tv::drv::MouseButton;

namespace {

// One recorded window message; the defaulted equality lets a whole log be compared with an
// expected vector in one EXPECT_EQ.
struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    bool operator==(const Msg&) const = default;
};

// Handlers installed by record append the messages they watch to the shared log in dispatch order,
// so tests can check both routing and ordering.
class InputTest : public WinTest {
protected:
    std::vector<Msg> log;
    // Installs a new handler for h that logs only the codes in which. If hit is not kDefault it
    // answers WM_NCHITTEST with hit, which forces a hit code such as HTCAPTION. Everything else
    // gets kDefault. Calling it again for the same window installs a fresh handler, which is how
    // the caption test returns to default hit testing.
    void record(HWND h, std::vector<UINT> which, LRESULT hit = kDefault) {
        set_handler(h, [this, which, hit](HWND self, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (std::find(which.begin(), which.end(), msg) != which.end())
                log.push_back({self, msg, wp, lp});
            if (msg == WM_NCHITTEST && hit != kDefault)
                return hit;
            return kDefault;
        });
    }
    // Reduces the log to message codes, for checks on order that ignore the parameters.
    std::vector<UINT> kinds() const {
        std::vector<UINT> v;
        for (const Msg& m : log)
            v.push_back(m.msg);
        return v;
    }
};

// WM_NCHITTEST and WM_SETCURSOR are left out, so logs hold only routed mouse and capture messages.
const std::vector<UINT> kMouse{WM_MOUSEMOVE,     WM_LBUTTONDOWN,     WM_LBUTTONUP,
                               WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,     WM_RBUTTONUP,
                               WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_CAPTURECHANGED};

// The press at client (60, 70) of top lies inside the child placed at (50, 50), so the child gets
// client coordinates (60-50, 70-50) = (10, 20) and the control modifier as MK_CONTROL. The release
// at (10, 10) is outside the child, so top gets it with no button flags. No WM_MOUSEMOVE is
// expected, because buttons alone generate no moves.
TEST_F(InputTest, ClicksGoToTheChildUnderThePointerInClientCoordinates) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
    HWND child = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, top, 1);
    pump();
    record(top, kMouse);
    record(child, kMouse);
    headless::mouse_button(top, MouseButton::left, true, 60, 70, tv::drv::kModControl);
    headless::mouse_button(top, MouseButton::left, false, 10, 10);
    pump();
    std::vector<Msg> want{{child, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 20)},
                          {top, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)}};
    EXPECT_EQ(log, want);
}

// Each case clicks, waits gap_ms, then presses one pixel away. Only the CS_DBLCLKS class with a
// 100 ms gap should see WM_LBUTTONDBLCLK. The 600 ms gap and the plain class both get an ordinary
// press.
TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskAndOnlyInTime) {
    register_test_class(L"Dbl", CS_DBLCLKS);
    HWND dbl = make_window(L"Dbl", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    HWND plain = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 0, 150, 50});
    pump();
    struct Case {
        HWND w;
        std::uint64_t gap_ms;
        UINT second;
        const char* why;
    } cases[] = {
        {dbl, 100, WM_LBUTTONDBLCLK, "in time"},
        {dbl, 600, WM_LBUTTONDOWN, "too slow"},
        {plain, 100, WM_LBUTTONDOWN, "class without CS_DBLCLKS"},
    };
    for (const Case& c : cases) {
        headless::advance_clock(5000); // forget earlier clicks
        record(c.w, kMouse);
        headless::click(c.w, 10, 10);
        pump();
        headless::advance_clock(c.gap_ms);
        // Cleared after the first click so that front() is the second press.
        log.clear();
        headless::mouse_button(c.w, MouseButton::left, true, 11, 10);
        pump();
        ASSERT_FALSE(log.empty()) << c.why;
        EXPECT_EQ(log.front().msg, c.second) << c.why;
        // Releasing ends each case with no button held, so the next case starts clean.
        headless::mouse_button(c.w, MouseButton::left, false, 11, 10);
        pump();
    }
}

TEST_F(InputTest, CaptureTakesTheMouseEverywhereUntilReleased) {
    HWND a = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    HWND b = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 0, 150, 50});
    pump();
    record(a, kMouse);
    record(b, kMouse);
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    headless::mouse_move(b, 5, 5);
    pump();
    ASSERT_EQ(log.size(), 1u);
    // The move is over b, but it goes to a in a's client coordinates: b's left edge is 100, so x
    // is 100 + 5 = 105.
    EXPECT_EQ(log[0], (Msg{a, WM_MOUSEMOVE, 0, MAKELPARAM(105, 5)}))
        << "over b, but a has the capture";
    log.clear();
    ReleaseCapture();
    headless::mouse_move(b, 6, 5);
    pump();
    // ReleaseCapture tells the old owner with WM_CAPTURECHANGED, whose lParam is 0 because nobody
    // takes the capture. Only after that does the next move reach b, in b's own coordinates.
    std::vector<Msg> want{{a, WM_CAPTURECHANGED, 0, 0}, {b, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5)}};
    EXPECT_EQ(log, want);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The disabled child passes its click up to top. After that, a disabled top and then a hidden but
// enabled top must each drop their clicks, so nothing is logged.
TEST_F(InputTest, HiddenAndDisabledWindowsDropInputDisabledChildrenPassItUp) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND child =
        make_window(L"TestWnd", WS_CHILD | WS_VISIBLE | WS_DISABLED, {0, 0, 50, 50}, top, 1);
    pump();
    record(top, kMouse);
    record(child, kMouse);
    headless::click(top, 10, 10);
    pump();
    EXPECT_EQ(kinds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // log[1] is the press, and it landed on top although the pointer was over the child.
    EXPECT_EQ(log[1].hwnd, top);
    log.clear();
    EnableWindow(top, FALSE);
    headless::click(top, 10, 10);
    // Hiding before re-enabling makes the last click test hiddenness on its own.
    ShowWindow(top, SW_HIDE);
    EnableWindow(top, TRUE);
    headless::click(top, 10, 10);
    pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, CaptionHitStartsAMoveDragAndFrameHitsAResize) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, {200, 200, 400, 400});
    pump();
    record(w, kMouse, HTCAPTION);
    headless::mouse_button(w, MouseButton::left, true, 50, 50);
    pump();
    ASSERT_FALSE(log.empty());
    // Forcing HTCAPTION turns the client press into WM_NCLBUTTONDOWN. Its lParam holds screen
    // coordinates: the window is at 200, so the point is (200 + 50, 200 + 50).
    EXPECT_EQ(log.back(), (Msg{w, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(250, 250)}));
    auto drag = headless::last_drag();
    ASSERT_TRUE(drag);
    EXPECT_FALSE(drag->resize);
    EXPECT_EQ(drag->x, 250);
    record(w, kMouse); // default hit testing: the thick frame's left edge
    // The pause keeps the next press from pairing with the caption press as a double click. The
    // release first ends the earlier press.
    headless::advance_clock(1000);
    headless::mouse_button(w, MouseButton::left, false, 1, 100);
    // Client x 1 lies on the thick frame's left edge under default hit testing, so a resize from
    // the left edge begins.
    headless::mouse_button(w, MouseButton::left, true, 1, 100);
    pump();
    drag = headless::last_drag();
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->resize);
    EXPECT_EQ(drag->edge, tv::drv::Edge::left);
}

// The wheel goes to the focus window, not to the window under the pointer. Its lParam is in screen
// coordinates: top's left edge 10 plus 70 gives 80.
TEST_F(InputTest, WheelGoesToTheFocusWindowWithScreenCoordinates) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {10, 10, 110, 110});
    HWND grid = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top, 1);
    SetFocus(grid);
    pump();
    record(grid, {WM_MOUSEWHEEL});
    headless::wheel(top, -WHEEL_DELTA, 70, 70);
    pump();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log[0].wp), -120);
    EXPECT_EQ(GET_X_LPARAM(log[0].lp), 80);
}

TEST_F(InputTest, FocusMovesWithKillBeforeSetAndKeysFollowIt) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND a = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top, 1);
    HWND b = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {0, 20, 10, 30}, top, 2);
    std::vector<UINT> keys{WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN, WM_KEYUP, WM_CHAR};
    SetFocus(a);
    pump();
    record(a, keys);
    record(b, keys);
    // SetFocus returns the previous focus. The kill message to a names b in wParam, and it comes
    // before the set message to b, which names a.
    EXPECT_EQ(SetFocus(b), a);
    std::vector<Msg> want{{a, WM_KILLFOCUS, WPARAM(b), 0}, {b, WM_SETFOCUS, WPARAM(a), 0}};
    EXPECT_EQ(log, want);
    log.clear();
    // Keys and text are addressed to top but are delivered to the focus window b.
    headless::key(top, VK_CONTROL, true, tv::drv::kModControl);
    headless::type_text(top, L"中a");
    MSG m;
    // Only the first queued message, the Ctrl press, is retrieved here. This shows that
    // GetKeyState changes when a message is retrieved, not when input is queued.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&m);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "the key state follows retrieved messages";
    pump();
    std::vector<Msg> typed{
        {b, WM_KEYDOWN, VK_CONTROL, 1}, {b, WM_CHAR, L'中', 1}, {b, WM_CHAR, L'a', 1}};
    EXPECT_EQ(log, typed);
    // GetAsyncKeyState reports the key as still held; no key-up was sent.
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST_F(InputTest, LeaveAndHoverTracking) {
    HWND a = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    HWND b = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {100, 0, 150, 50});
    pump();
    record(a, {WM_MOUSEHOVER, WM_MOUSELEAVE});
    headless::mouse_move(a, 10, 10);
    pump();
    // The 100 ms hover time means hover fires at the 100th millisecond, not at the 99th.
    TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, a, 100};
    EXPECT_TRUE(TrackMouseEvent(&tme));
    headless::advance_clock(99);
    pump();
    EXPECT_TRUE(log.empty());
    headless::advance_clock(1);
    pump();
    EXPECT_EQ(kinds(), (std::vector<UINT>{WM_MOUSEHOVER}));
    // Hover reports the last pointer position in a's client coordinates, (10, 10).
    EXPECT_EQ(log[0].lp, MAKELPARAM(10, 10));
    headless::mouse_move(b, 5, 5);
    pump();
    EXPECT_EQ(kinds(), (std::vector<UINT>{WM_MOUSEHOVER, WM_MOUSELEAVE}));
    headless::mouse_move(a, 5, 5);
    headless::mouse_move(b, 5, 5);
    pump();
    // After the leave, tracking is over, so moving back into a and out again adds nothing.
    EXPECT_EQ(log.size(), 2u) << "tracking ends with the leave";
}

TEST_F(InputTest, SetCursorCarriesTheHitCodeAndReachesTheDisplay) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    pump();
    std::vector<LPARAM> hits;
    set_handler(w, [&](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        if (msg == WM_NCHITTEST)
            return HTCLIENT;
        if (msg == WM_SETCURSOR) {
            hits.push_back(lp);
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return kDefault;
    });
    headless::mouse_move(w, 3, 3);
    pump();
    ASSERT_EQ(hits.size(), 1u);
    // For WM_SETCURSOR, lParam packs the hit code in the low word and the triggering mouse message
    // in the high word.
    EXPECT_EQ(hits[0], MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(headless::cursor(), tv::drv::Cursor::hand);
    POINT p;
    GetCursorPos(&p);
    // GetCursorPos reports screen coordinates. The window sits at the origin, so client x 3 is
    // screen x 3.
    EXPECT_EQ(p.x, 3);
}

// A combination held by another program cannot be registered. Our own registration also blocks a
// second id for the same keys. WM_HOTKEY carries the id in wParam, with the modifiers in the low
// word of lParam and the key in the high word.
TEST_F(InputTest, HotKeysRegisterThroughTheDriver) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    headless::take_hotkey_elsewhere(MOD_ALT, 'Q');
    EXPECT_FALSE(RegisterHotKey(w, 1, MOD_ALT, 'Q')) << "another program has it";
    EXPECT_TRUE(RegisterHotKey(w, 1000, MOD_CONTROL, 'U'));
    EXPECT_FALSE(RegisterHotKey(w, 1001, MOD_CONTROL, 'U')) << "taken by ourselves";
    record(w, {WM_HOTKEY});
    headless::press_hotkey(MOD_CONTROL, 'U');
    pump();
    EXPECT_EQ(log, (std::vector<Msg>{{w, WM_HOTKEY, 1000, MAKELPARAM(MOD_CONTROL, 'U')}}));
    EXPECT_TRUE(UnregisterHotKey(w, 1000));
}

} // namespace
