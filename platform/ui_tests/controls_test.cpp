// The standard controls driven through the headless display: typed text and
// clipboard keys in an edit, a scrolling read-only edit, combo box
// completion and selection, owner-draw buttons and scroll bar clicks.
#include "ui_env.h"

#include "gfx/gdi.h"

#include <climits>

using namespace tvtest;
using namespace uitest;
namespace headless = tv::headless;
using tv::drv::kModControl;
using tv::drv::kModShift;
using tv::drv::MouseButton;

namespace {

// Fixture that gives every test a visible popup whose handler records what controls report to
// their parent, so the assertions can read notifications, scroll messages and owner-draw states
// afterwards.
class ControlTest : public WinTest {
protected:
    // The parent of every control made in these tests; the rectangle in SetUp gives it 400 by 300
    // pixels.
    HWND top = nullptr;
    // Each WM_COMMAND as its id and notification code, in arrival order. Tests that replace the
    // top handler stop filling it unless their own handler pushes to it.
    std::vector<Notice> notices;
    std::vector<std::pair<UINT, WPARAM>> scrolls; // WM_VSCROLL / WM_HSCROLL from controls
    std::vector<UINT> draw_states;                // itemState of each WM_DRAWITEM
    // Optional hook run after a WM_COMMAND is recorded, so a test can act as the owner while the
    // control is still inside its notification.
    std::function<void(int id, int code, HWND ctl)> on_command;

    void SetUp() override {
        WinTest::SetUp();
        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {50, 50, 450, 350});
        // Recording replaces the handling of WM_COMMAND, both scroll messages and WM_DRAWITEM, and
        // each returns a handled result; every other message gets kDefault.
        set_handler(top, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == WM_COMMAND) {
                notices.push_back({LOWORD(wp), HIWORD(wp)});
                if (on_command)
                    on_command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
                return 0;
            }
            if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
                scrolls.emplace_back(msg, wp);
                return 0;
            }
            if (msg == WM_DRAWITEM) {
                // Only itemState is kept, not the struct that lp points to.
                draw_states.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lp)->itemState);
                // TRUE tells the control that the parent drew the item.
                return TRUE;
            }
            return kDefault;
        });
        // Drains pending messages so the window's creation and first paint are done before a test
        // body starts.
        pump();
    }
    // Counts only entries where both the id and the code match, so notifications from other
    // controls or of other kinds don't add up.
    int count(int id, int code) const {
        return int(std::count(notices.begin(), notices.end(), Notice{id, code}));
    }
    // EM_GETSEL fills start and end through the pointers in both parameters; with the last two of
    // five characters selected, this gives (3, 5).
    std::pair<DWORD, DWORD> sel(HWND edit) {
        DWORD a = 0, b = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {a, b};
    }
};

TEST_F(ControlTest, EditTakesTypedChineseSelectionAndClipboardKeys) {
    HWND edit = make_control(L"Edit", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 34}, top, 21);
    SetFocus(edit);
    pump();
    EXPECT_EQ(count(21, EN_SETFOCUS), 1);
    headless::type_text(top, L"abc中文");
    pump();
    EXPECT_EQ(text_of(edit), L"abc中文");
    EXPECT_EQ(count(21, EN_CHANGE), 5) << "one change per code point";

    // Two Shift+Left presses from the end at 5 select indexes 3 to 5, the two Chinese characters.
    press(top, VK_LEFT, kModShift);
    press(top, VK_LEFT, kModShift);
    EXPECT_EQ(sel(edit), std::make_pair(DWORD(3), DWORD(5)));
    press(top, 'C', kModControl);
    EXPECT_EQ(headless::clipboard_text(), L"中文");
    press(top, VK_HOME);
    // Home put the caret at 0, so the paste goes in front and leaves the caret at 2, after the
    // pasted pair.
    press(top, 'V', kModControl);
    EXPECT_EQ(text_of(edit), L"中文abc中文");
    // Shift+End from 2 selects the remaining five characters, "abc中文", and the cut removes them
    // and puts them on the clipboard.
    press(top, VK_END, kModShift);
    press(top, 'X', kModControl);
    EXPECT_EQ(text_of(edit), L"中文");
    EXPECT_EQ(headless::clipboard_text(), L"abc中文");
    // Backspace at the end deletes the last character and Delete at the start deletes the first,
    // which empties the two-character text.
    press(top, VK_BACK);
    press(top, VK_HOME);
    press(top, VK_DELETE);
    EXPECT_EQ(text_of(edit), L"");
    // Select-all on empty text gives the empty range (0, 0).
    press(top, 'A', kModControl);
    EXPECT_EQ(sel(edit), std::make_pair(DWORD(0), DWORD(0)));

    // A line break from the clipboard ends what a single line takes.
    headless::set_clipboard_text(L"one\r\ntwo");
    press(top, 'V', kModControl);
    EXPECT_EQ(text_of(edit), L"one");
}

