// The settings window and the colour picker on the headless driver.
#include "ColorPickerWnd.h"
#include "SystemSettingDlg.h"
#include "resource.h"
#include "temp_dir.h"
#include "test_env.h"

#include "Hostkeep.h"
#include "base/profile.h"
#include "folders.h"
#include "palette.h"

#include <cstdlib>
#include <filesystem>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Data and both config variables point into a temporary home, so Settings.ini and any autostart
// entry are written there.
class Settings : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (home + "/etc").c_str(), 1);
    }
    void TearDown() override { WinTest::TearDown(); }
    // Reads a key from the [General] section of Settings.ini. "-" comes back when the key is
    // absent, and no stored flag or index equals it.
    CString setting(const wchar_t* key) {
        wchar_t value[32] = {};
        GetPrivateProfileStringW(L"General", key, L"-", value, 32,
                                 GetUserDataFolder() + L"Data\\Settings.ini");
        return value;
    }
};

TEST(ColorPicker, CellsAndTheLinesBetweenThem) {
    // (26, 34) lies in cell 13, whose rectangle is (24, 33, 41, 51). That rectangle's left column
    // x 24 and top row y 33 are lines, so (24, 30) and (25, 33) give -1. Cell 0 is hit at (8, 16)
    // and cell 83 at (210, 140). Points such as (211, 20), (20, 141) and (0, 0) hit no cell.
    const std::pair<CPoint, int> cases[] = {
        {{24, 30}, -1}, {{25, 33}, -1}, {{26, 34}, 13},  {{8, 16}, 0},    {{210, 140}, 83},
        {{7, 20}, -1},  {{20, 15}, -1}, {{211, 20}, -1}, {{20, 141}, -1}, {{0, 0}, -1},
    };
    for (const auto& [point, cell] : cases)
        EXPECT_EQ(CColorPickerWnd::CellAt(point), cell) << point.x << "," << point.y;
    EXPECT_EQ(CColorPickerWnd::CellRect(13), CRect(24, 33, 41, 51));
}

// Records each index the picker reports, in order.
struct RecordingHost : CColorChangeHost {
    std::vector<int> changes;
    void OnColorChanged(int index) override { changes.push_back(index); }
};

TEST_F(Settings, APickedColourIsTheClientsAtOnce) {
    RecordingHost host;
    CColorPickerWnd picker(&host);
    ASSERT_TRUE(picker.Create(IDD_COLOR_PICKER, nullptr));
    CRect r;
    picker.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(219, 156));
    picker.ShowWindow(SW_SHOW);
    pump();
    // The picture shows the palette in its cells.
    for (const int i : {0, 13, 47, 83}) {
        const CRect cell = CColorPickerWnd::CellRect(i);
        const std::uint32_t p =
            headless::presented_pixel(picker, cell.CenterPoint().x, cell.CenterPoint().y);
        EXPECT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), hostkeep::palette[i]) << i;
    }

    picker.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(26, 34));
    EXPECT_EQ(picker.GetHoverIndex(), 13);
    // Hovering over a line keeps the last hovered cell, while leaving the grid at (2, 2) clears it
    // to -1.
    picker.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 34)); // a line: nothing changes
    EXPECT_EQ(picker.GetHoverIndex(), 13);
    picker.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(picker.GetHoverIndex(), -1);

    // A click on cell 13 reports it once, sets the main colour and stores "13". The second click
    // lands in the same cell and reports nothing.
    picker.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(26, 34));
    picker.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(27, 35)); // the chosen cell again: nothing
    EXPECT_EQ(host.changes, std::vector<int>{13});
    EXPECT_EQ(picker.GetChosenIndex(), 13);
    EXPECT_EQ(CHostkeep::Instance()->m_crMainColor, hostkeep::palette[13]);
    EXPECT_EQ(setting(L"color"), L"13");
    EXPECT_TRUE(picker.IsWindowVisible()) << "it stays open";

    // A press outside closes it.
    picker.SetCapture();
    // The picker holds the mouse capture, so a press at (-30, -30), outside its window, reaches it
    // and hides it.
    picker.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-30, -30));
    EXPECT_FALSE(picker.IsWindowVisible());
    picker.DestroyWindow();
}

