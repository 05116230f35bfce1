// The controls bound to dialog templates: owner-draw button looks, the flat
// edit's frame, the flat combo box's completion and selection message, and
// the common panel's button list.
#include "CJFlatComboBox.h"
#include "CommonPanel.h"
#include "FlatEditX.h"
#include "Hostkeep.h"
#include "OwnerDrawButton.h"
#include "test_env.h"

#include "framework/dialog.h"
#include "win/controls.h"

namespace {

constexpr int kDialogId = 3101;
constexpr int kPanelId = 3102;
// The OK entry is a plain button in the template; it becomes owner-draw only when DDX_Control
// subclasses it with COwnerDrawButton.
const DLGITEMTEMPLATEW kItems[] = {
    {L"Button", L"确定", IDOK, 10, 10, 60, 16, WS_VISIBLE | WS_TABSTOP},
    {L"Edit", L"", 1002, 10, 40, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {L"ComboBox", L"", 1003, 10, 70, 100, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL},
};
// The panel template has no items; CCommonPanel's buttons are added in code.
const DLGTEMPLATEW kTemplates[] = {
    {kDialogId, WS_POPUP | WS_VISIBLE, 0, L"controls", 0, 0, 200, 150, nullptr, 0, kItems,
     std::size(kItems)},
    {kPanelId, WS_POPUP | WS_VISIBLE, 0, L"panel", 0, 0, 150, 80, nullptr, 0, nullptr, 0},
};
const tv::win::DialogTable g_dialogs{kTemplates, std::size(kTemplates)};

// Re-exports the protected OnEditUpdate so a test can run the completion handler directly.
class CTestCombo : public CCJFlatComboBox {
public:
    using CCJFlatComboBox::OnEditUpdate;
};

class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(kDialogId) {}
    COwnerDrawButton ok{0};
    CFlatEditX edit{0};
    CTestCombo combo;
    // Holds the lParam of each kSelChangeMessage the dialog receives.
    std::vector<LPARAM> selChanges;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        // Subclassing runs COwnerDrawButton::PreSubclassWindow, which makes IDOK owner-draw.
        DDX_Control(dx, IDOK, ok);
        DDX_Control(dx, 1002, edit);
        DDX_Control(dx, 1003, combo);
    }
    LRESULT OnComboSel(WPARAM, LPARAM lp) {
        selChanges.push_back(lp);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
ON_MESSAGE(CCJFlatComboBox::kSelChangeMessage, &CControlsDlg::OnComboSel)
END_MESSAGE_MAP()

COLORREF DrawnMiddle(COwnerDrawButton& b, UINT itemState = 0) {
    tvtest::Canvas canvas(80, 24);
    b.Draw(&canvas.dc, CRect(0, 0, 80, 24), itemState);
    return canvas.At(4, 12); // left of any text, inside the frame
}

TEST(OwnerDrawButton, FramesByHoverPressAndToggle) {
    tvtest::UseHeadless();
    CHostkeep::Instance()->m_crPanelColor = RGB(230, 236, 242);
    const COLORREF normal = RGB(0xFF, 0xFF, 0xFF), pressed = RGB(0xDC, 0xE7, 0xF2);

    COwnerDrawButton toggle(1);
    ASSERT_EQ(toggle.GetImageSize(), CSize(96, 24)); // the shipped 288 x 24 strip, / 3
    EXPECT_EQ(DrawnMiddle(toggle), normal);
    // Without a window, SetChecked skips Invalidate; Draw still sees m_nChecked and picks frame 2.
    toggle.SetChecked(1); // pressed look with the mouse elsewhere
    EXPECT_EQ(DrawnMiddle(toggle), pressed);

    COwnerDrawButton plain(0);
    plain.SetChecked(1); // not a toggle: checked changes nothing
    EXPECT_EQ(DrawnMiddle(plain), normal);
    EXPECT_EQ(DrawnMiddle(plain, ODS_SELECTED), normal); // pressed looks need the hover too
    plain.SetImageNull();
    // Once the image is null, DrawButton is skipped and only the panel fill set above remains at
    // the sample point.
    EXPECT_EQ(DrawnMiddle(plain), RGB(230, 236, 242)); // only the panel colour
    EXPECT_EQ(plain.GetImageSize(), CSize(0, 0));
}

class DialogControls : public testing::Test {
protected:
    void SetUp() override {
        tvtest::UseHeadless();
        ASSERT_TRUE(dlg.Create(kDialogId));
        // Pumping lets creation and the first paints finish before the test reads any state.
        tvtest::Pump();
    }
    void TearDown() override {
        dlg.DestroyWindow();
        tvtest::Pump();
    }
    CControlsDlg dlg;
};

TEST_F(DialogControls, OwnerDrawHoverAndPressedTextColour) {
    // The low style bits match BS_OWNERDRAW only because PreSubclassWindow replaced the button
    // type.
    EXPECT_EQ(dlg.ok.GetStyle() & 0x1F, DWORD(BS_OWNERDRAW));
    dlg.ok.SetTextColor(RGB(200, 0, 0));
    // Sending WM_MOUSEHOVER sets m_bHover with no real cursor, so ODS_SELECTED can select frame 2.
    dlg.ok.SendMessage(WM_MOUSEHOVER, 0, 0);
    tvtest::Canvas canvas(96, 24);
    dlg.ok.Draw(&canvas.dc, CRect(0, 0, 96, 24), ODS_SELECTED);
    // The pressed frame's face appears at the sample point, and m_crText is used for the caption.
    EXPECT_EQ(canvas.At(4, 12), RGB(0xDC, 0xE7, 0xF2));
    bool red = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 96; ++x)
            red |= canvas.At(x, y) == RGB(200, 0, 0);
    EXPECT_TRUE(red) << "the pressed look draws the text in the text colour";
    EXPECT_GT(dlg.ok.GetTextLen(), 0);
    dlg.ok.SendMessage(WM_MOUSELEAVE, 0, 0);
    // WM_MOUSELEAVE clears the hover, so the same ODS_SELECTED state falls back to frame 0.
    EXPECT_EQ(DrawnMiddle(dlg.ok, ODS_SELECTED), RGB(255, 255, 255));
}

TEST_F(DialogControls, FlatEditFrameColour) {
    CRect r;
    dlg.edit.GetWindowRect(&r);
    CRect d;
    dlg.GetWindowRect(&d);
    dlg.edit.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    tvtest::Pump();
    // presented_pixel packs red, green and blue as 0xRRGGBB, unpacked on the next line. The
    // offsets turn the edit's screen rect into dialog-window coordinates, and x = 0 lands on its
    // left frame column.
    std::uint32_t p = tv::headless::presented_pixel(dlg.m_hWnd, r.left - d.left, r.top - d.top + 5);
    COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    EXPECT_EQ(c, CFlatEditX::kFrameColor);
}

TEST_F(DialogControls, ComboCompletesPrefixesAndKeepsAMidTextCaret) {
    for (const wchar_t* s : {L"Tarnvale", L"Tahoma", L"香蕉"})
        dlg.combo.AddString(s);
    dlg.combo.SetFocus();
    tvtest::Pump();
    // "tar" matches only "Tarnvale" regardless of case. The completed tail, 3 to 8, is left
    // selected so further typing replaces it.
    tv::headless::type_text(dlg.m_hWnd, L"tar");
    tvtest::Pump();
    CString text;
    dlg.combo.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Tarnvale"));
    DWORD sel = dlg.combo.GetEditSel();
    EXPECT_EQ(LOWORD(sel), 3);
    EXPECT_EQ(HIWORD(sel), 8);

    // The caret inside the text: the selection stays where it was.
    dlg.combo.SetWindowText(L"Tb");
    dlg.combo.SetEditSel(1, 1);
    // Called directly so the handler sees the caret set just above rather than one moved by
    // typing.
    dlg.combo.OnEditUpdate();
    dlg.combo.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Tb"));
    sel = dlg.combo.GetEditSel();
    EXPECT_EQ(LOWORD(sel), 1);
    EXPECT_EQ(HIWORD(sel), 1);

    // Off: typing is left alone.
    dlg.combo.EnableAutoCompletion(FALSE);
    // Clearing the text first makes the final value exactly what was typed.
    dlg.combo.SetWindowText(L"");
    tv::headless::type_text(dlg.m_hWnd, L"ta");
    tvtest::Pump();
    dlg.combo.GetWindowText(text);
    EXPECT_EQ(text, CString(L"ta"));
}

TEST_F(DialogControls, ComboSelectionChangeTellsTheParent) {
    dlg.combo.AddString(L"one");
    dlg.combo.SetCurSel(0);
    // Its own flat look: the outer frame colour and the arrow images' face.
    dlg.combo.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    tvtest::Pump();
    CRect r, d, arrow;
    dlg.combo.GetWindowRect(&r);
    dlg.GetWindowRect(&d);
    auto shown = [&](int x, int y) {
        std::uint32_t p =
            tv::headless::presented_pixel(dlg.m_hWnd, r.left - d.left + x, r.top - d.top + y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(shown(0, 0), COLORREF(0xBD9E7B));
    // One pixel inside the outer frame the interior is white.
    EXPECT_EQ(shown(1, 1), RGB(255, 255, 255));
    dlg.combo.GetArrowRect(&arrow);
    // GetArrowRect gives the arrow area in the same control coordinates used by shown.
    EXPECT_EQ(shown(arrow.left + 1, arrow.top + 1), COLORREF(0xEFEBEF));

    // Fakes the notification a real combo box sends its parent when its selection changes.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1003, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(dlg.combo.m_hWnd));
    ASSERT_EQ(dlg.selChanges.size(), 1u);
    // The parent gets the combo object's address, not its window handle.
    EXPECT_EQ(dlg.selChanges[0], reinterpret_cast<LPARAM>(&dlg.combo));
}

class CCountingPanel : public CCommonPanel {
public:
    CCountingPanel() : CCommonPanel(kPanelId, nullptr) {}
    int clicks = 0;
    void OnButtonClicked(CButtonUtility*) override { ++clicks; }
};

TEST(CommonPanel, AButtonAddedTwiceHearsEverythingTwice) {
    tvtest::UseHeadless();
    CCountingPanel panel;
    ASSERT_TRUE(panel.Create(kPanelId));
    CButtonUtility check(&panel, 0);
    check.SetCheckButtonStyle();
    check.MoveWnd(10, 10, 80, 16);
    // The click below lands inside the check button, toggling it and reaching OnButtonClicked
    // once.
    panel.AddControls(&check);
    tvtest::Pump();
    tv::headless::click(panel.m_hWnd, 15, 15);
    tvtest::Pump();
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(panel.clicks, 1);

    // Registering the same button again makes every later click reach it twice, so the count rises
    // by two per click.
    panel.AddControls(&check);
    // Moving the clock past the double-click interval makes the next click a single click.
    tv::headless::advance_clock(1000); // not a double click
    tv::headless::mouse_move(panel.m_hWnd, 16, 15);
    tv::headless::click(panel.m_hWnd, 15, 15);
    tvtest::Pump();
    EXPECT_EQ(panel.clicks, 3);
    // Without the clock moving, this click arrives as a double click, and each of the two
    // registrations still counts it.
    tv::headless::click(panel.m_hWnd, 15, 15); // at once: a double click, still a click
    tvtest::Pump();
    EXPECT_EQ(panel.clicks, 5);
    panel.DestroyWindow();
    tvtest::Pump();
}

} // namespace
