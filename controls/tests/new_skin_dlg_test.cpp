// CNewSkinDlgEx: theme files, hit testing, title-button messages, the colour
// sample, and the look of the frame with its buttons (golden picture).
#include "Hostkeep.h"
#include "NewSkinDlgEx.h"
#include "palette.h"
#include "test_env.h"

#include "ImageShowWnd.h"
#include "VirtualProgressCtrl.h"
#include "base/folders.h"
#include "win/dialog.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// kDialogId has a sizing frame and a minimize box. kPlainDialogId has a maximize box but no sizing
// frame. kSizingMaxId has both a sizing frame and a maximize box. The hit-test cases depend on
// these style sets.
constexpr int kDialogId = 3001;
constexpr int kPlainDialogId = 3002;
constexpr int kSizingMaxId = 3003;
const DLGTEMPLATEW kTemplates[] = {
    {kDialogId, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, L"应用宝库",
     0, 0, 200, 130, nullptr, 0, nullptr, 0},
    {kPlainDialogId, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
     L"设置", 0, 0, 200, 130, nullptr, 0, nullptr, 0},
    {kSizingMaxId, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, 0,
     L"sizing", 0, 0, 200, 130, nullptr, 0, nullptr, 0},
};
const tv::win::DialogTable g_dialogs{kTemplates, std::size(kTemplates)};

// The folder Skins\ beside the test program (copied there by the build).
std::wstring SkinsFolder() {
    wchar_t exe[512] = {};
    ::GetModuleFileNameW(nullptr, exe, 512);
    std::wstring path = exe;
    return path.substr(0, path.rfind(L'\\') + 1) + L"Skins\\";
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    // Backslashes become slashes and each wide character keeps only its low byte, so only ASCII
    // paths survive.
    for (wchar_t c : w)
        s += c == L'\\' ? '/' : char(c);
    return s;
}

// Writes a theme file beside the shipped ones; returns its name.
std::wstring WriteTheme(const char* name, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before LoadSkin reads it.
    std::ofstream(Narrow(SkinsFolder()) + name) << text;
    return std::wstring(name, name + std::strlen(name));
}

