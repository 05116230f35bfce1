// Dialogs from templates: modal loops over a disabled owner, default and
// cancel keys, dialog units, item helpers and creation failures.
#include "ui_env.h"

#include "gfx/gdi.h"

#include <functional>
#include <map>

using namespace tvtest;
using namespace uitest;
namespace headless = tv::headless;

namespace {

constexpr UINT kScript = WM_APP + 1; // posted to run a test's step inside the modal loop

// Of the five items, only 101, 7, IDCANCEL and 102 carry WS_TABSTOP, in that template order, which
// the Tab test expects. The leading Static has none, so edit 101 takes the first focus; 7 is the
// default push button and one of the ids script_proc ends on.
const DLGITEMTEMPLATEW kItems[] = {
    {L"Static", L"名称:", 100, 7, 7, 40, 10, WS_VISIBLE},
    {L"Edit", L"", 101, 50, 5, 100, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {L"Button", L"确定", 7, 40, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {L"Button", L"取消", IDCANCEL, 100, 40, 50, 14, WS_VISIBLE | WS_TABSTOP},
    {L"Button", L"check", 102, 7, 25, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
};
// Template 500, 160 by 62 dialog units, without WS_VISIBLE, which is why the modeless test finds
// it hidden.
const DLGTEMPLATEW kDialog{
    500,         DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,           L"对话框",
    0,           0,
    160,         62,
    L"微软雅黑", 9,
    kItems,      std::size(kItems)};
// Table of the one template, id 500; loading by any other id or by a name fails, as the
// bad-template test shows.
const tv::win::DialogTable g_dialogs{&kDialog, 1};

// A dialog procedure whose steps a test sets.
struct Script {
    // Runs inside WM_INITDIALOG, before the modal loop, so it can end the dialog before it shows.
    std::function<void(HWND)> init;
    // Runs when the posted kScript arrives, so it executes inside the running modal loop.
    std::function<void(HWND)> step;
    // The id of each BN_CLICKED the dialog received, in order.
    std::vector<int> commands;
};
// Maps a dialog to its Script. It is filled at WM_INITDIALOG from the creation parameter, so
// messages that arrive earlier find no entry and get FALSE.
std::map<HWND, Script*> g_scripts;

INT_PTR script_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG)
        g_scripts[dlg] = reinterpret_cast<Script*>(lp);
    auto it = g_scripts.find(dlg);
    if (it == g_scripts.end())
        return FALSE;
    Script* s = it->second;
    switch (msg) {
    case WM_INITDIALOG:
        if (s->init)
            s->init(dlg);
        // Posting instead of calling step defers it until the modal loop starts pulling messages.
        PostMessageW(dlg, kScript, 0, 0);
        return TRUE;
    case kScript:
        if (s->step)
            s->step(dlg);
        if (!tv::win::dialog_ended(dlg, nullptr))
            EndDialog(dlg, -99); // a step that failed must not leave the test waiting
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED)
            s->commands.push_back(LOWORD(wp));
        // 7 and IDCANCEL end the dialog with their own id as its result, whether the command came
        // from a click, Return, Escape or WM_CLOSE.
        if (LOWORD(wp) == 7 || LOWORD(wp) == IDCANCEL)
            EndDialog(dlg, LOWORD(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

// Declared ahead because dialog_keys drains the queue with it.
void dialog_pump(HWND dlg);

// Keys typed into a running dialog, handled the way its modal loop does.
void dialog_keys(HWND dlg, unsigned vk, unsigned mods = 0) {
    // Shift goes down and up as a key of its own around the key, in addition to the mods flag.
    if (mods & tv::drv::kModShift)
        headless::key(dlg, VK_SHIFT, true);
    headless::key(dlg, vk, true, mods);
    headless::key(dlg, vk, false, mods);
    if (mods & tv::drv::kModShift)
        headless::key(dlg, VK_SHIFT, false);
    // The key events are queued, so the pump delivers them through IsDialogMessageW before
    // returning.
    dialog_pump(dlg);
}

// Drains what is queued without waiting. IsDialogMessageW gets each message first, and only
// messages it does not handle are translated and dispatched.
void dialog_pump(HWND dlg) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
}

class DialogTest : public WinTest {
protected:
    HWND owner = nullptr;
    void SetUp() override {
        WinTest::SetUp();
        // The owner starts visible and enabled, so tests can check that it is disabled during a
        // modal dialog and enabled again afterwards.
        owner = make_window(L"TestWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 700, 500});
        pump();
    }
};

TEST_F(DialogTest, ReturnGivesTheDefaultButtonAndTheOwnerIsDisabledMeanwhile) {
    Script script;
    bool owner_enabled_inside = true;
    // Checked from inside the loop, because once DialogBoxParamW returns the owner must already be
    // enabled again.
    script.step = [&](HWND dlg) {
        owner_enabled_inside = IsWindowEnabled(owner);
        EXPECT_TRUE(IsWindowVisible(dlg));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101)) << "the first tab stop";
        dialog_keys(dlg, VK_RETURN);
    };
    // The Script's address travels as the init parameter, which script_proc stores at
    // WM_INITDIALOG.
    INT_PTR r = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), owner, script_proc,
                                reinterpret_cast<LPARAM>(&script));
    EXPECT_EQ(r, 7) << "the BS_DEFPUSHBUTTON's id";
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(script.commands, std::vector<int>{7});
}

TEST_F(DialogTest, EscapeCancelsAndDefIdMovesTheDefault) {
    struct Case {
        unsigned key;
        int def_id;
        INT_PTR want;
        const char* why;
    } cases[] = {{VK_ESCAPE, 0, IDCANCEL, "Escape is IDCANCEL"},
                 {VK_RETURN, IDCANCEL, IDCANCEL, "DM_SETDEFID names the Return button"}};
    // Each case runs a fresh modal dialog. DM_SETDEFID to IDCANCEL makes Return press Cancel and
    // returns button 7 to a plain BS_PUSHBUTTON.
    for (const Case& c : cases) {
        Script script;
        script.step = [&](HWND dlg) {
            if (c.def_id) {
                SendMessageW(dlg, DM_SETDEFID, WPARAM(c.def_id), 0);
                EXPECT_EQ(LOWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), c.def_id);
                EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, 7), GWL_STYLE) & BS_TYPEMASK,
                          BS_PUSHBUTTON)
                    << "the old default loses its look";
            }
            dialog_keys(dlg, c.key);
        };
        EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), owner, script_proc,
                                  reinterpret_cast<LPARAM>(&script)),
                  c.want)
            << c.why;
    }
}