// Runs its modal loop from a posted message, as a user would answer.
class CAnsweredSettingDlg : public CSystemSettingDlg {
public:
    using CSystemSettingDlg::CSystemSettingDlg;
    // Runs inside the modal loop and must end the dialog by posting IDOK or IDCANCEL, or DoModal
    // never returns.
    std::function<void(CAnsweredSettingDlg&)> answer;
    BOOL OnInitDialog() override {
        CSystemSettingDlg::OnInitDialog();
        // Posting rather than calling lets the dialog finish initialising and enter its modal loop
        // before answer runs.
        PostMessage(WM_APP + 1);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP + 1) {
            answer(*this);
            return 0;
        }
        return CSystemSettingDlg::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Settings, OkStoresAndAppliesTheChecksCancelChangesNothing) {
    CHostkeep* keep = CHostkeep::Instance();
    // The starting flags are autorun off, topmost off, upgrade on and minimized on. The dialog's
    // checks 0 to 3 should show them in that order.
    keep->m_bAutoRun = FALSE;
    keep->m_bTopmost = FALSE;
    keep->m_bUpgrade = TRUE;
    keep->m_bMinimized = TRUE;
    HWND owner = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    CWnd ownerWnd;
    // The test's HWND is attached so it can own the dialog. It is detached at the end so the CWnd
    // lets go of it before going out of scope.
    ownerWnd.Attach(owner);

    CAnsweredSettingDlg cancelled(&ownerWnd);
    cancelled.answer = [](CAnsweredSettingDlg& d) {
        // Unchecking a box and then cancelling must neither change the flag nor write the key.
        d.m_pageBasic.m_checks[CBasicSettingDlg::kMinimized].SetCheck(0);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(keep->m_bMinimized);
    EXPECT_EQ(setting(L"minimized"), L"-") << "nothing written";

    std::vector<int> shown_first;
    CAnsweredSettingDlg dlg(&ownerWnd);
    dlg.answer = [&](CAnsweredSettingDlg& d) {
        const auto& checks = d.m_pageBasic.m_checks;
        shown_first = {checks[0].GetCheck(),
                       checks[1].GetCheck(),
                       checks[2].GetCheck(),
                       checks[3].GetCheck(),
                       d.m_pageBasic.IsWindowVisible(),
                       d.m_pageAbout.IsWindowVisible()};
        // The second tab, clicked.
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 26 + 13));
        d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 26 + 13));
        shown_first.push_back(d.m_pageAbout.IsWindowVisible());
        d.m_pageBasic.m_checks[CBasicSettingDlg::kTopmost].SetCheck(1);
        d.m_pageBasic.m_checks[CBasicSettingDlg::kUpgrade].SetCheck(0);
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The first four values are the flags, 0, 0, 1 and 1. Then come 1 and 0: the basic page shown
    // and the about page hidden. The last 1 is the about page after the tab click.
    EXPECT_EQ(shown_first, (std::vector<int>{0, 0, 1, 1, 1, 0, 1}))
        << "the flags, the basic page first, then the about page";
    EXPECT_TRUE(keep->m_bTopmost);
    EXPECT_FALSE(keep->m_bUpgrade);
    // On OK each flag is written whether it changed or not, so autorun is stored as "0" and
    // minimized as "1".
    EXPECT_EQ(setting(L"autorun"), L"0");
    EXPECT_EQ(setting(L"topmost"), L"1");
    EXPECT_EQ(setting(L"upgrade"), L"0");
    EXPECT_EQ(setting(L"minimized"), L"1");
    // The topmost flag is applied to the owner window at once, not only stored.
    EXPECT_TRUE(GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) << "applied at once";
    EXPECT_FALSE(std::filesystem::exists(home + "/config/autostart"))
        << "autorun unchanged: no start-up entry made";
    ownerWnd.Detach();
}

} // namespace
