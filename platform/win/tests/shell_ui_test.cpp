/*
 * Tests the notification-area icon, message boxes and the clipboard against the headless driver.
 * The driver records what each call did, exposed through headless::tray, message_boxes_shown and
 * clipboard_text. Each test either acts through the Win32-style calls and checks that record, or
 * injects from the driver side (a tray click, a scripted box answer, clipboard text) and checks
 * what the calls return.
 */
#include "test_env.h"
#include "win/shell_ui.h"

#include <cstring>
#include <thread>

using namespace tvtest;
namespace headless = tv::headless;

namespace {
class ShellUi : public WinTest {};

// Copies the text with its terminating null into a movable, zeroed global block, the form
// CF_UNICODETEXT data takes. The handle goes to the caller.
HGLOBAL wide_block(const std::wstring& text) {
    HGLOBAL h = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    return h;
}
} // namespace

TEST_F(ShellUi, TrayIconAddModifyClickDelete) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    std::vector<std::pair<WPARAM, LPARAM>> clicks;
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg != WM_USER + 101)
            return kDefault;
        clicks.emplace_back(wp, lp);
        return 0;
    });
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = w;
    nid.uID = 7;
    nid.uFlags = NIF_MESSAGE | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 101;
    wcscpy(nid.szTip, L"Tarnvale 应用");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
    auto tray = headless::tray();
    ASSERT_EQ(1u, tray.size());
    EXPECT_EQ(w, tray[0].owner);
    EXPECT_EQ(L"Tarnvale 应用", tray[0].tip);

    wcscpy(nid.szTip, L"下载中");
    nid.uFlags = NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &nid));
    EXPECT_EQ(L"下载中", headless::tray()[0].tip);

    // The driver simulates a right-button release on icon 7. The window receives uCallbackMessage
    // with the icon id in wParam and the mouse message in lParam, and it arrives through the
    // queue, hence the pump.
    ASSERT_TRUE(headless::tray_event(w, 7, WM_RBUTTONUP));
    pump();
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{7, WM_RBUTTONUP}}), clicks);

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
    EXPECT_TRUE(headless::tray().empty());
    // Adding with null data fails.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
}

TEST_F(ShellUi, MessageBoxAnswersAndLeavesTheOwnerEnabled) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    const std::size_t before = headless::message_boxes_shown().size();
    // Only one answer is scripted. The second box gets none and returns IDCANCEL, and both boxes
    // are recorded.
    headless::script_message_box(IDOK);
    EXPECT_EQ(IDOK, MessageBoxW(w, L"复制成功", L"Skiffrun", MB_OKCANCEL));
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(IDCANCEL, MessageBoxW(w, L"nobody answers", L"x", MB_OKCANCEL));
    const auto shown = headless::message_boxes_shown();
    ASSERT_EQ(before + 2, shown.size());
    EXPECT_EQ(L"复制成功", shown[before]);
}

TEST_F(ShellUi, ClipboardTextBothWaysAndOneOpenerAtATime) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, wide_block(L"http://127.0.0.1/游戏")));
    bool other_thread_opened = true;
    // While this thread holds the clipboard open, another thread's OpenClipboard fails.
    std::thread([&] { other_thread_opened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(other_thread_opened);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(L"http://127.0.0.1/游戏", headless::clipboard_text());

    // The text is set from the driver side. The CF_TEXT read below gets a narrow form, compared
    // bytewise with the narrow literal, while CF_UNICODETEXT gives the wide text.
    headless::set_clipboard_text(L"粘贴 text");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(narrow);
    EXPECT_STREQ("粘贴 text", static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(narrow))));
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    EXPECT_STREQ(L"粘贴 text", static_cast<const wchar_t*>(GlobalLock(static_cast<HGLOBAL>(wide))));
    EXPECT_TRUE(CloseClipboard());
    // After CloseClipboard, both reading and writing fail.
    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "closed";
    EXPECT_FALSE(SetClipboardData(CF_TEXT, GlobalAlloc(GHND, 4))) << "closed";
}