TEST_F(DialogTest, ModalDialogOpenedFromAModalDialog) {
    Script inner, outer;
    HWND outer_dlg = nullptr;
    bool outer_enabled_inside = true;
    INT_PTR inner_result = 0;
    // The inner dialog is owned by the outer one and disables it, while the main owner stays
    // disabled by the outer dialog throughout.
    inner.step = [&](HWND dlg) {
        outer_enabled_inside = IsWindowEnabled(outer_dlg);
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), outer_dlg);
        dialog_keys(dlg, VK_ESCAPE);
    };
    outer.step = [&](HWND dlg) {
        outer_dlg = dlg;
        // The nested DialogBoxParamW returns only after Escape has ended the inner dialog with
        // IDCANCEL.
        inner_result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), dlg, script_proc,
                                       reinterpret_cast<LPARAM>(&inner));
        EXPECT_TRUE(IsWindowEnabled(dlg)) << "the inner dialog gives its owner back";
        EXPECT_FALSE(IsWindowEnabled(owner)) << "the outer one still holds the main window";
        EndDialog(dlg, 42);
    };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), owner, script_proc,
                              reinterpret_cast<LPARAM>(&outer)),
              42);
    EXPECT_EQ(inner_result, IDCANCEL);
    EXPECT_FALSE(outer_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(outer_dlg)) << "a modal dialog is destroyed when it ends";
}