class CTestSkinDlg : public CNewSkinDlgEx {
public:
    CTestSkinDlg(UINT id, const wchar_t* theme) : CNewSkinDlgEx(id, 1), m_nId(id) {
        // Assigned after the base constructor has run, so it replaces whatever theme name the base
        // set.
        m_strThemeFile = theme;
    }
    UINT m_nId;
    std::vector<std::pair<WPARAM, LPARAM>> titleClicks;
    std::vector<UINT> sysCommands;
    int buttonClicks = 0;
    using CNewSkinDlgEx::GetButtonRect;
    void OnButtonClicked(CButtonUtility*) override { ++buttonClicks; }

protected:
    LRESULT OnTitleButton(WPARAM wp, LPARAM lp) {
        titleClicks.emplace_back(wp, lp);
        return 0;
    }
    void OnSysCommand(UINT id, LPARAM lp) {
        // Windows reserves the low four bits of a system command, so commands are recorded and
        // compared after masking with 0xFFF0.
        sysCommands.push_back(id & 0xFFF0);
        // SC_CLOSE is recorded but not passed on, so clicking close leaves the dialog alive for
        // the checks after it.
        if ((id & 0xFFF0) != SC_CLOSE)
            CNewSkinDlgEx::OnSysCommand(id, lp);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestSkinDlg, CNewSkinDlgEx)
ON_MESSAGE(CNewSkinDlgEx::kTitleButtonMessage, &CTestSkinDlg::OnTitleButton)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

class SkinDlg : public testing::Test {
protected:
    void SetUp() override {
        tvtest::UseHeadless();
        // Each test starts from the same main colour because several tests below change it.
        CHostkeep::Instance()->m_crMainColor = hostkeep::palette[29];
    }
    // A shown dialog of 300 x 200 at (100, 100).
    HWND Open(CTestSkinDlg& dlg) {
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_TRUE(dlg.Create(dlg.m_nId, nullptr));
        dlg.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
        dlg.ShowWindow(SW_SHOW);
        tvtest::Pump();
        return dlg.m_hWnd;
    }
    COLORREF Shown(HWND top, int x, int y) {
        std::uint32_t p = tv::headless::presented_pixel(top, x, y);
        // The presented word holds red in bits 16 to 23 and blue in the low byte, while COLORREF
        // keeps red low; 0xDCE6F0 becomes RGB(0xDC, 0xE6, 0xF0).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

TEST_F(SkinDlg, LoadSkinResultAndWhatItKeeps) {
    const std::string frame =
        R"(<Skin><Main Top="frame_top.bmp" Left="frame_left.bmp" Right="frame_right.bmp"
             Bottom="frame_bottom.bmp"/><Border TopHeight="30" BottomHeight="4"/></Skin>)";
    const std::string buttons =
        R"(<SysButton><B Image="sys_close.bmp" Action="0" XCoord="32" YCoord="1"/></SysButton>)";
    // The full theme gives 1. Without Colours or SysButton the result is 0, yet TopHeight 30 is
    // still kept. Without Skin, or with a truncated file, the result is 0 and top stays 0. Images
    // that cannot be found still give 1, with top 0 because there is no Border element.
    struct Case {
        const char* name;
        std::string text;
        int result;
        int top; // T after loading
    } cases[] = {
        {"t_full.xml", "<T>" + frame + buttons + "<Colours/></T>", 1, 30},
        {"t_nocolours.xml", "<T>" + frame + buttons + "</T>", 0, 30},
        {"t_nobuttons.xml", "<T>" + frame + "<Colours/></T>", 0, 30},
        {"t_noskin.xml", "<T>" + buttons + "<Colours/></T>", 0, 0},
        {"t_broken.xml", "<T><Skin><Main Top=\"frame_top.bmp\"", 0, 0},
        {"t_missing_images.xml",
         R"(<T><Skin><Main Top="nope.bmp"/></Skin><SysButton/><Colours/></T>)", 1, 0},
    };
    for (const Case& c : cases) {
        std::wstring name = WriteTheme(c.name, c.text);
        // A fresh dialog per case, so insets from one theme never carry into the next.
        CTestSkinDlg dlg(kDialogId, L"none.xml");
        EXPECT_EQ(dlg.LoadSkin((SkinsFolder() + name).c_str()), c.result) << c.name;
        EXPECT_EQ(dlg.GetFrameInsets().top, c.top) << c.name;
    }
    CTestSkinDlg dlg(kDialogId, L"none.xml");
    EXPECT_EQ(dlg.LoadSkin(L"\\no\\such\\theme.xml"), 0);
    EXPECT_EQ(dlg.LoadSkin((SkinsFolder() + L"theme2.xml").c_str()), 1);
    ASSERT_EQ(dlg.GetTitleButtons().size(), 1u);
    // The single title button in theme2.xml carries command 115, which the click test expects back
    // as wParam.
    EXPECT_EQ(dlg.GetTitleButtons()[0].nCommand, 115);
}

TEST_F(SkinDlg, HitTestsFollowTheThemeAndTheStyles) {
    CTestSkinDlg dlg(kDialogId, L"theme.xml"); // sizing frame and minimize box, no maximize box
    Open(dlg);
    // Left, top, right and bottom insets: 4-pixel borders and a 30-pixel title band.
    EXPECT_EQ(dlg.GetFrameInsets(), CRect(4, 30, 4, 4));
    auto hit = [&](CWnd& w, int x, int y) {
        CRect r;
        w.GetWindowRect(&r);
        // WM_NCHITTEST takes screen coordinates, so the window-relative point is offset by the
        // window's top-left corner.
        return int(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y)));
    };
    // Along y = 12, from the right, come close, minimize, then the theme's own buttons answering
    // 27000, 27001 and 27002, then caption. Points within the 4-pixel borders give the sizing
    // codes, and the interior gives HTCLIENT.
    struct Case {
        int x, y, code;
    } cases[] = {
        {280, 12, HTCLOSE},   {250, 12, HTMINBUTTON}, {220, 12, 27000},
        {195, 12, 27001},     {170, 12, 27002},       {140, 12, HTCAPTION},
        {10, 10, HTSYSMENU},  {0, 0, HTTOPLEFT},      {100, 2, HTTOP},
        {1, 100, HTLEFT},     {298, 100, HTRIGHT},    {298, 198, HTBOTTOMRIGHT},
        {150, 198, HTBOTTOM}, {100, 12, HTCAPTION},   {150, 100, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit(dlg, c.x, c.y), c.code) << c.x << "," << c.y;
    // With this style, button index 1 gets no rectangle.
    EXPECT_TRUE(dlg.GetButtonRect(1).IsRectEmpty());

    // A theme's maximize button answers only with the maximize box; without
    // a sizing frame the borders are client area.
    const std::string maxTheme =
        R"(<T><Skin><Main Top="frame_top.bmp" Left="frame_left.bmp" Right="frame_right.bmp"
             Bottom="frame_bottom.bmp"/></Skin><SysButton>
           <B Image="sys_close.bmp" Action="0" XCoord="32" YCoord="1"/>
           <B Image="sys_max.bmp" Action="1" XCoord="60" YCoord="1"/>
           <B Image="sys_restore.bmp" Action="2" XCoord="60" YCoord="1"/></SysButton><Colours/></T>)";
    // kDialogId lacks the maximize box, so the place of the theme's maximize button reads as
    // caption.
    CTestSkinDlg withoutBox(kDialogId, WriteTheme("t_max.xml", maxTheme).c_str());
    Open(withoutBox);
    EXPECT_EQ(hit(withoutBox, 250, 12), HTCAPTION);
    withoutBox.DestroyWindow();
    CTestSkinDlg plain(kPlainDialogId, L"t_max.xml");
    Open(plain);
    EXPECT_EQ(hit(plain, 250, 12), HTMAXBUTTON);
    // kPlainDialogId has no sizing frame, so its left border counts as client area.
    EXPECT_EQ(hit(plain, 1, 100), HTCLIENT);
    plain.DestroyWindow();

