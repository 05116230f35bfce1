// The client's main window on the headless driver with a real database:
// start-up traces, the launcher registry, the tray, the hot key, closing to
// the tray, and the silent-start switch.
#include "MoorfellApp.h"
#include "MoorfellDlg.h"
#include "messages.h"
#include "resource.h"
#include "temp_dir.h"
#include "test_env.h"

#include "Hostkeep.h"
#include "base/codepage.h"
#include "folders.h"
#include "palette.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tvtest;
namespace headless = tv::headless;
namespace fs = std::filesystem;

namespace {

// The table expects the switch to be case-sensitive, so "/S" is not one. An argument that begins
// with /s counts, so "/settings" does and "/mainpage" does not.
TEST(ClientStart, SilentStartSwitch) {
    const std::pair<const wchar_t*, BOOL> cases[] = {
        {L"\"/opt/tarnvale/Kindlebay\" /s", TRUE},
        {L"/opt/sss/Kindlebay", FALSE}, // the last "/" is the path's own: no switch
        {L"Kindlebay", FALSE},
        {L"Kindlebay /mainpage", FALSE},
        {L"Kindlebay /settings", TRUE},
        {L"Kindlebay /S", FALSE},
    };
    for (const auto& [line, silent] : cases)
        EXPECT_EQ(CMoorfellApp::IsSilentStart(line), silent) << tv::wide_to_utf8(line);
}

class MainWindow : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    std::unique_ptr<CMoorfellApp> app;
    std::unique_ptr<CMoorfellDlg> dlg;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        // No server: the background checks fail quietly.
        ::setenv("TARNVALE_API_SERVER", "http://127.0.0.1:9", 1);
        ::setenv("TARNVALE_PACKAGE_SERVER", "http://127.0.0.1:9", 1);
        // Called only once XDG_DATA_HOME points into the temporary directory, which is where the
        // start-up test later looks for Data.bin.
        GetUserDataFolder();
        // The app object is made before the window and released after it in TearDown.
        app = std::make_unique<CMoorfellApp>();
        app->m_strVersion = L"1.0.0.1";
        AfxEnableControlContainer();
        make_window_of_test();
    }
    // The window starts its background checks, which read from it as they
    // begin (and fail at once: no server); the test lets them pass that point
    // before it may destroy the window.
    void make_window_of_test() {
        dlg = std::make_unique<CMoorfellDlg>();
        ASSERT_TRUE(dlg->Create(IDD_MAIN, nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        dlg->ShowWindow(SW_SHOW);
        // Runs the messages queued by creating and showing the window before any test inspects it.
        pump();
    }
    void TearDown() override {
        // A test may already have destroyed the window, as the silent-start test does before
        // making a new one, so only a live handle is destroyed here.
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        // The window object goes before the app object it was made under.
        dlg.reset();
        app.reset();
        ::unsetenv("TARNVALE_API_SERVER");
        ::unsetenv("TARNVALE_PACKAGE_SERVER");
        WinTest::TearDown();
    }
};

TEST_F(MainWindow, StartUpLeavesItsTraces) {
    // Data.bin holds the main window's handle as decimal text, read with >>. A missing file leaves
    // handle at 0, and the check fails.
    std::ifstream data(home + "/data/tarnvale/Data/Data.bin");
    unsigned long handle = 0;
    data >> handle;
    EXPECT_EQ(handle, static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(dlg->m_hWnd)))
        << "a second copy finds the window";
    const auto tray = headless::tray();
    ASSERT_FALSE(tray.empty());
    EXPECT_EQ(tray.back().owner, dlg->m_hWnd);
    EXPECT_EQ(tray.back().id, CMoorfellDlg::kTrayIconId);
    // The tip names the hot key and ends in CRLF, so it is compared exactly.
    EXPECT_EQ(tray.back().tip, L"Tarnvale(CTRL+U)\r\n");
    EXPECT_TRUE(dlg->m_commentPage.IsWindowVisible()) << "the recommended page first";
    EXPECT_FALSE(dlg->m_favorPage.IsWindowVisible());
    EXPECT_FALSE(dlg->m_progress.IsVisible());
}