TEST_F(DialogTest, EndDialogInInitDialogNeverShowsIt) {
    Script script;
    // kScript is still posted after init returns, yet the dialog ended first, so step must never
    // run and 5 comes back.
    script.init = [](HWND dlg) { EndDialog(dlg, 5); };
    script.step = [](HWND) { ADD_FAILURE() << "the loop must not run"; };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), owner, script_proc,
                              reinterpret_cast<LPARAM>(&script)),
              5);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, BadTemplatesAndOwnersFailClearly) {
    // 4711 is not in g_dialogs and a name is not an id, so both loads return -1; the same holds
    // for a null template and for an owner cast from a constant.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(4711), owner, script_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, L"name", owner, script_proc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, script_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), reinterpret_cast<HWND>(0x7FFF0000),
                              script_proc, 0),
              -1);
    // An item class that names no window class, or no class at all, makes
    // CreateDialogIndirectParamW return nullptr.
    const DLGITEMTEMPLATEW unknown[] = {{L"NoSuchClass", L"", 1, 0, 0, 10, 10, WS_VISIBLE}};
    DLGTEMPLATEW t = kDialog;
    t.items = unknown;
    t.item_count = 1;
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &t, owner, nullptr, 0), nullptr);
    const DLGITEMTEMPLATEW no_class[] = {{nullptr, L"", 1, 0, 0, 10, 10, WS_VISIBLE}};
    t.items = no_class;
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &t, owner, nullptr, 0), nullptr);
    // items is null while item_count stays 5, which yields a dialog with no children; cx of -50
    // yields a client width of 0.
    DLGTEMPLATEW odd = kDialog;
    odd.items = nullptr; // a count without a table
    odd.cx = -50;
    HWND empty = CreateDialogIndirectParamW(nullptr, &odd, owner, nullptr, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(GetWindow(empty, GW_CHILD), nullptr);
    RECT rc;
    GetClientRect(empty, &rc);
    EXPECT_EQ(rc.right, 0);
    t.items = unknown;
    // With DS_NOFAILCREATE the bad item is left out and the dialog is still created; being
    // modeless, it leaves the owner enabled.
    t.style |= DS_NOFAILCREATE;
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, owner, nullptr, 0);
    EXPECT_TRUE(dlg) << "DS_NOFAILCREATE skips the control";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ModelessDialogItemsAndHelpers) {
    HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(500), owner, nullptr, 0);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(IsWindowVisible(dlg)) << "no WS_VISIBLE in the template";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "modeless leaves the owner alone";
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);

    // Each case sets the edit text and reads it back as a number. Surrounding spaces are skipped,
    // "-7" fails when unsigned, 4294967296 overflows 32 bits and 2147483648 is past a signed int,
    // while 4294967295 is the unsigned maximum.
    struct IntCase {
        const wchar_t* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    } ints[] = {{L"42", FALSE, 42, TRUE},        {L" -7 ", TRUE, UINT(-7), TRUE},
                {L"-7", FALSE, 0, FALSE},        {L"12a", TRUE, 0, FALSE},
                {L"", TRUE, 0, FALSE},           {L"4294967296", FALSE, 0, FALSE},
                {L"2147483648", TRUE, 0, FALSE}, {L"4294967295", FALSE, 4294967295u, TRUE}};
    for (const IntCase& c : ints) {
        SetDlgItemTextW(dlg, 101, c.text);
        // ok starts at 2, neither TRUE nor FALSE, so a call that never writes it fails the check.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 101, &ok, c.is_signed), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // UINT(-15) with the signed flag set formats as "-15".
    SetDlgItemInt(dlg, 101, UINT(-15), TRUE);
    wchar_t buf[32];
    GetDlgItemTextW(dlg, 101, buf, 32);
    EXPECT_STREQ(buf, L"-15");
    // Id 999 names no item, so nothing is copied and 0 is returned.
    EXPECT_EQ(GetDlgItemTextW(dlg, 999, buf, 32), 0u);

    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 0u);
    CheckDlgButton(dlg, 102, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 1u);
    EXPECT_EQ(SendDlgItemMessageW(dlg, 102, BM_GETCHECK, 0, 0), BST_CHECKED);

    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
    struct Case {
        const wchar_t* face;
        int points;
    } fonts[] = {{L"微软雅黑", 9}, {L"Tahoma", 8}, {L"宋体", 12}, {L"Tahoma", 20}};
    for (const Case& c : fonts) {
        DLGTEMPLATEW t = kDialog;
        t.font_face = c.face;
        t.font_points = c.points;
        t.cx = 200;
        t.cy = 100;
        HWND dlg = CreateDialogIndirectParamW(nullptr, &t, owner, nullptr, 0);
        ASSERT_TRUE(dlg);
        // The same measurement done by hand on an independent font object.
        HFONT f =
            CreateFontW(-(c.points * 96 + 36) / 72, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, c.face);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        SIZE ext{};
        GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                              &ext);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(f);
        // bx is the rounded average width of the 52 letters and by is the font height; these are
        // the dialog base units.
        int bx = (ext.cx + 26) / 52, by = tm.tmHeight;

        RECT client;
        GetClientRect(dlg, &client);
        // A dialog unit is bx/4 wide and by/8 tall, rounded. For example, with bx of 7, 200 units
        // are (1400 + 2) / 4 = 350 pixels.
        EXPECT_EQ(client.right, (200 * bx + 2) / 4) << c.face << c.points;
        EXPECT_EQ(client.bottom, (100 * by + 4) / 8) << c.face << c.points;
        RECT r{4, 8, 44, 18};
        // MapDialogRect must agree with MulDiv on the same units, so left 4 becomes 4 * bx / 4 =
        // bx.
        MapDialogRect(dlg, &r);
        EXPECT_EQ(r.left, MulDiv(4, bx, 4));
        EXPECT_EQ(r.bottom, MulDiv(18, by, 8));
        // Controls are placed in the same units.
        RECT edit;
        GetWindowRect(GetDlgItem(dlg, 101), &edit);
        EXPECT_EQ(edit.right - edit.left, MulDiv(100, bx, 4));
        DestroyWindow(dlg);
    }
    // GetDialogBaseUnits is checked only loosely: above 3 wide and above 8 high.
    LONG base = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(base), 3);
    EXPECT_GT(HIWORD(base), 8);
}