    // Maximized: the restore button answers in the maximize button's place,
    // and neither the borders nor the caption start a drag.
    CTestSkinDlg sizing(kSizingMaxId, L"t_max.xml");
    HWND top = Open(sizing);
    EXPECT_EQ(hit(sizing, 1, 100), HTLEFT);
    // On a normal window, a press and release on the caption makes the headless driver record a
    // drag; this is the baseline for the maximized check.
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, true, 110, 12);
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, false, 110, 12);
    tvtest::Pump();
    auto before = tv::headless::last_drag();
    ASSERT_TRUE(before.has_value()) << "a caption press drags a normal window";
    EXPECT_EQ(before->window, top);
    sizing.ShowWindow(SW_MAXIMIZE);
    tvtest::Pump();
    ASSERT_TRUE(sizing.IsZoomed());
    CRect w;
    sizing.GetWindowRect(&w);
    // Maximizing changed the window rectangle, so the point is taken 50 pixels from the new right
    // edge, where the restore button answers as HTMAXBUTTON.
    EXPECT_EQ(hit(sizing, w.Width() - 50, 12), HTMAXBUTTON);
    EXPECT_EQ(hit(sizing, 1, 100), HTCLIENT);
    // Moves the headless clock one second on, keeping this press apart in time from the earlier
    // one.
    tv::headless::advance_clock(1000);
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, true, 100, 12);
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, false, 100, 12);
    tvtest::Pump();
    auto after = tv::headless::last_drag();
    ASSERT_TRUE(after.has_value());
    // An unchanged last-drag position shows that the maximized caption press started no drag.
    EXPECT_EQ(after->x, before->x) << "no new drag while maximized";
    EXPECT_EQ(after->y, before->y);
    sizing.DestroyWindow();
    dlg.DestroyWindow();
    tvtest::Pump();
}