TEST_F(ControlTest, EditSelectionByMouseLimitAndReadOnly) {
    HWND edit = make_control(L"Edit", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 300, 34}, top, 22,
                             L"hello world");
    // The press is at x 2 and the release at x 280, past the end of the text, so the drag selects
    // everything and also gives the edit focus.
    headless::mouse_button(top, MouseButton::left, true, on_top(edit, 2, 8).x,
                           on_top(edit, 2, 8).y);
    POINT far = on_top(edit, 280, 8);
    headless::mouse_move(top, far.x, far.y);
    headless::mouse_button(top, MouseButton::left, false, far.x, far.y);
    pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(sel(edit), std::make_pair(DWORD(0), DWORD(11))) << "dragged over all of it";

    // Each row is a key, its modifiers and the selection expected after it. Rows run in order,
    // each starting where the last left the caret: from 11, Ctrl+Left stops at 6, the start of
    // "world", Ctrl+Shift+Left extends back to 0, then Ctrl+Right collapses at 6 and moves on to
    // 11.
    struct Word {
        unsigned vk;
        unsigned mods;
        std::pair<DWORD, DWORD> sel;
    } words[] = {{VK_END, 0, {11, 11}},
                 {VK_LEFT, kModControl, {6, 6}},
                 {VK_LEFT, kModControl | kModShift, {0, 6}},
                 {VK_RIGHT, kModControl, {6, 6}},
                 {VK_RIGHT, kModControl, {11, 11}}};
    for (const Word& w : words) {
        press(top, w.vk, w.mods);
        EXPECT_EQ(sel(edit), w.sel);
    }

    // Selecting everything first makes the typed text replace "hello world", so the limit of 3 is
    // what refuses the 'd'.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    headless::type_text(top, L"abcd");
    pump();
    EXPECT_EQ(text_of(edit), L"abc");
    // EN_MAXTEXT must arrive at least once when the fourth letter is refused.
    EXPECT_GE(count(22, EN_MAXTEXT), 1);

    // The style bit is checked after EM_SETREADONLY, then typing, Backspace and Ctrl+X are each
    // tried against the text.
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    headless::type_text(top, L"x");
    press(top, VK_BACK);
    press(top, 'X', kModControl);
    EXPECT_EQ(text_of(edit), L"abc") << "read-only keeps its text";
    // EM_REPLACESEL on the range 1 to 2 swaps the 'b' for "Z".
    SendMessageW(edit, EM_SETSEL, 1, 2);
    SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(L"Z"));
    EXPECT_EQ(text_of(edit), L"aZc") << "the program may still change it";
}

TEST_F(ControlTest, ReadOnlyMultiLineEditScrollsALongText) {
    HWND edit = make_control(L"Edit", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                             {10, 10, 210, 130}, top, 23);
    // Forty lines, each ended by CRLF, plus a final "end" make 41 lines, so the vertical range
    // runs from 0 to 40.
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += L"第 " + std::to_wstring(i) + L" 行\r\n";
    text += L"end";
    SetWindowTextW(edit, text.c_str());
    pump();
    save_shot(top, "multiline_edit_top");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 41);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(edit, SB_VERT, &si);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 40);
    // The page must hold more than two lines but fewer than all 41, so the bar has room to move.
    EXPECT_GT(si.nPage, 2u);
    EXPECT_LT(si.nPage, 41u);
    EXPECT_EQ(si.nPos, 0);

    // area is the edit's client rectangle in top coordinates. It is hashed before and after
    // scrolling to show that the visible text changed.
    RECT client;
    GetClientRect(edit, &client);
    POINT a = on_top(edit, 0, 0);
    RECT area{a.x, a.y, a.x + client.right, a.y + client.bottom};
    std::uint64_t before = pixels_hash(top, area);

    // The down arrow of the bar sits just right of the client area, at its bottom.
    POINT arrow = on_top(edit, client.right + 5, client.bottom - 5);
    // One click on the arrow scrolls a single line, so the first visible line and the bar position
    // both become 1.
    headless::click(top, arrow.x, arrow.y);
    pump();
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);
    EXPECT_NE(pixels_hash(top, area), before) << "the text moved up";

    // SB_BOTTOM sent directly scrolls to the last page. With a page of, say, 7 lines, the position
    // becomes 41 - 7 = 34, and the first visible line must equal it.
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    pump();
    GetScrollInfo(edit, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 41 - int(si.nPage)) << "the last page shows the end";
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), si.nPos);
    save_shot(top, "multiline_edit_bottom");
}

