// CWnd and CWinApp over the window layer, on the headless driver.
#include "drivers/headless/headless.h"
#include "framework/winapp.h"
#include "win/driver_select.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace {

// Window handles are files in the runtime folder: keep them out of the user's.
struct RuntimeFolder {
    std::string path;
    // Runs once before any test, making a unique folder and pointing XDG_RUNTIME_DIR at it; the
    // destructor removes the folder with its contents.
    RuntimeFolder() {
        char tmpl[] = "/tmp/tv-wnd-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so tmpl must be a writable array.
        path = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        // The error_code overload keeps remove_all from throwing during static destruction.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
} g_runtime;

// Handlers append here in the order they run; each WndTest clears it in SetUp.
std::vector<std::string> g_log;

class CBaseWnd : public CWnd {
public:
    // Counts timer calls; the entry sits in CBaseWnd's map, so derived windows reach it without an
    // ON_WM_TIMER of their own.
    int timers = 0;

protected:
    void OnTimer(UINT_PTR id) {
        ++timers;
        g_log.push_back("base timer " + std::to_string(id));
    }
    LRESULT OnNcHitTest(CPoint point) {
        LRESULT hit = CWnd::OnNcHitTest(point); // default processing through Default()
        // Hit testing gets screen coordinates; converting them to client ones lets the top 10
        // client rows act as a caption.
        ScreenToClient(&point);
        return hit == HTCLIENT && point.y < 10 ? HTCAPTION : hit; // a drag band at the top
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_TIMER()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd {
public:
    CPoint last_click;
    UINT last_flags = 0;
    bool painted = false;
    bool deleted_on_destroy = false;

protected:
    int OnCreate(LPCREATESTRUCT cs) {
        // cs->cx is the width passed to CreateEx, logged to show that WM_CREATE reaches the C++
        // object.
        g_log.push_back("create " + std::to_string(cs->cx));
        return CBaseWnd::OnCreate(cs);
    }
    void OnLButtonDown(UINT flags, CPoint point) {
        last_flags = flags;
        last_click = point;
    }
    void OnPaint() {
        // The CPaintDC validates the window, so WM_PAINT does not keep coming back in the pump
        // loop.
        CPaintDC dc(this);
        painted = true;
    }
    LRESULT OnShowMain(WPARAM wp, LPARAM lp) {
        // Both parameters are summed so the log shows each one arrived: 2 + 3 logs 5.
        g_log.push_back("show main " + std::to_string(wp + lp));
        return 0;
    }
    void OnMenuExit() { g_log.push_back("exit"); }
    void OnRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_MESSAGE(WM_USER + 1777, &CTestWnd::OnShowMain)
ON_COMMAND(32773, &CTestWnd::OnMenuExit)
ON_COMMAND_RANGE(100, 110, &CTestWnd::OnRange)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test switches to the headless driver and starts with an empty log.
        ASSERT_TRUE(tv::win::use_driver(tv::headless::driver()));
        g_log.clear();
    }
    static void pump() {
        MSG m;
        // Dispatches everything already queued and returns as soon as the queue is empty, without
        // waiting.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
};

TEST_F(WndTest, MessageMapsDispatchTypedHandlersAndFallBackToBases) {
    CTestWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                           nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 200"})) << "attached before WM_CREATE";
    pump();
    EXPECT_TRUE(w.painted);

    w.SendMessage(WM_USER + 1777, 2, 3);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(32773, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(105, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(32773, 1), 0); // another notification code: no entry
    w.SetTimer(1000, 100);
    // Advancing the headless clock by the timer's 100 ms queues WM_TIMER for the pump.
    tv::headless::advance_clock(100);
    pump();
    // The 1777 handler, both command handlers and the base class timer run in order, and the
    // command with code 1 adds nothing.
    std::vector<std::string> want{"create 200", "show main 5", "exit", "range 105",
                                  "base timer 1000"};
    EXPECT_EQ(g_log, want);

    tv::headless::mouse_button(w.m_hWnd, tv::drv::MouseButton::left, true, 30, 40,
                               tv::drv::kModShift);
    pump();
    EXPECT_EQ(w.last_click, CPoint(30, 40));
    EXPECT_EQ(w.last_flags, UINT(MK_LBUTTON | MK_SHIFT));
    // The window sits at (100,100), so screen y 105 is client y 5, inside the 10-row band; y 200
    // is client y 100, and (5,5) lies outside the window.
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(150, 105)), HTCAPTION);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(150, 200)), HTCLIENT);
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTNOWHERE);
    // The text given to CreateEx is answered by default processing, and it is 4 characters long.
    EXPECT_EQ(w.GetWindowTextLength(), 4) << "unmapped messages reach DefWindowProc";
}