TEST_F(MainWindow, LaunchersRegisterNameTheirAppAndHearTheColour) {
    std::vector<std::pair<int, LPARAM>> heard;
    // Each launcher is a bare popup that records its number n with the colour index it is told
    // about. Every other message gets the default handling.
    auto launcher = [&](int n) {
        HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
        set_handler(w, [&heard, n](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == UM_LAUNCHER_WINDOW && wp == LAUNCHER_COLOR_CHANGED)
                heard.emplace_back(n, lp);
            return kDefault;
        });
        return w;
    };
    HWND a = launcher(1), b = launcher(2);
    for (HWND w : {a, b})
        ::SendMessageW(*dlg, UM_LAUNCHER_WINDOW, LAUNCHER_REGISTER, LPARAM(w));
    ::SendMessageW(*dlg, UM_LAUNCHER_APPID, 12, LPARAM(a));
    ::SendMessageW(*dlg, UM_LAUNCHER_APPID, 13, LPARAM(b));
    // UM_LAUNCHER_APPID carries the appid in wParam and the launcher handle in lParam, so 12 now
    // resolves to a.
    EXPECT_EQ(dlg->FindLauncherWindow(12), a);
    dlg->OnColorChanged(7);
    // Both launchers hear index 7 in registration order: a (1) first, then b (2).
    EXPECT_EQ(heard, (std::vector<std::pair<int, LPARAM>>{{1, 7}, {2, 7}})) << "in their order";
    ::SendMessageW(*dlg, UM_LAUNCHER_WINDOW, LAUNCHER_UNREGISTER, LPARAM(a));
    ::SendMessageW(*dlg, UM_LAUNCHER_WINDOW, LAUNCHER_UNREGISTER, LPARAM(a)); // unknown: nothing
    // Once a is unregistered, appid 12 no longer resolves, while b keeps 13.
    EXPECT_EQ(dlg->FindLauncherWindow(12), nullptr) << "opening app 12 starts a new launcher";
    EXPECT_EQ(dlg->FindLauncherWindow(13), b);
}

TEST_F(MainWindow, HotKeyTrayCloseAndProgress) {
    // The same key pressed twice toggles the window: the first press hides it and the second shows
    // it.
    headless::press_hotkey(2 /* control */, 'U');
    pump();
    EXPECT_FALSE(dlg->IsWindowVisible()) << "Ctrl+U hides";
    headless::press_hotkey(2, 'U');
    pump();
    EXPECT_TRUE(dlg->IsWindowVisible()) << "and shows";

    // The flag is set so that WM_CLOSE is expected to hide the window to the tray rather than end
    // it.
    CHostkeep::Instance()->m_bMinimized = TRUE;
    dlg->SendMessage(WM_CLOSE);
    EXPECT_FALSE(dlg->IsWindowVisible()) << "closing hides to the tray";
    const auto tray = headless::tray();
    // Counting the icons owned by the window checks that hiding added no second icon, not merely
    // that one exists.
    EXPECT_EQ(std::count_if(tray.begin(), tray.end(),
                            [&](const auto& t) { return t.owner == dlg->m_hWnd; }),
              1)
        << "the tray icon stays";
    EXPECT_TRUE(headless::tray_event(*dlg, CMoorfellDlg::kTrayIconId, WM_LBUTTONDOWN));
    pump();
    EXPECT_TRUE(dlg->IsWindowVisible()) << "a tray click brings it back";

    ::SendMessageW(*dlg, UM_DOWNLOAD_REPORT, DOWNLOAD_PROGRESS, 42);
    // DOWNLOAD_PROGRESS with lParam 42 makes the bar visible at 42 percent.
    EXPECT_TRUE(dlg->m_progress.IsVisible());
    EXPECT_EQ(dlg->m_progress.GetPercent(), 42u);
}

TEST_F(MainWindow, ASilentStartStaysHiddenUntilAsked) {
    // The window from SetUp is destroyed first; make_window_of_test then replaces dlg, which
    // deletes the old object.
    dlg->DestroyWindow();
    app->m_bSilentStart = TRUE;
    make_window_of_test();
    // make_window_of_test still calls ShowWindow(SW_SHOW), so this checks that a silent start
    // keeps the window hidden even then.
    EXPECT_FALSE(dlg->IsWindowVisible());
    ::SendMessageW(*dlg, UM_SHOW_MAIN, 0, 0);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_FALSE(app->m_bSilentStart) << "asked once, it never comes back";
}

} // namespace