TEST_F(ControlTest, ComboCompletesATypedPrefixAsAnOwnerDoesOnEditUpdate) {
    HWND combo = make_control(L"ComboBox", CBS_DROPDOWN | WS_VSCROLL, {10, 10, 200, 150}, top, 31);
    for (const wchar_t* s : {L"Apple", L"banana", L"Apricot", L"香蕉"})
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
    // The completion a flat combo box does on CBN_EDITUPDATE.
    on_command = [&](int id, int code, HWND ctl) {
        // Only CBN_EDITUPDATE from this combo is handled; the other notifications still reach
        // notices but leave the text alone.
        if (id != 31 || code != CBN_EDITUPDATE)
            return;
        // The typed text and the caret range a..b are read before CB_SELECTSTRING, because a
        // successful select replaces the edit text with the whole matching item.
        std::wstring typed = text_of(ctl);
        DWORD a = 0, b = 0;
        SendMessageW(ctl, CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
        // CB_SELECTSTRING searches from the start (-1) for an item the typed text begins, in any
        // case, and returns CB_ERR when none matches.
        if (SendMessageW(ctl, CB_SELECTSTRING, WPARAM(-1), LPARAM(typed.c_str())) == CB_ERR) {
            // On no match, the typed text and caret are put back so the user's input stands, as
            // with "Aprx".
            SetWindowTextW(ctl, typed.c_str());
            SendMessageW(ctl, CB_SETEDITSEL, 0, MAKELPARAM(a, b));
            return;
        }
        // n is the typed length. With "Ap" typed, n is 2, so the completed tail is selected from 2
        // to the end (-1), which reads back as 2..5 in "Apple".
        int n = int(typed.size());
        // A caret before the end of the typed text means editing in the middle, so the selection
        // stays as it was instead of selecting the completion.
        if (int(b) < n)
            SendMessageW(ctl, CB_SETEDITSEL, 0, MAKELPARAM(a, b));
        else
            SendMessageW(ctl, CB_SETEDITSEL, 0, MAKELPARAM(n, -1));
    };
    SetFocus(combo);
    pump();
    EXPECT_EQ(count(31, CBN_SETFOCUS), 1);
    // The first letter completes to "Apple" with "pple" selected, so the second letter types over
    // that tail and completion runs again on "Ap".
    headless::type_text(top, L"ap");
    pump();
    EXPECT_EQ(text_of(combo), L"Apple");
    DWORD a = 0, b = 0;
    SendMessageW(combo, CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 5u) << "the completed part is selected";
    // Completion also made Apple, item 0, the current selection.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    headless::type_text(top, L"r");
    pump();
    EXPECT_EQ(text_of(combo), L"Apricot") << "typing over the selection completes again";
    // "x" replaces the selected "icot", giving "Aprx", which no item begins with.
    headless::type_text(top, L"x");
    pump();
    EXPECT_EQ(text_of(combo), L"Aprx") << "no match keeps what was typed";
    // The three typed letters raise CBN_EDITCHANGE at least three times in all.
    EXPECT_GE(count(31, CBN_EDITCHANGE), 3);
}

TEST_F(ControlTest, ComboFindAndSelectStrings) {
    HWND combo = make_control(L"ComboBox", CBS_DROPDOWNLIST, {10, 10, 200, 150}, top, 32);
    for (const wchar_t* s : {L"alpha", L"Beta", L"beta two", L"gamma"})
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
    // Each case sends a search message with a start index and a text. CB_FINDSTRING looks after
    // the start and wraps, so starting from 2 the next "be" prefix is item 1 again.
    struct Case {
        UINT msg;
        int start;
        const wchar_t* text;
        LRESULT want;
        const char* why;
    } cases[] = {
        {CB_FINDSTRING, -1, L"BE", 1, "prefix, any case"},
        {CB_FINDSTRING, 1, L"be", 2, "after the start"},
        {CB_FINDSTRING, 2, L"be", 1, "wraps around"},
        {CB_FINDSTRINGEXACT, -1, L"BETA", 1, "whole text, any case"},
        {CB_FINDSTRINGEXACT, -1, L"bet", CB_ERR, "a prefix is not exact"},
        {CB_FINDSTRING, -1, L"zzz", CB_ERR, "no match"},
        {CB_FINDSTRING, 99, L"g", 3, "a start out of range searches all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(combo, c.msg, WPARAM(c.start), LPARAM(c.text)), c.want) << c.why;
    // CB_SELECTSTRING finds by prefix and also selects, so "GAM" makes "gamma" the shown text.
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(L"GAM")), 3);
    EXPECT_EQ(text_of(combo), L"gamma");
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(L"q")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3) << "a failed select keeps the choice";
    wchar_t buf[32];
    // The return value is the text length without the terminator: "beta two" is 8.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 2, LPARAM(buf)), 8);
    EXPECT_STREQ(buf, L"beta two");
    // Index 9 is past the four items, so the length query fails.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
    // Deleting returns the remaining count, 3, and takes the selected item 3 with it.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 3, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "the chosen item went";
    // Inserting at 0 returns the new item's index; selecting index 7 then fails because only four
    // items exist.
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, LPARAM(L"zero")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    // notices is checked over the whole test, which includes the failed select and the deletion of
    // the chosen item.
    EXPECT_TRUE(notices.empty()) << "programs' own changes notify nothing";
}