TEST_F(SkinDlg, TitleButtonClicksSendTheirCommandAndCloseIsPosted) {
    CTestSkinDlg dlg(kDialogId, L"theme2.xml");
    HWND top = Open(dlg);
    tv::headless::click(top, 250, 12); // the minimize button: not a title-button message
    tvtest::Pump();
    EXPECT_TRUE(dlg.titleClicks.empty());
    tv::headless::click(top, 220, 12); // the reload button, index 0
    tvtest::Pump();
    ASSERT_EQ(dlg.titleClicks.size(), 1u);
    // The title-button message carries the button's command in wParam and its index in lParam.
    EXPECT_EQ(dlg.titleClicks[0], std::make_pair(WPARAM(115), LPARAM(0)));
    // Nothing is left pressed after the release.
    EXPECT_EQ(dlg.GetPressedCode(), 0);

    // A press elsewhere released over a button is no click.
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, true, 150, 100);
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, false, 220, 12);
    tvtest::Pump();
    EXPECT_EQ(dlg.titleClicks.size(), 1u);

    // A windowless button listed twice is still listed once.
    CButtonUtility button(&dlg, 0);
    button.MoveWnd(20, 20, 60, 20);
    dlg.AddControl(&button);
    dlg.AddControl(&button);
    tv::headless::advance_clock(1000);
    // Client point (30, 30) inside the button, shifted by the frame insets: 4 + 30 across and 30 +
    // 30 down.
    tv::headless::click(top, 4 + 30, 30 + 30);
    tvtest::Pump();
    EXPECT_EQ(dlg.buttonClicks, 1);
    EXPECT_TRUE(dlg.HitTestUtility(CPoint(30, 30)));
    button.EnableWindow(FALSE);
    // A disabled windowless button no longer takes hits.
    EXPECT_FALSE(dlg.HitTestUtility(CPoint(30, 30)));

    tv::headless::advance_clock(1000);
    tv::headless::click(top, 280, 12);
    tvtest::Pump();
    ASSERT_FALSE(dlg.sysCommands.empty());
    EXPECT_EQ(dlg.sysCommands.back(), UINT(SC_CLOSE));
    EXPECT_EQ(dlg.GetPressedCode(), HTCLOSE); // posting the close keeps the pressed look
    dlg.DestroyWindow();
    tvtest::Pump();
}

TEST_F(SkinDlg, FrameColourSampleSetsThePanelColour) {
    CTestSkinDlg dlg(kDialogId, L"theme3.xml");
    HWND top = Open(dlg);
    CHostkeep* host = CHostkeep::Instance();
    COLORREF previous = 0;
    for (int index : {5, 62}) {
        // The two palette entries must give different frame samples, and the first sample is
        // compared against 0.
        host->m_crMainColor = hostkeep::palette[index];
        dlg.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        tvtest::Pump();
        // (5, 29) lies in the last row of the 30-pixel title band, just right of the 4-pixel left
        // border.
        COLORREF sample = Shown(top, 5, 29);
        EXPECT_EQ(host->m_crFrameColor, sample) << index;
        EXPECT_NE(sample, previous);
        previous = sample;
        // One part sample and four parts white, (c + 4 * 255) / 5; a channel of 100 becomes 1120 /
        // 5 = 224.
        auto panel = [](int c) { return (c + 1020) / 5; };
        EXPECT_EQ(host->m_crPanelColor, RGB(panel(GetRValue(sample)), panel(GetGValue(sample)),
                                            panel(GetBValue(sample))));
        EXPECT_EQ(Shown(top, 150, 100), host->m_crPanelColor); // the client follows
    }
    dlg.DestroyWindow();
    tvtest::Pump();
}