TEST(MulDivTest, RoundsHalfAwayFromZeroAndRejectsZeroAndOverflow) {
    // Each row is a, b, c and the result. 7*3/2 = 10.5 rounds to 11 and -10.5 to -11, 2.5 to 3,
    // 17.5 to 18, and 6*-1/4 = -1.5 to -2. A zero divisor gives -1, and so does 2^30*8/2 = 2^32,
    // which is beyond int.
    struct Case {
        int a, b, c, want;
    } cases[] = {{7, 3, 2, 11},  {-7, 3, 2, -11}, {5, 1, 2, 3},           {-5, 1, 2, -3},
                 {10, 7, 4, 18}, {1, 1, 0, -1},   {0x40000000, 8, 2, -1}, {6, -1, 4, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(DialogTest, CentredOverTheOwnerOrTheWorkArea) {
    DLGTEMPLATEW t = kDialog;
    t.style |= DS_CENTER;
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, owner, nullptr, 0);
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dlg, &d);
    // A tolerance of 1 allows for halving an odd width or height.
    EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);

    // Without an owner, the same template is centred on the work area.
    HWND lone = CreateDialogIndirectParamW(nullptr, &t, nullptr, nullptr, 0);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(lone, &d);
    EXPECT_NEAR((d.left + d.right) / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, (area.top + area.bottom) / 2, 1);
}

TEST_F(DialogTest, TabMovesAmongTabStopsAndCloseIsCancel) {
    Script script;
    std::vector<int> focus_ids;
    // Focus is recorded before each of four Tabs, giving 101, 7, IDCANCEL and 102 in template
    // order. The fourth Tab wraps to 101, and Shift+Tab returns to 102.
    script.step = [&](HWND dlg) {
        for (int i = 0; i < 4; ++i) {
            focus_ids.push_back(GetDlgCtrlID(GetFocus()));
            dialog_keys(dlg, VK_TAB);
        }
        dialog_keys(dlg, VK_TAB, tv::drv::kModShift);
        focus_ids.push_back(GetDlgCtrlID(GetFocus()));
        // WM_CLOSE becomes an IDCANCEL command; the pump delivers it, and script_proc ends the
        // dialog with it.
        SendMessageW(dlg, WM_CLOSE, 0, 0);
        dialog_pump(dlg);
    };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), owner, script_proc,
                              reinterpret_cast<LPARAM>(&script)),
              IDCANCEL);
    EXPECT_EQ(focus_ids, (std::vector<int>{101, 7, IDCANCEL, 102, 102}));
}

} // namespace