TEST_F(ControlTest, DropListPicksWithTheMouseAndClosesOnAClickOutside) {
    HWND combo = make_control(L"ComboBox", CBS_DROPDOWNLIST, {10, 10, 200, 150}, top, 33);
    for (const wchar_t* s : {L"one", L"two", L"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
    RECT cr;
    GetClientRect(combo, &cr);
    // A height of 140 pixels was asked for, yet the client covers only the field.
    EXPECT_LT(cr.bottom, 40) << "the window is the selection field; the list opens below it";
    // Clicking the middle of the field opens the list, which takes the mouse capture; GetCapture
    // is how the test finds the list window.
    click_child(combo, 50, cr.bottom / 2);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(count(33, CBN_DROPDOWN), 1);
    HWND list = GetCapture();
    ASSERT_TRUE(list) << "the open list holds the pointer";
    save_shot(top, "combo_closed_field");
    save_shot(list, "combo_drop_list");
    int item_h = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // With rows item_h tall, y at 2.5 rows lands in the middle of the third row, "three" at index
    // 2.
    headless::click(list, 20, item_h * 2 + item_h / 2);
    pump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(count(33, CBN_SELCHANGE), 1);
    EXPECT_EQ(count(33, CBN_CLOSEUP), 1);

    click_child(combo, 50, cr.bottom / 2);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // (390, 290) is near the bottom-right corner of the 400 by 300 top window, away from the combo
    // and its list, so the click must only close the list.
    headless::click(top, 390, 290); // far from the list
    pump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "dismissing changes nothing";
    EXPECT_EQ(count(33, CBN_SELCHANGE), 1);

    // Up from index 2 selects 1 and raises a second CBN_SELCHANGE.
    press(top, VK_UP);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(count(33, CBN_SELCHANGE), 2) << "keys change the choice and say so";
}

TEST_F(ControlTest, OwnerDrawButtonIsDrawnSelectedWhilePressed) {
    HWND button = make_control(L"Button", BS_OWNERDRAW, {20, 20, 120, 50}, top, 41, L"OK");
    // Creating the owner-draw button makes it paint through SetUp's WM_DRAWITEM recorder;
    // draw_states.back() is always the latest paint.
    pump();
    ASSERT_FALSE(draw_states.empty());
    EXPECT_FALSE(draw_states.back() & ODS_SELECTED);
    POINT p = on_top(button, 10, 10);
    // A press alone repaints the button as pressed and focused; BN_CLICKED has to wait for a
    // release over the button.
    headless::mouse_button(top, MouseButton::left, true, p.x, p.y);
    pump();
    EXPECT_TRUE(draw_states.back() & ODS_SELECTED);
    EXPECT_TRUE(draw_states.back() & ODS_FOCUS);
    EXPECT_TRUE(notices.empty() || count(41, BN_CLICKED) == 0) << "no click before release";
    headless::mouse_button(top, MouseButton::left, false, p.x, p.y);
    pump();
    EXPECT_FALSE(draw_states.back() & ODS_SELECTED);
    EXPECT_EQ(count(41, BN_CLICKED), 1);

    // Released outside: no click.
    headless::mouse_button(top, MouseButton::left, true, p.x, p.y);
    // The pointer moves to (300, 250), away from the 100 by 30 button, before the release, so no
    // click is counted and the count stays 1.
    headless::mouse_move(top, 300, 250);
    headless::mouse_button(top, MouseButton::left, false, 300, 250);
    pump();
    EXPECT_EQ(count(41, BN_CLICKED), 1);
    // Disabling triggers a repaint whose state carries ODS_DISABLED.
    EnableWindow(button, FALSE);
    pump();
    EXPECT_TRUE(draw_states.back() & ODS_DISABLED);
}

TEST_F(ControlTest, CheckBoxesAndRadioGroupsToggleOnClick) {
    HWND check = make_control(L"Button", BS_AUTOCHECKBOX, {10, 10, 150, 30}, top, 51, L"check");
    HWND r1 =
        make_control(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, {10, 40, 150, 60}, top, 52, L"one");
    HWND r2 = make_control(L"Button", BS_AUTORADIOBUTTON, {10, 70, 150, 90}, top, 53, L"two");
    HWND other = make_control(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, {10, 100, 150, 120}, top,
                              54, L"other group");
    // "other" starts its own WS_GROUP, so checking r2 later must not clear it, while r1 and r2
    // share one group.
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    click_child(check, 5, 10);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    click_child(check, 5, 10);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    click_child(r1, 5, 10);
    click_child(r2, 5, 10);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group";
    // Four clicks reached buttons: the check box twice, then r1 and r2 once each.
    EXPECT_EQ(count(52, BN_CLICKED) + count(53, BN_CLICKED) + count(51, BN_CLICKED), 4);
}

TEST_F(ControlTest, ScrollBarClicksGiveTheirCodesAndPositions) {
    // The bar is 17 by 200 pixels; SetScrollInfo returns the new position, 40.
    HWND bar = make_control(L"ScrollBar", SBS_VERT, {300, 20, 317, 220}, top, 61);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 40, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 40);
    pump();
    // 200 pixels: arrows of 17, a track of 166, a thumb of 166*20/101 = 32 at
    // 17 + (166-32)*40/81 = 83.
    struct Case {
        int y;
        UINT code;
        const char* why;
    } cases[] = {{5, SB_LINEUP, "top arrow"},
                 {195, SB_LINEDOWN, "bottom arrow"},
                 {40, SB_PAGEUP, "track above the thumb"},
                 {160, SB_PAGEDOWN, "track below the thumb"}};
    // Each click gives the line or page code, then SB_ENDSCROLL on release, as WM_VSCROLL because
    // the bar is SBS_VERT. y 5 and 195 fall in the 17-pixel arrows; 40 and 160 fall in the track
    // above and below the thumb, which spans 83 to 115.
    for (const Case& c : cases) {
        scrolls.clear();
        click_child(bar, 8, c.y);
        ASSERT_EQ(scrolls.size(), 2u) << c.why;
        EXPECT_EQ(LOWORD(scrolls[0].second), c.code) << c.why;
        EXPECT_EQ(LOWORD(scrolls[1].second), SB_ENDSCROLL) << c.why;
        EXPECT_EQ(scrolls[0].first, UINT(WM_VSCROLL));
    }
    // The thumb follows the pointer; the owner is told where it is.
    scrolls.clear();
    // y 90 lands on the thumb. The 67-pixel drag gives SB_THUMBTRACK during the move and
    // SB_THUMBPOSITION at release; both carry the new position in the high word, where 67 * 81 /
    // 134 = 40.5 on top of 40 comes out as 80.
    POINT grab = on_top(bar, 8, 90);
    headless::mouse_button(top, MouseButton::left, true, grab.x, grab.y);
    headless::mouse_move(top, grab.x, grab.y + 67);
    headless::mouse_button(top, MouseButton::left, false, grab.x, grab.y + 67);
    pump();
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(LOWORD(scrolls[0].second), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(scrolls[0].second), 80) << "67 of 134 pixels of room: 40 more of 81";
    EXPECT_EQ(LOWORD(scrolls[1].second), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(scrolls[1].second), 80);
    EXPECT_EQ(LOWORD(scrolls[2].second), SB_ENDSCROLL);
    // SetUp's handler only records the messages and never sets the position, so it stays 40.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40) << "the owner moves the bar itself";

    // The cases run in sequence on the same bar, each keeping what the last left. A position of
    // 500 clamps to 100 - 20 + 1 = 81, -5 clamps to 0, and a page of 1000 clamps to the 101 values
    // of the range. Then come an inverted range and finally the widest range with a near-maximal
    // page.
    struct Clamp {
        SCROLLINFO in;
        int want_pos;
        UINT want_page;
    } clamps[] = {
        {{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 500, 0}, 81, 20},
        {{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -5, 0}, 0, 20},
        {{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 1000, 0, 0}, 0, 101},
        {{sizeof(SCROLLINFO), SIF_RANGE, 10, 5, 0, 0, 0}, 10, 1},
        {{sizeof(SCROLLINFO), SIF_ALL, INT_MIN, INT_MAX, 0x7FFFFFFF, 0, 0}, 0, 0x7FFFFFFF}};
    for (const Clamp& c : clamps) {
        SetScrollInfo(bar, SB_CTL, &c.in, FALSE);
        SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(bar, SB_CTL, &out);
        EXPECT_EQ(out.nPos, c.want_pos);
        EXPECT_EQ(out.nPage, c.want_page);
        pump(); // painting a bar with the extreme values must stay defined
    }
    // A drag over the widest range still lands on a position inside it.
    scrolls.clear();
    // After the last case the range spans INT_MIN to INT_MAX with a page of 0x7FFFFFFF, and the
    // drag starts at y 100 and runs 500 pixels past it.
    POINT mid = on_top(bar, 8, 100);
    headless::mouse_button(top, MouseButton::left, true, mid.x, mid.y);
    headless::mouse_move(top, mid.x, mid.y + 500);
    headless::mouse_button(top, MouseButton::left, false, mid.x, mid.y + 500);
    pump();
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &out);
    EXPECT_EQ(out.nPos, 0) << "the owner did not move it";
}

} // namespace