// The frame of a 300 x 200 dialog, then its title bar with the close button
// hovered and with the minimize button pressed, stacked in one picture.
TEST_F(SkinDlg, GoldenFrameAndButtonStates) {
    CTestSkinDlg dlg(kDialogId, L"theme.xml");
    HWND top = Open(dlg);
    CImage shot;
    // 300 x 260 holds the full 200-row frame, then two 30-row strips of the title band stacked
    // below it.
    shot.Create(300, 260, 32);
    auto grab = [&](int rows, int atY) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 300; ++x)
                shot.SetPixel(x, atY + y, Shown(top, x, y));
    };
    grab(200, 0);
    tv::headless::mouse_move(top, 280, 12);
    tvtest::Pump();
    EXPECT_EQ(dlg.GetHoverCode(), HTCLOSE);
    grab(30, 200);
    tv::headless::mouse_move(top, 250, 12);
    // Pressed without a release, so the pressed look is still on screen for the grab.
    tv::headless::mouse_button(top, tv::drv::MouseButton::left, true, 250, 12);
    tvtest::Pump();
    EXPECT_EQ(dlg.GetPressedCode(), HTMINBUTTON);
    grab(30, 230);
    dlg.DestroyWindow();
    tvtest::Pump();

    const std::wstring golden = tvtest::SourcePath("controls/tests/golden/skinned_dialog.png");
    // With TV_REGENERATE_GOLDEN set, the capture becomes the new golden picture and the test skips
    // instead of comparing.
    if (std::getenv("TV_REGENERATE_GOLDEN")) {
        ASSERT_TRUE(SUCCEEDED(shot.Save(golden.c_str())));
        GTEST_SKIP() << "golden picture written";
    }
    CImage expected;
    ASSERT_TRUE(SUCCEEDED(expected.Load(golden.c_str())));
    ASSERT_EQ(expected.GetWidth(), 300);
    ASSERT_EQ(expected.GetHeight(), 260);
    int differing = 0;
    // An exact match is required: every one of the 78 000 pixels must agree.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            differing += expected.GetPixel(x, y) != shot.GetPixel(x, y);
    EXPECT_EQ(differing, 0) << "run with TV_REGENERATE_GOLDEN=1 after a deliberate change";
}

// A dialog with a few controls in several palette colours, written as PNG
// files to $TV_CONTROLS_SCREENSHOTS for looking at; skipped otherwise.
class CShowcaseDlg : public CTestSkinDlg {
public:
    CShowcaseDlg() : CTestSkinDlg(kDialogId, L"theme.xml") {}
    // Windowless controls owned by the dialog, registered through AddControl in OnInitDialog.
    CButtonUtility check{this, 0}, link{this, 0};
    CVirtualProgressCtrl progress{this};

protected:
    BOOL OnInitDialog() override {
        CTestSkinDlg::OnInitDialog();
        check.SetCheckButtonStyle();
        check.SetTitle(L"开机自动启动");
        check.SetCheck(1);
        check.MoveWnd(16, 16, 140, 16);
        link.SetTextLinkStyle(nullptr);
        link.SetTextColor(RGB(0x1E, 0x5A, 0xA0));
        link.SetTitle(L"检查更新");
        link.MoveWnd(16, 44, 80, 16);
        AddControl(&check);
        AddControl(&link);
        progress.MoveWindow(16, 120, 260, 16);
        // The progress colour is taken from the main colour at initialisation, so each palette
        // pass builds a new dialog.
        progress.SetProgressColor(CHostkeep::Instance()->m_crMainColor);
        progress.SetPercent(62);
        progress.SetVisible(TRUE);
        return TRUE;
    }
    void DrawOther(CDC* dc) override {
        // The separator line and the progress bar are painted onto the dialog's DC here.
        Draw3DLine(dc, CPoint(16, 100), CPoint(276, 100));
        progress.Draw(dc);
    }
};