namespace {

// Template 600 places one control of each kind that the other tests use, plus a picture static and
// two radio buttons in one WS_GROUP, with IDOK as the default button.
const DLGITEMTEMPLATEW kAllItems[] = {
    {L"Static", L"用户名:", 200, 7, 9, 40, 10, WS_VISIBLE},
    {L"Edit", L"tarnvale 用户", 201, 50, 7, 110, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    {L"Static", MAKEINTRESOURCEW(131), 202, 170, 7, 20, 12, WS_VISIBLE | SS_BITMAP},
    {L"Button", L"记住我", 203, 7, 26, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {L"Button", L"选项一", 204, 70, 26, 50, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {L"Button", L"选项二", 205, 125, 26, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {L"ComboBox", L"", 206, 7, 40, 100, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {L"Edit", L"", 207, 7, 58, 150, 40,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY},
    {L"ScrollBar", L"", 208, 165, 40, 10, 58, WS_VISIBLE | SBS_VERT},
    {L"Button", L"确定", IDOK, 70, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {L"Button", L"取消", IDCANCEL, 125, 104, 50, 14, WS_VISIBLE | WS_TABSTOP},
};
// Unlike kDialog, it carries WS_VISIBLE, so it shows as soon as it is created.
const DLGTEMPLATEW kAll{600,         DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                        0,           L"所有控件",
                        0,           0,
                        190,         124,
                        L"微软雅黑", 9,
                        kAllItems,   std::size(kAllItems)};

} // namespace

TEST_F(DialogTest, DialogWithEveryControlPaints) {
    HWND dlg = CreateDialogIndirectParamW(nullptr, &kAll, owner, nullptr, 0);
    ASSERT_TRUE(dlg);
    SendDlgItemMessageW(dlg, 206, CB_ADDSTRING, 0, LPARAM(L"推荐应用"));
    SendDlgItemMessageW(dlg, 206, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dlg, 203, BST_CHECKED);
    CheckDlgButton(dlg, 205, BST_CHECKED);
    SetDlgItemTextW(dlg, 207,
                    L"Tarnvale\r\n\r\n在线使用视频、新闻、游戏、工具等应用\r\n"
                    L"在线应用、客户端应用、移动应用\r\nhttp://127.0.0.1:18080/");
    // The scroll bar gets a range of 0..10, a page of 3 and a position of 4.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 10, 3, 4, 0};
    SetScrollInfo(GetDlgItem(dlg, 208), SB_CTL, &si, TRUE);
    pump();
    save_shot(dlg, "dialog_all_controls");

    // The picture static shows the red bitmap resource at its place.
    RECT pic;
    GetWindowRect(GetDlgItem(dlg, 202), &pic);
    RECT wr;
    GetWindowRect(dlg, &wr);
    // The control's screen rectangle is shifted by the dialog's window origin, because
    // presented_pixel is given coordinates relative to the dialog window; 2 pixels in stays inside
    // the picture.
    EXPECT_EQ(headless::presented_pixel(dlg, pic.left - wr.left + 2, pic.top - wr.top + 2) &
                  0xFFFFFF,
              0xFF0000u);
    // The default button is framed in the accent colour, the other one is not.
    RECT ok, cancel;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    GetWindowRect(GetDlgItem(dlg, IDCANCEL), &cancel);
    EXPECT_EQ(headless::presented_pixel(dlg, ok.left - wr.left, ok.top - wr.top + 5) & 0xFFFFFF,
              0x0078D7u);
    EXPECT_NE(headless::presented_pixel(dlg, cancel.left - wr.left, cancel.top - wr.top + 5) &
                  0xFFFFFF,
              0x0078D7u);
    // The text has four line breaks, so it has at least five lines. The check is only a lower
    // bound because long lines may wrap in the 150-unit-wide edit.
    EXPECT_EQ(SendDlgItemMessageW(dlg, 207, EM_GETLINECOUNT, 0, 0) >= 5, true);
}