namespace {

TEST_F(ControlTest, AnyWindowWithWsVscrollHasAWorkingStandardBar) {
    HWND pane =
        make_window(L"TestWnd", WS_CHILD | WS_VISIBLE | WS_VSCROLL, {20, 20, 220, 220}, top, 70);
    // own collects the wParam of each WM_VSCROLL the pane gets from its built-in bar.
    std::vector<WPARAM> own;
    set_handler(pane, [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_VSCROLL) {
            EXPECT_EQ(lp, 0) << "a window's own bar has no control handle";
            own.push_back(wp);
            return 0;
        }
        return kDefault;
    });
    RECT client;
    GetClientRect(pane, &client);
    // The pane is 200 pixels wide, and the bar's width comes out of its client area.
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL)) << "the bar takes its width";

    // A range of 0..99 with a page of 10 leaves room to scroll, so the bar stays. Its down arrow,
    // 5 past the client's right edge and 5 above its bottom, gives SB_LINEDOWN then SB_ENDSCROLL.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(pane, SB_VERT, &si, TRUE);
    pump();
    click_child(pane, client.right + 5, client.bottom - 5);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(LOWORD(own[0]), SB_LINEDOWN);
    EXPECT_EQ(LOWORD(own[1]), SB_ENDSCROLL);

    // Nothing to scroll and no SIF_DISABLENOSCROLL: the bar goes and the client widens.
    si = {sizeof si, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};
    // A range of 0..5 fits inside a page of 10.
    SetScrollInfo(pane, SB_VERT, &si, TRUE);
    GetClientRect(pane, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_FALSE(GetWindowLongW(pane, GWL_STYLE) & WS_VSCROLL);
    // ShowScrollBar brings the bar back and narrows the client again.
    ShowScrollBar(pane, SB_VERT, TRUE);
    GetClientRect(pane, &client);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
}

} // namespace