// A main-window-like page: tinted tabs with icons over a grid of apps.
class CPagesDlg : public CTestSkinDlg {
public:
    CPagesDlg() : CTestSkinDlg(kDialogId, L"theme.xml") {}
    CButtonUtility tabs[4] = {{this, 1}, {this, 1}, {this, 1}, {this, 1}};
    CImageShowWnd grid{1};
    CImage folder, globe;

protected:
    BOOL OnInitDialog() override {
        CTestSkinDlg::OnInitDialog();
        const wchar_t* titles[] = {L"应用宝库", L"推荐应用", L"我的应用", L"快捷方式"};
        const char* icons[] = {"skins/first.png", "skins/comment.png", "skins/myapps.png",
                               "skins/shortcut.png"};
        for (int i = 0; i < 4; ++i) {
            CButtonUtility& t = tabs[i];
            // Tabs sit at 80-pixel steps, 75 wide and 82 high, matching the band that DrawOther
            // fills.
            t.MoveWnd(80 * i, 0, 75, 82);
            t.LoadButtonImage(tvtest::SourcePath("skins/ToolbarImage.bmp").c_str(), 1);
            t.SetButtonIcon(1, tvtest::SourcePath(icons[i]).c_str());
            t.SetTextColor(0xF5DCDC);
            t.SetChangeColor(CHostkeep::Instance()->m_crMainColor, TRUE);
            // Only the first tab lacks the check style; the third is checked below.
            t.SetCheckStyle(i > 0);
            t.SetTitle(titles[i]);
            AddControl(&t);
        }
        tabs[2].SetCheck(1);
        LoadPngX(tvtest::SourcePath("skins/folder.png").c_str(), folder);
        LoadPngX(tvtest::SourcePath("skins/iexplorer.png").c_str(), globe);
        grid.SetAppendIcon(tvtest::SourcePath("skins/AppendIcon.png").c_str());
        grid.Create(this);
        grid.MoveWindow(0, 84, 412, 182);
        grid.Append(L"文档", L"", &folder, 0);
        grid.Append(L"新闻", L"", &globe, 0);
        grid.Append(L"下载", L"", &folder, 0);
        return TRUE;
    }
    void DrawOther(CDC* dc) override {
        CRect client;
        GetClientRect(&client);
        // Fills the 82-row band behind the tabs with the main colour.
        dc->FillSolidRect(0, 0, client.Width(), 82, CHostkeep::Instance()->m_crMainColor);
    }
};

TEST_F(SkinDlg, Screenshots) {
    const char* folder = std::getenv("TV_CONTROLS_SCREENSHOTS");
    if (!folder)
        GTEST_SKIP() << "set TV_CONTROLS_SCREENSHOTS to a folder";
    // Each palette index produces one showcase picture and one page picture.
    for (int index : {5, 20, 29, 44, 62, 71, 83}) {
        CHostkeep::Instance()->m_crMainColor = hostkeep::palette[index];
        CShowcaseDlg dlg;
        HWND top = Open(dlg);
        // Twice: the first frame paint sets the panel colour the client uses.
        dlg.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        tvtest::Pump();
        CImage shot;
        shot.Create(300, 200, 32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                shot.SetPixel(x, y, Shown(top, x, y));
        std::string path =
            std::string(folder) + "/skinned_dialog_" + std::to_string(index) + ".png";
        EXPECT_TRUE(SUCCEEDED(shot.Save(std::wstring(path.begin(), path.end()).c_str())));
        dlg.DestroyWindow();
        tvtest::Pump();

        CPagesDlg pages;
        HWND pagesTop = Open(pages);
        // Enlarged to 420 x 300 after showing, keeping its position, so the 412-wide grid fits
        // inside.
        pages.SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOZORDER | SWP_NOMOVE);
        pages.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        tvtest::Pump();
        // Window coordinates are the frame insets 4 and 30 plus the client point; the second move
        // lands in the grid, which starts 84 rows down.
        tv::headless::mouse_move(pagesTop, 4 + 85, 30 + 20);       // hover the second tab
        tv::headless::mouse_move(pagesTop, 4 + 120, 30 + 84 + 40); // and the second app
        tvtest::Pump();
        // RDW_ALLCHILDREN repaints the grid window too, so the hover highlight is in the capture.
        pages.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        tvtest::Pump();
        CImage page;
        page.Create(420, 300, 32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x)
                page.SetPixel(x, y, Shown(pagesTop, x, y));
        path = std::string(folder) + "/pages_" + std::to_string(index) + ".png";
        EXPECT_TRUE(SUCCEEDED(page.Save(std::wstring(path.begin(), path.end()).c_str())));
        pages.DestroyWindow();
        tvtest::Pump();
    }
}

} // namespace