TEST_F(WndTest, DestroyDetachesAndLetsTheObjectDeleteItself) {
    struct CSelfDeleting : CWnd {
        bool* gone;
        explicit CSelfDeleting(bool* g) : gone(g) {}
        // PostNcDestroy is the last call made for the window, so deleting the object there is
        // allowed; the test then uses only the saved handle.
        void PostNcDestroy() override {
            *gone = true;
            delete this;
        }
    };
    bool gone = false;
    auto* w = new CSelfDeleting(&gone);
    ASSERT_TRUE(w->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    ::DestroyWindow(h);
    EXPECT_TRUE(gone);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, SubclassingRoutesThroughTheMapThenTheOldProcedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Answers WM_USER + 1 with 11 and WM_USER + 1777 with 99, so each result shows which procedure
    // ran.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_USER + 1 ? 11 : m == WM_USER + 1777 ? 99 : DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = L"Plain";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, L"Plain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    CTestWnd w;
    ASSERT_TRUE(w.SubclassWindow(h));
    EXPECT_EQ(::SendMessageW(h, WM_USER + 1777, 1, 1), 0) << "the map's handler answers first";
    EXPECT_EQ(::SendMessageW(h, WM_USER + 1, 0, 0), 11) << "the old procedure gets the rest";
    // UnsubclassWindow returns the handle and puts the old procedure back, so the 1777 message now
    // gets 99.
    EXPECT_EQ(w.UnsubclassWindow(), h);
    EXPECT_EQ(::SendMessageW(h, WM_USER + 1777, 1, 1), 99);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), temp) << "one temporary per handle";
    CWnd::DeleteTempMap();
    EXPECT_TRUE(::IsWindow(h)) << "a temporary never destroys its window";
    ::DestroyWindow(h);
}

class CParent : public CWnd {
public:
    CWnd child;

protected:
    int OnCreate(LPCREATESTRUCT) {
        // Creating the child inside the parent's OnCreate checks that the child's messages go to
        // child, not to the parent object still being created; returning -1 would abort the
        // parent.
        return child.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 5, 5), this, 42) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WndTest, ChildrenCreatedDuringCreateAreNotTakenByTheParentObject) {
    CParent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(p.child.m_hWnd);
    EXPECT_NE(p.child.m_hWnd, p.m_hWnd);
    // GetDlgItem finds id 42 and returns the child's permanent object, not a temporary.
    EXPECT_EQ(p.GetDlgItem(42), &p.child);
    EXPECT_EQ(p.child.GetParent(), &p);
    p.DestroyWindow();
    EXPECT_EQ(p.child.m_hWnd, nullptr) << "children detach as they are destroyed";
}

class CControlHost : public CWnd {
public:
    std::vector<std::string> seen;

protected:
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
        // Logs what the cracker passed: code and position from wParam, and a null bar when lParam
        // is 0.
        seen.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos) +
                       (bar ? " bar" : " own"));
    }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind) {
        seen.push_back("ctlcolor " + std::to_string(kind));
        // A made-up brush value is returned so the test can see it come back as the message
        // result.
        return reinterpret_cast<HBRUSH>(std::uintptr_t(0x1234));
    }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
        seen.push_back("draw " + std::to_string(id + int(dis->itemState)));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlHost, CWnd)
ON_WM_VSCROLL()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST_F(WndTest, ControlNotificationsAreCracked) {
    CControlHost w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // SB_THUMBTRACK is 5, with position 40; lParam 0 means the window's own scroll bar.
    w.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
    // WM_CTLCOLORSTATIC cracks to the kind CTLCOLOR_STATIC, which is 6.
    EXPECT_EQ(w.SendMessage(WM_CTLCOLORSTATIC, 0, 0), 0x1234);
    DRAWITEMSTRUCT dis{};
    dis.itemState = ODS_SELECTED;
    // ODS_SELECTED is 1, so id 7 logs 8, and a handled WM_DRAWITEM answers TRUE.
    EXPECT_EQ(w.SendMessage(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&dis)), TRUE);
    std::vector<std::string> want{"vscroll 5 40 own", "ctlcolor 6", "draw 8"};
    EXPECT_EQ(w.seen, want);
}