namespace {

TEST_F(ControlTest, CaretBlinksOnTheTestClockAndPasswordsStayInside) {
    HWND edit = make_control(L"Edit", ES_PASSWORD | ES_AUTOHSCROLL, {10, 10, 200, 34}, top, 24);
    SetFocus(edit);
    pump();
    RECT c;
    GetClientRect(edit, &c);
    POINT caret = on_top(edit, 2, c.bottom / 2); // the caret of an empty box sits at the margin
    // The pixel under the caret is sampled right after focus and again after each 600-tick clock
    // advance: it changes after the first advance and returns after the second.
    std::uint32_t on = headless::presented_pixel(top, caret.x, caret.y);
    // The display learns where the caret is, for an input method's candidates.
    tv::drv::Rect shown = headless::window_state(top).text_caret;
    EXPECT_EQ(shown.left, caret.x);
    EXPECT_TRUE(shown.top <= caret.y && caret.y < shown.bottom);
    // advance_clock moves the test clock, so the blink is driven by the test.
    headless::advance_clock(600);
    pump();
    std::uint32_t off = headless::presented_pixel(top, caret.x, caret.y);
    EXPECT_NE(on, off) << "the caret blinks";
    headless::advance_clock(600);
    pump();
    EXPECT_EQ(headless::presented_pixel(top, caret.x, caret.y), on);

    headless::type_text(top, L"secret");
    pump();
    EXPECT_GT(headless::window_state(top).text_caret.left, caret.x) << "it follows the typing";
    // The clipboard is preset, so an unchanged "before" shows that neither the copy nor the cut
    // wrote to it.
    headless::set_clipboard_text(L"before");
    press(top, 'A', kModControl);
    press(top, 'C', kModControl);
    press(top, 'X', kModControl);
    EXPECT_EQ(headless::clipboard_text(), L"before") << "a password is never copied";
    EXPECT_EQ(text_of(edit), L"") << "cutting still removes it";
}

TEST_F(ControlTest, OwnerDrawComboMeasuresAndDrawsThroughItsParent) {
    std::vector<std::pair<UINT, UINT>> measured; // itemID, height given back
    std::vector<DRAWITEMSTRUCT> drawn;
    // This handler replaces SetUp's before the combo exists, because WM_MEASUREITEM arrives during
    // creation; as a result notices stays empty in this test.
    set_handler(top, [&](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mi->CtlType, UINT(ODT_COMBOBOX));
            // itemID -1 asks for the selection field's height, given 14, and other items get 20.
            // The expected list shows that CBS_OWNERDRAWFIXED asks only once, for item 0.
            mi->itemHeight = mi->itemID == UINT(-1) ? 14 : 20;
            measured.emplace_back(mi->itemID, mi->itemHeight);
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return kDefault;
    });
    HWND combo = make_control(L"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                              {10, 10, 200, 200}, top, 34);
    EXPECT_EQ(measured, (std::vector<std::pair<UINT, UINT>>{{UINT(-1), 14}, {0, 20}}));
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 14);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 20);
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"甲"));
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"乙"));
    // Selecting item 1 repaints the field, so the last WM_DRAWITEM is item 1 drawn with
    // ODS_COMBOBOXEDIT.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().itemID, 1u);
    EXPECT_TRUE(drawn.back().itemState & ODS_COMBOBOXEDIT) << "the selection field";
    EXPECT_EQ(drawn.back().hwndItem, combo);

    drawn.clear();
    // Opening the list draws each of the two items. Paints of the field are filtered out, and the
    // rows keep the measured height of 20 pixels.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    std::vector<DRAWITEMSTRUCT> items;
    for (const DRAWITEMSTRUCT& d : drawn)
        if (!(d.itemState & ODS_COMBOBOXEDIT))
            items.push_back(d);
    ASSERT_EQ(items.size(), 2u) << "each list item";
    EXPECT_EQ(items[1].rcItem.bottom - items[1].rcItem.top, 20);
    EXPECT_TRUE(items[1].itemState & ODS_SELECTED) << "the chosen one is highlighted";
    EXPECT_FALSE(items[0].itemState & ODS_SELECTED);
    SendMessageW(combo, CB_SETITEMHEIGHT, 0, 300);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 20) << "an absurd height is refused";
}

} // namespace

