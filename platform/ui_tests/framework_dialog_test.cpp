// The framework's dialog classes: CDialog modal and modeless with data
// exchange, reflection to control objects, CMenu and the system menu.
#include "ui_env.h"

#include "framework/dialog.h"

#include <functional>

using namespace tvtest;
using namespace uitest;
namespace headless = tv::headless;

namespace {

// Tests the framework's dialog class against a one-template dialog. CSettingsDlg binds members to
// controls through DoDataExchange, subclasses three controls that answer their own reflected
// messages, and records what still reaches the dialog. In modal tests OnInitDialog posts kStep,
// and OnStep then runs the test's step callback inside the running modal loop; keys and pump_modal
// deliver input the way that loop would. Modeless tests call Create and drive the dialog from the
// test body with pump. kStep is the private message that starts each step.
constexpr UINT kStep = WM_APP + 7;

// Control 305 has no WS_TABSTOP, so Tab skips it. IDOK is the default push button, so Enter
// chooses it.
const DLGITEMTEMPLATEW kItems[] = {
    {L"Edit", L"", 301, 7, 7, 100, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {L"Edit", L"", 302, 7, 22, 40, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    {L"Button", L"check", 303, 7, 37, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {L"ComboBox", L"", 304, 70, 37, 60, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {L"Button", L"draw", 305, 7, 52, 50, 14, WS_VISIBLE | BS_OWNERDRAW},
    {L"Button", L"OK", IDOK, 70, 70, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {L"Button", L"Cancel", IDCANCEL, 125, 70, 50, 14, WS_VISIBLE | WS_TABSTOP},
};
// Template 700 sits at 0,0 in dialog units, which is the case the centring test relies on.
const DLGTEMPLATEW kTemplate{700,         DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             0,           L"设置",
                             0,           0,
                             180,         90,
                             L"微软雅黑", 9,
                             kItems,      std::size(kItems)};
// Holds the single template. Creating a dialog with 700 works, while 4242 is not in it and fails.
const tv::win::DialogTable g_dialogs{&kTemplate, 1};

// An owner-draw button that draws itself through reflection.
class CDrawButton : public CButton {
public:
    // Records itemState on each draw, so tests can read the last state the button was drawn in.
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        states.push_back(dis->itemState);
        CDC* dc = CDC::FromHandle(dis->hDC);
        // Pressed draws blue and released draws green, so a presented pixel shows which state was
        // last painted.
        dc->FillSolidRect(&dis->rcItem,
                          (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 255, 0));
    }
};

// A combo box that reacts to its own selection change.
class CWatchCombo : public CComboBox {
public:
    // Counts reflected CBN_SELCHANGE notifications that this object handled itself.
    int changes = 0;

protected:
    void OnSelchange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWatchCombo, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, &CWatchCombo::OnSelchange)
END_MESSAGE_MAP()

// An edit that paints itself on its own colour.
class CColourEdit : public CEdit {
protected:
    // The reflected WM_CTLCOLOR returns m_brush, so the edit's background is painted yellow.
    HBRUSH CtlColor(CDC* pDC, UINT) {
        pDC->SetTextColor(RGB(50, 50, 50));
        return m_brush;
    }
    // Created once per object and returned on every colour request, rather than a new brush each
    // time.
    HBRUSH m_brush = CreateSolidBrush(RGB(255, 255, 0));
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CSettingsDlg : public CDialog {
public:
    // Always loads template 700.
    explicit CSettingsDlg(CWnd* parent = nullptr) : CDialog(700, parent) {}
    // Starting values for data exchange. A test can check them in the controls after
    // initialisation, and a failed exchange leaves them unchanged.
    CString m_name = L"初始";
    int m_count = 3;
    int m_check = 1;
    CDrawButton m_draw;
    CWatchCombo m_combo;
    CColourEdit m_edit;
    // Test body run by OnStep while the modal loop is running. When it is empty, the dialog is
    // being driven modelessly.
    std::function<void(CSettingsDlg&)> step;
    // Positive entries are notification codes from control 304, and negative entries are
    // owner-draw control ids, so the two kinds never collide.
    std::vector<int> parent_saw; // WM_COMMAND codes from 304 and WM_DRAWITEM ids
    // WM_SYSCOMMAND ids in arrival order, before any masking.
    std::vector<UINT> sys_commands;
    int menu_commands = 0;
    bool init_called = false;

    // Text 301 and Control 301 both bind the same edit: the value goes through the control's text,
    // and m_edit is subclassed onto the same window.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 301, m_name);
        DDX_Text(pDX, 302, m_count);
        DDX_Check(pDX, 303, m_check);
        DDX_Control(pDX, 304, m_combo);
        DDX_Control(pDX, 305, m_draw);
        DDX_Control(pDX, 301, m_edit);
    }
    // The base call runs DoDataExchange, which subclasses m_combo, before the strings are added
    // through it. kStep is posted rather than sent, so the step only runs once the dialog is shown
    // and its loop is pumping.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        init_called = true;
        m_combo.AddString(L"红");
        m_combo.AddString(L"绿");
        PostMessage(kStep);
        return TRUE;
    }
    // Keys as the running dialog gets them, then everything they caused.
    void keys(unsigned vk, unsigned mods = 0) {
        // Press and release are both sent, so a key acts once, as one keystroke would.
        headless::key(m_hWnd, vk, true, mods);
        headless::key(m_hWnd, vk, false, mods);
        pump_modal();
    }
    // While a step is running, the modal loop is blocked inside OnStep. Messages are removed and
    // handled here instead: framework pretranslation comes first, then IsDialogMessageW, so Tab,
    // Enter and Escape act as dialog keys.
    void pump_modal() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!AfxPreTranslateMessage(&m) && !IsDialogMessageW(m_hWnd, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
    }

protected:
    // Runs once, from the posted kStep.
    LRESULT OnStep(WPARAM, LPARAM) {
        if (!step)
            return 0; // a modeless test drives the dialog itself
        step(*this);
        // A step that returns without ending the dialog would leave DoModal waiting forever.
        // Ending it with -99 makes that show up as the result.
        if (!tv::win::dialog_ended(m_hWnd, nullptr))
            EndDialog(-99); // a failed step must not leave the test waiting
        return 0;
    }
    // Counts id 32778 whether it comes from a control or a menu, then hands everything on so IDOK
    // and IDCANCEL still close the dialog.
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        if (LOWORD(wp) == 304)
            parent_saw.push_back(HIWORD(wp));
        if (LOWORD(wp) == 32778)
            ++menu_commands;
        return CDialog::OnCommand(wp, lp);
    }
    // The low four bits of a system command are used by the system, so the id is masked before
    // comparing. The custom id 16 is only recorded and never reaches the default handling, while
    // standard commands still do.
    void OnSysCommand(UINT id, LPARAM lp) {
        sys_commands.push_back(id);
        if ((id & 0xFFF0) != 16)
            CDialog::OnSysCommand(id, lp);
    }
    // Records the id as a negative number, then calls the base handler, which is where the item is
    // passed on to the button object's DrawItem.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
        parent_saw.push_back(-id);
        CDialog::OnDrawItem(id, dis);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
ON_MESSAGE(kStep, &CSettingsDlg::OnStep)
ON_WM_SYSCOMMAND()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class FrameworkDialogTest : public WinTest {
protected:
    CWnd owner;
    void SetUp() override {
        WinTest::SetUp();
        // Every dialog in these tests is owned by this window, so a test can check that a modal
        // dialog disables it and enables it again.
        owner.Attach(make_window(L"TestWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 600, 400}));
        pump();
    }
    void TearDown() override {
        owner.Detach();
        WinTest::TearDown();
    }
};

// Typing goes to the first edit, which starts with focus. Enter then triggers OK, whose exchange
// copies the controls back into the members.
TEST_F(FrameworkDialogTest, DoModalExchangesDataAndReturnGivesOk) {
    CSettingsDlg dlg(&owner);
    dlg.step = [&](CSettingsDlg& d) {
        EXPECT_TRUE(d.init_called);
        // The owner is disabled while the modal loop is running.
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(text_of(::GetDlgItem(d, 301)), L"初始") << "members went to the controls";
        EXPECT_EQ(text_of(::GetDlgItem(d, 302)), L"3");
        EXPECT_EQ(d.IsDlgButtonChecked(303), 1u);
        headless::type_text(d, L"名");
        d.pump_modal();
        d.SetDlgItemText(302, L"17");
        d.CheckDlgButton(303, BST_UNCHECKED);
        d.keys(VK_RETURN);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // The caret starts at position 0, so the typed character goes before the existing text rather
    // than replacing it.
    EXPECT_EQ(dlg.m_name, CString(L"名初始")) << "typed at the caret, which starts at 0";
    EXPECT_EQ(dlg.m_count, 17);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone, the object stays";
}

// The text in 302 cannot be read as an int, so the exchange fails on OK and the dialog stays open.
// Escape then cancels it.
TEST_F(FrameworkDialogTest, AFieldThatDoesNotConvertKeepsTheDialogOpen) {
    CSettingsDlg dlg(&owner);
    bool still_open = false;
    dlg.step = [&](CSettingsDlg& d) {
        d.SetDlgItemText(302, L"zwölf");
        d.keys(VK_RETURN);
        still_open = !tv::win::dialog_ended(d, nullptr);
        d.keys(VK_ESCAPE);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(still_open);
    // The failed exchange must not write part of a value into m_count.
    EXPECT_EQ(dlg.m_count, 3) << "the member keeps its value";
}

// Unowned, it sizes itself at (0, 0) in its initialisation, as self-drawn
// windows do; owned, it keeps its template's place over the owner.
class CSizingDlg : public CDialog {
public:
    // When there is no owner, it moves itself to 0,0 at 200 by 100, which tests centring on the
    // work area. When it is owned, it notes whether the owner is enabled and cancels itself.
    CSizingDlg(UINT id, CWnd* parent) : CDialog(id, parent) {}
    bool owner_enabled_at_init = true;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (CWnd* owner = GetParent()) {
            owner_enabled_at_init = owner->IsWindowEnabled();
            // Posted, so the cancel is handled by the modal loop after initialisation has
            // finished.
            PostMessage(WM_COMMAND, IDCANCEL);
        } else {
            MoveWindow(0, 0, 200, 100);
        }
        return TRUE;
    }
};

TEST_F(FrameworkDialogTest, DialogsLeftAtTheTemplateOriginAreCentred) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centre of the work area. Integer halving can differ by one from the window's own rounded
    // centre.
    const POINT work_centre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    auto centre_of = [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return std::make_pair((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    CSizingDlg unowned(700, nullptr);
    ASSERT_TRUE(unowned.Create(700, nullptr));
    // The dialog moved itself to 0,0, yet it ends up centred, so the framework places it after
    // OnInitDialog.
    EXPECT_EQ(centre_of(unowned), std::make_pair(work_centre.x, work_centre.y))
        << "unowned: on the work area";
    unowned.DestroyWindow();

    // Modal: the owner is already disabled during initialisation, and the
    // dialog ends up over it.
    owner.MoveWindow(20, 30, 600, 400);
    POINT seen{};
    // Records the dialog's centre at the moment it is cancelled, which is while it is still placed
    // over its owner.
    struct Watch : CSizingDlg {
        using CSizingDlg::CSizingDlg;
        POINT* at = nullptr;
        void OnCancel() override {
            RECT r;
            GetWindowRect(&r);
            *at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            CDialog::OnCancel();
        }
    } watched(700, &owner);
    watched.at = &seen;
    EXPECT_EQ(watched.DoModal(), IDCANCEL);
    EXPECT_FALSE(watched.owner_enabled_at_init);
    // The owner is at (20,30) and 600 by 400, so its centre is (320,230).
    EXPECT_NEAR(seen.x, 20 + 300, 1) << "an odd width rounds";
    EXPECT_NEAR(seen.y, 30 + 200, 1);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// Both dialogs use the same template. The inner one is owned by the outer one, so only the outer
// one is disabled while the inner one runs.
TEST_F(FrameworkDialogTest, ModalFromModalAndMissingTemplate) {
    CSettingsDlg outer(&owner);
    INT_PTR inner_result = 0;
    outer.step = [&](CSettingsDlg& o) {
        CSettingsDlg inner(&o);
        inner.step = [&](CSettingsDlg& i) {
            EXPECT_FALSE(o.IsWindowEnabled());
            i.keys(VK_ESCAPE);
        };
        inner_result = inner.DoModal();
        EXPECT_TRUE(o.IsWindowEnabled());
        // Ending the outer dialog from inside its own step gives DoModal the code 9.
        o.EndDialog(9);
    };
    EXPECT_EQ(outer.DoModal(), 9);
    EXPECT_EQ(inner_result, IDCANCEL);

    CDialog missing(4242, &owner);
    // With no template, DoModal returns -1, Create fails, and the owner is not left disabled.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(4242, &owner));
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(FrameworkDialogTest, ControlsGetTheirOwnNotificationsAndDrawing) {
    CSettingsDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(700, &owner));
    dlg.ShowWindow(SW_SHOW);
    pump();
    // The handle is only set if DDX_Control attached the object to control 304.
    ASSERT_TRUE(dlg.m_combo.m_hWnd) << "DDX_Control subclassed it";
    ASSERT_FALSE(dlg.m_draw.states.empty()) << "the button drew itself";

    // Owner drawing: pressed is ODS_SELECTED, and the dialog's own handler
    // runs first and hands it on through its base.
    POINT p = on_top(dlg.m_draw, 5, 5);
    // Pressing the left button on the owner-draw button makes it redraw as selected.
    headless::mouse_button(dlg, tv::drv::MouseButton::left, true, p.x, p.y);
    pump();
    EXPECT_TRUE(dlg.m_draw.states.back() & ODS_SELECTED);
    // The presented pixel keeps blue in its low byte, so the blue fill reads 0x0000FF.
    EXPECT_EQ(headless::presented_pixel(dlg, p.x, p.y) & 0xFFFFFF, 0x0000FFu);
    headless::mouse_button(dlg, tv::drv::MouseButton::left, false, p.x, p.y);
    pump();
    EXPECT_FALSE(dlg.m_draw.states.back() & ODS_SELECTED);
    // -305 shows that WM_DRAWITEM first went through the dialog's OnDrawItem.
    EXPECT_NE(std::find(dlg.parent_saw.begin(), dlg.parent_saw.end(), -305), dlg.parent_saw.end());

    // A reflected CBN_SELCHANGE stays with the combo box object.
    dlg.m_combo.SetFocus();
    // VK_DOWN in a closed drop-down list selects index 0 and raises CBN_SELCHANGE. That
    // notification is reflected to m_combo and never recorded by the dialog.
    press(dlg, VK_DOWN);
    EXPECT_EQ(dlg.m_combo.GetCurSel(), 0);
    EXPECT_EQ(dlg.m_combo.changes, 1);
    EXPECT_EQ(std::count(dlg.parent_saw.begin(), dlg.parent_saw.end(), CBN_SELCHANGE), 0);
    EXPECT_GE(std::count(dlg.parent_saw.begin(), dlg.parent_saw.end(), CBN_SETFOCUS), 1)
        << "notifications it does not take still reach the dialog";

    // The edit's reflected colour paints its background.
    RECT er;
    ::GetClientRect(dlg.m_edit, &er);
    // A point near the bottom-right of the client area, away from the text, shows the background
    // brush.
    POINT q = on_top(dlg.m_edit, er.right - 3, er.bottom - 2);
    // Yellow reads 0xFFFF00 in the presented byte order.
    EXPECT_EQ(headless::presented_pixel(dlg, q.x, q.y) & 0xFFFFFF, 0xFFFF00u);
    save_shot(dlg, "framework_dialog");
    dlg.DestroyWindow();
}

TEST_F(FrameworkDialogTest, MenusAndTheSystemMenuReachTheDialog) {
    CSettingsDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(700, &owner));
    CMenu menu;
    // Menu 136's first sub-menu starts with six items. Deleting 32777 leaves five, and position 0
    // then holds the former second item.
    ASSERT_TRUE(menu.LoadMenu(136));
    CMenu* tray = menu.GetSubMenu(0);
    ASSERT_TRUE(tray);
    // FromHandle returns the same wrapper that GetSubMenu gave, not a new one.
    EXPECT_EQ(CMenu::FromHandle(tray->m_hMenu), tray) << "one temporary per handle";
    tray->DeleteMenu(32777, MF_BYCOMMAND);
    EXPECT_EQ(tray->GetMenuItemCount(), 5u);
    CString text;
    tray->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(L"意见反馈"));
    // The headless display answers the next tracked menu with 32778. It arrives as WM_COMMAND and
    // is counted in OnCommand.
    headless::script_menu(32778);
    EXPECT_TRUE(tray->TrackPopupMenu(TPM_RIGHTBUTTON, 300, 40, &dlg));
    pump();
    EXPECT_EQ(dlg.menu_commands, 1);

    CMenu* sys = dlg.GetSystemMenu(FALSE);
    ASSERT_TRUE(sys);
    CString about(tv::win::load_string(nullptr, 101));
    sys->AppendMenu(MF_SEPARATOR);
    // 16 is the custom id that OnSysCommand records but never passes on to the default handling.
    sys->AppendMenu(MF_STRING, 16, about);
    headless::script_menu(16);
    tv::win::track_system_menu(dlg, 10, 10);
    pump();
    EXPECT_EQ(dlg.sys_commands, std::vector<UINT>{16});
    dlg.DestroyWindow();
    // Destroying the dialog does not free a menu owned by a CMenu object.
    EXPECT_TRUE(::IsMenu(menu)) << "a loaded menu lives with its object";
}

} // namespace

namespace {

// A dialog that puts the focus on Cancel itself and says so by returning FALSE.
class CCancelFirstDlg : public CSettingsDlg {
public:
    using CSettingsDlg::CSettingsDlg;
    // Returns FALSE so the framework leaves the focus where GotoDlgCtrl put it.
    BOOL OnInitDialog() override {
        CSettingsDlg::OnInitDialog();
        GotoDlgCtrl(GetDlgItem(IDCANCEL));
        return FALSE;
    }
};

TEST_F(FrameworkDialogTest, InitDialogReturningFalseKeepsItsOwnFocus) {
    CCancelFirstDlg dlg(&owner);
    int focus_id = 0;
    dlg.step = [&](CSettingsDlg& d) {
        focus_id = ::GetDlgCtrlID(::GetFocus());
        d.keys(VK_TAB);
        // Cancel is the last tab stop, so Tab wraps around to the first edit.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(d, 301)) << "Tab goes on from there, wrapping";
        d.NextDlgCtrl();
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(d, 302));
        // a starts at 1, so a result of 0 shows that EM_GETSEL wrote to it.
        DWORD a = 1, b = 0;
        d.SendDlgItemMessage(302, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(b, 1u) << "the edit's text (\"3\") is selected, ready to be typed over";
        d.keys(VK_ESCAPE);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(focus_id, IDCANCEL);
}

// GetSystemMenu works on a plain window wrapped in CWnd, not only on dialogs.
TEST_F(FrameworkDialogTest, SystemMenuOfAnyWindow) {
    CMenu* sys = owner.GetSystemMenu(FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->GetMenuItemID(0), UINT(SC_RESTORE));
    // Passing TRUE reverts to the default menu and returns null.
    EXPECT_EQ(owner.GetSystemMenu(TRUE), nullptr) << "revert gives the default back";
}

} // namespace
