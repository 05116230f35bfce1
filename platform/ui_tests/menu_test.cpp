// Menus from resources and code, tracked through the headless display's
// scripted answers, and the system menu.
#include "ui_env.h"

using namespace tvtest;
using namespace uitest;
namespace headless = tv::headless;

namespace {

// Tests the Win32 menu calls through the headless display, which answers each tracked menu with
// the id set by script_menu and records every menu shown with its position, texts and item states.
// MenuTest's owner window stores each WM_COMMAND and WM_SYSCOMMAND in got and still returns
// kDefault, so default handling such as SC_CLOSE keeps working. The tests cover resource menu 136,
// menus built in code, which answers produce a command and which do not, and the per-window system
// menu opened by code, by the mouse and by Alt+Space.
class MenuTest : public WinTest {
protected:
    HWND owner = nullptr;
    std::vector<std::pair<UINT, WPARAM>> got; // WM_COMMAND / WM_SYSCOMMAND seen

    void SetUp() override {
        WinTest::SetUp();
        owner = make_window(L"TestWnd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
        set_handler(owner, [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
            if (msg == WM_COMMAND || msg == WM_SYSCOMMAND)
                got.emplace_back(msg, wp);
            return kDefault;
        });
        pump();
    }
};

TEST_F(MenuTest, ResourceMenuHasItsPopupsIdsSeparatorsAndStates) {
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(136));
    ASSERT_TRUE(bar);
    HMENU tray = GetSubMenu(bar, 0);
    ASSERT_TRUE(tray);
    // Six items: 32777 at position 0, a separator at 2, and a pop-up at 4.
    ASSERT_EQ(GetMenuItemCount(tray), 6);
    EXPECT_EQ(GetMenuItemID(tray, 0), 32777u);
    EXPECT_EQ(GetMenuItemID(tray, 2), 0u) << "separator";
    EXPECT_TRUE(GetMenuState(tray, 32779, MF_BYCOMMAND) & MF_GRAYED);
    // Searching by command goes into sub-menus, so 32790 is found even though it is not a direct
    // item of tray.
    EXPECT_TRUE(GetMenuState(tray, 32790, MF_BYCOMMAND) & MF_CHECKED) << "found in a sub-menu";
    wchar_t text[64];
    GetMenuStringW(tray, 32779, text, 64, MF_BYCOMMAND);
    // GetMenuString returns the text as stored, with & and && kept. The display shows it
    // differently.
    EXPECT_STREQ(text, L"&Settings && more");
    EXPECT_EQ(GetMenuItemID(tray, 4), UINT(-1)) << "a pop-up has no id";

    EXPECT_TRUE(DeleteMenu(tray, 32777, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(tray), 5);
    EXPECT_FALSE(DeleteMenu(tray, 32777, MF_BYCOMMAND)) << "gone already";
    // An id that is not in the menu gives -1, not a previous state.
    EXPECT_EQ(EnableMenuItem(tray, 12345, MF_GRAYED), UINT(-1));
    EXPECT_TRUE(DestroyMenu(bar));
    // Destroying the bar also destroys its sub-menus, so tray becomes invalid.
    EXPECT_FALSE(IsMenu(tray)) << "sub-menus go with their menu";
}

TEST_F(MenuTest, MalformedMenuTextGivesNoMenu) {
    // Each text is malformed in a different way: no END, a missing id, a bare id, a stray END, and
    // an unclosed quote. Each one must give null rather than a partial menu.
    for (const wchar_t* bad : {L"POPUP \"a\"\n MENUITEM \"x\", 1\n", L"MENUITEM \"x\"",
                               L"POPUP \"a\" MENUITEM x, 1 END", L"END", L"POPUP \"unclosed"})
        EXPECT_EQ(tv::win::menu_from_text(bad), nullptr) << bad;
}

TEST_F(MenuTest, ChosenItemReachesTheOwnerAsCommand) {
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(136));
    HMENU tray = GetSubMenu(bar, 0);
    headless::script_menu(32778);
    // Without TPM_RETURNCMD the call returns nonzero, and the chosen id reaches the owner as
    // WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(tray, TPM_RIGHTBUTTON, 250, 130, 0, owner, nullptr));
    pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(UINT(WM_COMMAND), WPARAM(32778)));

    auto shown = headless::menus_shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().x, 250);
    EXPECT_EQ(shown.back().y, 130);
    // The display drops the single & and shows && as a single &.
    EXPECT_EQ(shown.back().texts[3], L"Settings & more") << "mnemonics are not shown";
    EXPECT_TRUE(shown.back().items[3].disabled);
    EXPECT_TRUE(shown.back().items[2].separator);
    DestroyMenu(bar);
}