namespace {

TEST_F(ControlTest, LongDropListScrollsAndSortedBoxesInsertInOrder) {
    HWND combo =
        make_control(L"ComboBox", CBS_DROPDOWNLIST | CBS_SORT, {10, 10, 200, 120}, top, 35);
    // On a CBS_SORT box, CB_ADDSTRING places each string by order instead of at the end.
    for (const wchar_t* s : {L"delta", L"Alpha", L"charlie", L"bravo"})
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(s));
    wchar_t buf[16];
    std::vector<std::wstring> order;
    for (int i = 0; i < 4; ++i) {
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
        order.push_back(buf);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie", L"delta"}));
    // The thirty "item 1xx" strings sort after "delta", so indexes 0 to 3 still hold the first
    // four; with 34 items the list needs scrolling.
    for (int i = 0; i < 30; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM((L"item " + std::to_wstring(100 + i)).c_str()));

    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    HWND list = GetCapture();
    ASSERT_TRUE(list);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "more items than rows";
    int item_h = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // Three wheel notches downward (a negative delta) scroll three rows, so the click on the top
    // row picks index 3 and closes the list.
    headless::wheel(list, -WHEEL_DELTA * 3, 20, item_h / 2);
    pump();
    headless::click(list, 20, item_h / 2);
    pump();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3) << "three rows down";
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ControlTest, NotifyingStaticsReportClicksOthersLetThemThrough) {
    HWND label =
        make_control(L"Static", SS_NOTIFY | SS_CENTER, {10, 10, 100, 30}, top, 81, L"link");
    HWND plain = make_control(L"Static", SS_LEFT, {10, 40, 100, 60}, top, 82, L"text");
    std::vector<UINT> top_clicks;
    // This handler replaces SetUp's, so it records WM_COMMAND itself and also notes each left
    // press that reaches the top window.
    set_handler(top, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_COMMAND)
            notices.push_back({LOWORD(wp), HIWORD(wp)});
        if (msg == WM_LBUTTONDOWN)
            top_clicks.push_back(msg);
        return kDefault;
    });
    // The notifying label takes its click and reports STN_CLICKED. The plain one passes its click
    // on to the parent, and that is the single press in top_clicks.
    click_child(label, 5, 5);
    click_child(plain, 5, 5);
    EXPECT_EQ(count(81, STN_CLICKED), 1);
    EXPECT_EQ(count(82, STN_CLICKED), 0);
    EXPECT_EQ(top_clicks.size(), 1u) << "a plain label is transparent to the mouse";
}

} // namespace

