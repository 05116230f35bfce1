// Window life, tree, geometry, styles and show states.
#include "gfx/gdi.h"
#include "test_env.h"

#include <thread>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

class WindowTest : public WinTest {};

// One log shared by the handlers of several windows, so the test sees the order messages cross
// between windows.
std::vector<std::pair<HWND, UINT>> g_log;

// keep is a copy in the lambda, because the initializer_list's storage ends when this call
// returns.
void log_messages(HWND h, std::initializer_list<UINT> which) {
    std::vector<UINT> keep(which);
    set_handler(h, [keep](HWND self, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (std::find(keep.begin(), keep.end(), msg) != keep.end())
            g_log.emplace_back(self, msg);
        return kDefault;
    });
}

TEST_F(WindowTest, DestroyTellsTheParentFirstAndFreesChildrenFirst) {
    HWND parent = make_window(L"TestWnd", WS_POPUP, {0, 0, 100, 100});
    HWND child = make_window(L"TestWnd", WS_CHILD, {0, 0, 10, 10}, parent, 5);
    log_messages(parent, {WM_DESTROY, WM_NCDESTROY});
    log_messages(child, {WM_DESTROY, WM_NCDESTROY});
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // The parent is told first, then the child; the child is freed before the parent.
    std::vector<std::pair<HWND, UINT>> want{
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(g_log, want);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, CreationMessagesAndAFailingCreate) {
    static std::vector<UINT> seen; // outlives the window, which TearDown destroys
    seen.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    static std::vector<UINT>* log = nullptr;
    log = &seen;
    // A lambda without captures converts to WNDPROC, so it reaches the log through a static
    // pointer. A non-null lpCreateParams makes WM_CREATE return -1, which refuses the window.
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        log->push_back(msg);
        if (msg == WM_CREATE)
            return reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams ? -1 : 0;
        return DefWindowProcW(h, msg, wp, lp);
    };
    wc.lpszClassName = L"Logged";
    UnregisterClassW(L"Logged", nullptr);
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, L"Logged", L"t", WS_POPUP, 1, 2, 30, 40, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(w);
    std::vector<UINT> want{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(seen, want);
    seen.clear();
    int refuse = 1;
    // &refuse arrives as lpCreateParams, so WM_CREATE returns -1 and creation returns null.
    EXPECT_EQ(CreateWindowExW(0, L"Logged", L"t", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                              &refuse),
              nullptr);
    EXPECT_EQ(seen.back(), UINT(WM_NCDESTROY)) << "a refused window is destroyed again";
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"TestWnd", L"", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr)
        << "a child needs a parent";
}

TEST_F(WindowTest, CaptionedWindowGeometryAndPointMapping) {
    HWND top =
        make_window(L"TestWnd", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, {100, 50, 400, 350});
    HWND child = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {10, 20, 60, 70}, top, 7);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr, (RECT{100, 50, 400, 350}));
    // The window is 300 by 300. The client is 300 - 2*3 = 294 wide and 300 - 2*3 - 23 = 271 high.
    EXPECT_EQ(cr, (RECT{0, 0, 300 - 6, 300 - 6 - 23})) << "3-pixel frame and a 23-pixel caption";
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Top's client origin is at screen (103, 76); adding the child's (10, 20) gives (113, 96).
    EXPECT_EQ(p.x, 100 + 3 + 10);
    EXPECT_EQ(p.y, 50 + 3 + 23 + 20);
    POINT q{5, 5};
    MapWindowPoints(child, top, &q, 1);
    // (5, 5) in the child plus the child's offset (10, 20) in top's client gives (15, 25).
    EXPECT_EQ(q.x, 15);
    EXPECT_EQ(q.y, 25);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    EXPECT_TRUE(IsChild(top, child));
    // Screen point (118, 101) is top's client point (15, 25), inside the child's 10..60 by 20..70.
    POINT inside{100 + 3 + 15, 50 + 26 + 25};
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);
    ShowWindow(top, SW_SHOW);
    EXPECT_EQ(WindowFromPoint(inside), child);
}