class CModalWnd : public CWnd {
public:
    std::vector<UINT> pre;
    BOOL PreTranslateMessage(MSG* m) override {
        pre.push_back(m->message);
        // WM_USER + 5 ends the loop with 7 and is marked handled, so it is not dispatched.
        if (m->message == WM_USER + 5) {
            EndModalLoop(7);
            return TRUE;
        }
        return FALSE;
    }
};

TEST_F(WndTest, ModalLoopRunsUntilEndedAndOffersMessagesToPreTranslate) {
    CModalWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    w.PostMessage(WM_USER + 4);
    w.PostMessage(WM_USER + 5);
    EXPECT_EQ(w.RunModalLoop(), 7);
    // Only posted messages are offered, in the order they were posted.
    EXPECT_EQ(w.pre, (std::vector<UINT>{WM_USER + 4, WM_USER + 5}));
}

// Sees each message posted to it before dispatch.
class CHookWnd : public CWnd {
public:
    std::function<void(UINT)> on;
    BOOL PreTranslateMessage(MSG* m) override {
        // Messages below WM_USER are skipped, so system traffic does not call the hook.
        if (m->message >= WM_USER && on)
            on(m->message);
        return FALSE;
    }
};

std::size_t temporaries() {
    // Totals the temporary wrappers for windows, DCs and GDI objects.
    return CWnd::TempMapSize() + CDC::TempMapSize() + CGdiObject::TempMapSize();
}

TEST_F(WndTest, OnlyTheOutermostLoopFreesTemporaryWrappersWhenIdle) {
    AfxDeleteTempMaps(); // what earlier tests on this thread left
    CHookWnd outer, inner, other;
    for (CHookWnd* w : {&outer, &inner, &other})
        ASSERT_TRUE(w->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    std::atomic<int> stage = 0;
    // Posts `msg` a while after `stage` reaches `after`, so the loop has gone
    // idle and waits by then.
    std::thread poster([&] {
        // First waits for the inner loop to start, then for control to return to the outer loop;
        // the 30 ms sleep lets each loop go idle before its message arrives.
        for (auto [after, to, msg] :
             {std::tuple{1, inner.m_hWnd, WM_USER + 2}, std::tuple{2, outer.m_hWnd, WM_USER + 3}}) {
            while (stage < after)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ::PostMessageW(to, msg, 0, 0);
        }
    });
    std::size_t held_in_inner = 0, after_outer_idle = 99;
    outer.on = [&](UINT msg) {
        if (msg == WM_USER + 1) {
            // Makes one temporary of each kind, a window, a DC and a brush, three in all, then
            // runs a nested loop while the handler could still be using them.
            HDC dc = ::GetDC(other.m_hWnd);
            CWnd::FromHandle(::GetDesktopWindow());
            CDC::FromHandle(dc);
            CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            ::ReleaseDC(other.m_hWnd, dc);
            inner.PostMessage(WM_USER + 1);
            stage = 1;
            inner.RunModalLoop(); // goes idle before WM_USER + 2 comes
            stage = 2;
        } else if (msg == WM_USER + 3) {
            // By WM_USER + 3 the outer loop has been idle, so its idle step has freed every
            // temporary.
            after_outer_idle = temporaries();
            outer.EndModalLoop(0);
        }
    };
    inner.on = [&](UINT msg) {
        if (msg == WM_USER + 2) {
            held_in_inner = temporaries();
            inner.EndModalLoop(0);
        }
    };
    outer.PostMessage(WM_USER + 1);
    outer.RunModalLoop();
    poster.join();
    EXPECT_EQ(held_in_inner, 3u) << "an inner loop keeps what the outer handler may hold";
    EXPECT_EQ(after_outer_idle, 0u);
}

class CTestApp : public CWinApp {
public:
    BOOL InitInstance() override {
        // The test checks that the key is stored as given.
        SetRegistryKey(L"应用程序向导生成的本地应用程序");
        return TRUE;
    }
    // Run returns what ExitInstance returns, so the 100 added here shows up in the 105 below.
    int ExitInstance() override { return CWinApp::ExitInstance() + 100; }
};

TEST_F(WndTest, TheApplicationRunsItsLoopUntilQuit) {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    app.InitInstance();
    EXPECT_STREQ(app.m_pszRegistryKey, L"应用程序向导生成的本地应用程序");
    ::PostQuitMessage(5);
    EXPECT_EQ(app.Run(), 105);
}

class CEntryApp : public CWinApp {
public:
    bool init_ok = true;
    CWnd main;
    HWND created = nullptr;
    BOOL InitInstance() override {
        if (!init_ok)
            return FALSE;
        main.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        created = main.m_hWnd;
        m_pMainWnd = &main;
        // The posted WM_CLOSE destroys the main window inside the loop, before the quit message
        // that the test posted.
        main.PostMessage(WM_CLOSE);
        return TRUE;
    }
    // 40 + m_nExitCode marks a finished run loop; 3 marks failed initialisation.
    int ExitInstance() override { return init_ok ? 40 + m_nExitCode : 3; }
};

TEST_F(WndTest, TheProgramEntryRunsTheApplicationObject) {
    char arg0[] = "/opt/tarnvale/Kindlebay";
    char* argv[] = {arg0, nullptr};
    {
        CEntryApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        ::PostQuitMessage(2); // retrieved after the WM_CLOSE that InitInstance posts
        // Quit code 2 becomes m_nExitCode, so the result is 40 + 2.
        EXPECT_EQ(AfxWinMain(1, argv), 42);
        // The executable name is taken from the last component of argv[0].
        EXPECT_STREQ(app.m_pszExeName, L"Kindlebay");
        EXPECT_NE(app.m_lpCmdLine, nullptr);
        EXPECT_FALSE(::IsWindow(app.created)) << "the loop ran and closed the main window";
    }
    {
        CEntryApp app;
        app.init_ok = false;
        EXPECT_EQ(AfxWinMain(1, argv), 3) << "InitInstance FALSE ends with ExitInstance";
    }
    // Each application object unregisters itself when destroyed.
    EXPECT_EQ(AfxGetApp(), nullptr);
    std::string old_driver = std::getenv("TARNVALE_DRIVER") ? std::getenv("TARNVALE_DRIVER") : "";
    ::setenv("TARNVALE_DRIVER", "gtk", 1);
    CEntryApp app;
    testing::internal::CaptureStderr();
    // Asking for gtk in a program without a display driver makes AfxWinMain return 1 and print a
    // hint that names the headless driver.
    EXPECT_EQ(AfxWinMain(1, argv), 1) << "no display driver in this program";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TARNVALE_DRIVER=headless"),
              std::string::npos);
    // The earlier driver setting is restored so later tests see their own environment.
    old_driver.empty() ? ::unsetenv("TARNVALE_DRIVER")
                       : ::setenv("TARNVALE_DRIVER", old_driver.c_str(), 1);
}