namespace {

TEST_F(ControlTest, ControlsPaintWithTheBrushTheirParentChooses) {
    struct Case {
        const wchar_t* cls;
        DWORD style;
        UINT asked; // the WM_CTLCOLOR* message the control sends
        const char* why;
    } cases[] = {
        {L"Static", SS_LEFT, WM_CTLCOLORSTATIC, "label"},
        {L"Edit", ES_AUTOHSCROLL, WM_CTLCOLOREDIT, "edit"},
        {L"Edit", ES_AUTOHSCROLL | ES_READONLY, WM_CTLCOLORSTATIC, "read-only edit, as on Windows"},
        {L"Button", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC, "check box"},
        {L"Button", BS_PUSHBUTTON, WM_CTLCOLORBTN, "push button"},
    };
    // The colour the test looks for inside each control that paints a background.
    HBRUSH pink = CreateSolidBrush(RGB(255, 0, 255));
    for (const Case& c : cases) {
        std::vector<UINT> asked;
        // Each case installs a fresh handler that answers every WM_CTLCOLOR* message, the range
        // from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, with the pink brush and logs which one was
        // sent.
        set_handler(top, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
                asked.push_back(msg);
                return LRESULT(pink);
            }
            return kDefault;
        });
        HWND ctl = make_control(c.cls, c.style, {10, 10, 150, 40}, top, 90, L"");
        pump();
        EXPECT_NE(std::find(asked.begin(), asked.end(), c.asked), asked.end()) << c.why;
        // The control is 140 pixels wide, so x 137 and y 1 sit three pixels from its right edge
        // and one from its top.
        POINT corner = on_top(ctl, 148 - 10 - 1, 1); // inside, away from marks and text
        if (c.asked != WM_CTLCOLORBTN) { // a push button paints its face over the background
            EXPECT_EQ(headless::presented_pixel(top, corner.x, corner.y) & 0xFFFFFF, 0xFF00FFu)
                << c.why;
        }
        // Destroying each control lets the next case reuse id 90 and the same area.
        DestroyWindow(ctl);
    }
    DeleteObject(pink);
}

} // namespace