TEST_F(WindowTest, PositionChangingHandlerCanKeepAWindowHidden) {
    // The client's start-up in the tray clears SWP_SHOWWINDOW this way.
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 50, 50});
    bool silent = true;
    set_handler(w, [&](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        if (msg == WM_WINDOWPOSCHANGING && silent)
            reinterpret_cast<WINDOWPOS*>(lp)->flags &= ~UINT(SWP_SHOWWINDOW);
        return kDefault;
    });
    ShowWindow(w, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(headless::window_state(w).visible);
    silent = false;
    ShowWindow(w, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(headless::window_state(w).visible);
}

TEST_F(WindowTest, SetWindowPosMovesSizesAndStacks) {
    HWND a = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    HWND b = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    std::vector<std::pair<UINT, LPARAM>> seen;
    set_handler(a, [&](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        if (msg == WM_MOVE || msg == WM_SIZE)
            seen.emplace_back(msg, lp);
        return kDefault;
    });
    EXPECT_EQ(GetTopWindow(nullptr), b);
    // HWND_TOPMOST sets WS_EX_TOPMOST and the driver's keep_above. SWP_NOSIZE keeps 50 by 50 while
    // the window moves to (10, 20).
    SetWindowPos(a, HWND_TOPMOST, 10, 20, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(headless::window_state(a).keep_above);
    EXPECT_EQ(headless::window_state(a).rect.left, 10);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // b is raised to HWND_TOP, yet it still stays below the topmost a.
    EXPECT_EQ(GetTopWindow(nullptr), a) << "a topmost window stays above";
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(headless::window_state(a).keep_above);
    seen.clear();
    // a has no frame, so the WM_MOVE and WM_SIZE values equal the given 5, 6 and 70, 80; the two
    // messages come in that order.
    MoveWindow(a, 5, 6, 70, 80, TRUE);
    std::vector<std::pair<UINT, LPARAM>> want{{WM_MOVE, MAKELPARAM(5, 6)},
                                              {WM_SIZE, MAKELPARAM(70, 80)}};
    EXPECT_EQ(seen, want);
}

TEST_F(WindowTest, ShowStatesReachTheDisplay) {
    HWND w = make_window(L"TestWnd", WS_OVERLAPPEDWINDOW, {10, 10, 210, 160});
    // For each show command, the expected visible, minimised and maximised flags, checked both
    // through the API and in the driver's state.
    struct Step {
        int cmd;
        bool visible, iconic, zoomed;
    } steps[] = {
        {SW_SHOW, true, false, false},       {SW_MINIMIZE, true, true, false},
        {SW_RESTORE, true, false, false},    {SW_MAXIMIZE, true, false, true},
        {SW_RESTORE, true, false, false},    {SW_HIDE, false, false, false},
        {SW_SHOWNORMAL, true, false, false},
    };
    for (const Step& s : steps) {
        ShowWindow(w, s.cmd);
        EXPECT_EQ(bool(IsWindowVisible(w)), s.visible) << s.cmd;
        EXPECT_EQ(bool(IsIconic(w)), s.iconic) << s.cmd;
        EXPECT_EQ(bool(IsZoomed(w)), s.zoomed) << s.cmd;
        auto st = headless::window_state(w);
        EXPECT_EQ(st.visible, s.visible) << s.cmd;
        EXPECT_EQ(st.iconic, s.iconic) << s.cmd;
        EXPECT_EQ(st.maximized, s.zoomed) << s.cmd;
    }
    RECT r;
    GetWindowRect(w, &r);
    // After maximising and restoring, the window is back at its normal rectangle.
    EXPECT_EQ(r, (RECT{10, 10, 210, 160})) << "restore brings back the normal place";
    set_handler(w, [](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        if (msg == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lp)->ptMaxSize = POINT{800, 600};
        return kDefault;
    });
    ShowWindow(w, SW_MAXIMIZE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{0, 0, 800, 600})) << "the window limited its maximised size";
}

TEST_F(WindowTest, TextLongsAndSubclassing) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    EXPECT_TRUE(SetWindowTextW(w, L"应用宝库"));
    wchar_t buf[3];
    // buf holds 2 characters plus the terminator, so the 4-character title is cut to 2 and the
    // call returns 2.
    EXPECT_EQ(GetWindowTextW(w, buf, 3), 2) << "truncated to the buffer";
    EXPECT_STREQ(buf, L"应用");
    EXPECT_EQ(GetWindowTextLengthW(w), 4);
    EXPECT_EQ(headless::window_state(w).title, L"应用宝库");
    SetWindowLongPtrW(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
    // old is static so the capture-less replacement procedure can reach it; unary + turns the
    // lambda into a function pointer. Every message except WM_USER + 1 goes on to the previous
    // procedure.
    static WNDPROC old = nullptr;
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        w, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            return m == WM_USER + 1 ? 77 : CallWindowProcW(old, h, m, wp, lp);
        })));
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(GetWindowTextLengthW(w), 4) << "the old procedure still answers the rest";
    // Setting WS_DISABLED through the style long alone is enough for the window to read back as
    // disabled.
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(w));
}

TEST_F(WindowTest, SystemCloseDestroysAndRegionShapesTheWindow) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    // SetWindowRgn returns 1, and the driver then holds a non-empty shape for the window.
    EXPECT_EQ(SetWindowRgn(w, CreateRoundRectRgn(0, 0, 41, 41, 10, 10), TRUE), 1);
    EXPECT_FALSE(headless::window_state(w).shape.empty());
    POINT corner{0, 0}, middle{20, 20};
    EXPECT_EQ(WindowFromPoint(middle), w);
    // Point (0, 0) lies outside the rounded region, so hit testing skips w there even though it is
    // inside the rectangle.
    EXPECT_NE(WindowFromPoint(corner), w) << "the rounded corner is outside the shape";
    // The handler leaves WM_SYSCOMMAND to DefWindowProcW, and SC_CLOSE ends with the window
    // destroyed.
    SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, MetricsAndWorkArea) {
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The headless screen is 1920 by 1080, and its work area is 40 pixels shorter in height.
    EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

} // namespace