TEST_F(MenuTest, DismissedStaleOrGreyedAnswersDeliverNothing) {
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(136));
    HMENU tray = GetSubMenu(bar, 0);
    struct Case {
        unsigned answer;
        const char* why;
    } cases[] = {{0, "dismissed"}, {32779, "greyed item"}, {4242, "not in this menu"}};
    for (const Case& c : cases) {
        headless::script_menu(c.answer);
        // Each of these answers must make TrackPopupMenu fail and post nothing.
        EXPECT_FALSE(TrackPopupMenu(tray, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr)) << c.why;
        pump();
        EXPECT_TRUE(got.empty()) << c.why;
    }
    DestroyMenu(bar);
}

TEST_F(MenuTest, ReturnCmdAndNoNotifyKeepTheOwnerOutOfIt) {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 7, L"seven");
    AppendMenuW(m, MF_STRING | MF_CHECKED, 8, L"eight");
    // CheckMenuItem returns the previous state, which is MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(m, 8, MF_UNCHECKED), DWORD(MF_CHECKED));
    headless::script_menu(8);
    // With TPM_RETURNCMD the id comes back as the result, and with TPM_NONOTIFY nothing is sent to
    // the owner.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, owner, nullptr), 8);
    headless::script_menu(7);
    // Without TPM_RETURNCMD the call still succeeds, but TPM_NONOTIFY keeps WM_COMMAND from being
    // sent.
    EXPECT_TRUE(TrackPopupMenu(m, TPM_NONOTIFY, 0, 0, 0, owner, nullptr));
    pump();
    EXPECT_TRUE(got.empty());
    // The display shows item 8 unchecked, as the earlier CheckMenuItem left it.
    EXPECT_FALSE(headless::menus_shown().back().items[1].checked);
    DestroyMenu(m);
}

TEST_F(MenuTest, SystemMenuItemsSendSysCommand) {
    HMENU sys = GetSystemMenu(owner, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetSystemMenu(owner, FALSE), sys) << "one per window";
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(sys); ++i)
        ids.push_back(GetMenuItemID(sys, i));
    // The default items in order. The 0 is the separator before SC_CLOSE.
    EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0,
                                      SC_CLOSE}));
    EXPECT_TRUE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED) << "not minimised";

    AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(sys, MF_STRING, 16, tv::win::load_string(nullptr, 101).c_str());
    headless::script_menu(16);
    tv::win::track_system_menu(owner, 120, 120);
    pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(UINT(WM_SYSCOMMAND), WPARAM(16)));
    // The shown text of the appended item has its mnemonic marker removed, which is why it differs
    // from the string resource.
    EXPECT_EQ(headless::menus_shown().back().texts.back(), L"关于 Moorfell(A)...");

    headless::script_menu(SC_CLOSE);
    TrackPopupMenu(sys, 0, 120, 120, 0, owner, nullptr);
    pump();
    // The handler records SC_CLOSE and returns kDefault, and the default handling destroys the
    // window.
    EXPECT_FALSE(IsWindow(owner)) << "SC_CLOSE closes through the default handling";
    EXPECT_FALSE(IsMenu(sys)) << "the system menu goes with its window";
}

} // namespace

namespace {

TEST_F(MenuTest, RightClickOnTheCaptionOrAltSpaceOpensTheSystemMenu) {
    RECT wr;
    GetWindowRect(owner, &wr);
    // mouse_button takes window-relative coordinates, so this y falls inside the caption, just
    // below its middle.
    int caption_y = GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    std::size_t shown = headless::menus_shown().size();
    headless::script_menu(SC_MINIMIZE);
    headless::mouse_button(owner, tv::drv::MouseButton::right, true, 60, caption_y);
    headless::mouse_button(owner, tv::drv::MouseButton::right, false, 60, caption_y);
    pump();
    ASSERT_EQ(headless::menus_shown().size(), shown + 1);
    // The menu opens at the pointer in screen coordinates: the window's left edge plus 60.
    EXPECT_EQ(headless::menus_shown().back().x, wr.left + 60) << "at the pointer";
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), std::make_pair(UINT(WM_SYSCOMMAND), WPARAM(SC_MINIMIZE)));

    got.clear();
    // Alt held down while Space is pressed and released opens the system menu.
    headless::key(owner, VK_MENU, true, tv::drv::kModAlt);
    headless::key(owner, VK_SPACE, true, tv::drv::kModAlt);
    headless::key(owner, VK_SPACE, false, tv::drv::kModAlt);
    headless::key(owner, VK_MENU, false);
    pump();
    EXPECT_EQ(headless::menus_shown().size(), shown + 2);
    // Only the first menu had an answer scripted, so this one is dismissed and nothing is chosen.
    EXPECT_TRUE(got.empty()) << "dismissed: nothing chosen";

    // A click in the client area is the program's own business.
    headless::mouse_button(owner, tv::drv::MouseButton::right, true, 100, 100);
    headless::mouse_button(owner, tv::drv::MouseButton::right, false, 100, 100);
    pump();
    // The count has not changed: no menu was opened by the client-area click.
    EXPECT_EQ(headless::menus_shown().size(), shown + 2);
}

} // namespace