TEST(DriverChoice, HeadlessWhenAskedOrWithoutDisplayAndAClearErrorOtherwise) {
    // Each row sets TARNVALE_DRIVER and DISPLAY, with null meaning unset, and says whether
    // headless is chosen; an error message is expected exactly when it is not.
    struct Case {
        const char* driver;
        const char* display;
        bool headless;
        const char* why;
    } cases[] = {
        {"headless", ":0", true, "asked for"},
        {nullptr, nullptr, true, "no display"},
        {nullptr, ":0", false, "a display, and no display driver in the program"},
        {"gtk", ":0", false, "asked for gtk, and no display driver in the program"},
        {"vulkan", nullptr, false, "unknown name"},
    };
    std::string old_driver = std::getenv("TARNVALE_DRIVER") ? std::getenv("TARNVALE_DRIVER") : "";
    for (const Case& c : cases) {
        c.driver ? ::setenv("TARNVALE_DRIVER", c.driver, 1) : ::unsetenv("TARNVALE_DRIVER");
        c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
        std::string error;
        const tv::drv::Driver* d = tv::win::choose_driver(&error);
        EXPECT_EQ(d == tv::headless::driver(), c.headless) << c.why;
        EXPECT_EQ(error.empty(), c.headless) << c.why;
    }
    // A program that links a display driver gets it for a display or when asked.
    static const tv::drv::Driver display_driver;
    // Registering any driver object as the display driver makes choose_driver return it when a
    // display is set, whether gtk is named or not.
    tv::win::register_display_driver(&display_driver);
    for (const char* asked : {static_cast<const char*>(nullptr), "gtk"}) {
        asked ? ::setenv("TARNVALE_DRIVER", asked, 1) : ::unsetenv("TARNVALE_DRIVER");
        ::setenv("DISPLAY", ":0", 1);
        std::string error;
        EXPECT_EQ(tv::win::choose_driver(&error), &display_driver);
    }
    // Unregistered again, so later tests see a program without a display driver.
    tv::win::register_display_driver(nullptr);
    ::unsetenv("DISPLAY");
    old_driver.empty() ? ::unsetenv("TARNVALE_DRIVER")
                       : ::setenv("TARNVALE_DRIVER", old_driver.c_str(), 1);
}

} // namespace
