// The feedback window, the about page and the update dialog on the headless
// driver, whose fake browser view plays the feedback page.
#include "CheckUpdateDlg.h"
#include "FeedbackDlg.h"
#include "ModifyTitleDlg.h"
#include "PageAboutDlg.h"
#include "resource.h"
#include "server_config.h"
#include "temp_dir.h"
#include "test_env.h"

#include "framework/ole_control.h"

#include <cstdlib>
#include <filesystem>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Each test gets its own temporary folder as XDG_DATA_HOME, and OLE control hosting is enabled for
// the browser views.
class ClientDialogs : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string data = tmp.path();
    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        AfxEnableControlContainer();
    }
    void TearDown() override { WinTest::TearDown(); }
};

TEST_F(ClientDialogs, TheFeedbackAddressCarriesTheMachineAsItIs) {
    ::setenv("TARNVALE_API_SERVER", "http://api.test", 1);
    // The address is plain concatenation: "a&b c" goes in unescaped, and the server comes from
    // TARNVALE_API_SERVER.
    EXPECT_EQ(
        CFeedbackDlg::FeedbackAddress(L"00-11-22", L"a&b c", L"1.0.0.1", L"Debian 12", 1700000000),
        L"http://api.test/web/feedback.php?m=00-11-22&hid=a&b c&sversion=1.0.0.1"
        L"&os=Debian 12&sys=tarnvale_windows&time=1700000000");
    ::unsetenv("TARNVALE_API_SERVER");
}

TEST_F(ClientDialogs, TheFeedbackPageShowsOnlyWhenItHasLoaded) {
    CFeedbackDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FEEDBACK, nullptr));
    dlg.ShowWindow(SW_SHOW); // as its modal run does
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 682);
    EXPECT_EQ(r.Height(), 486);
    ASSERT_EQ(headless::views_of(dlg).size(), 1u);
    const std::uintptr_t view = headless::views_of(dlg)[0];
    const auto asked = headless::view_state(view).navigations;
    // The view is asked for two navigations: a blank page first, then the feedback address.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], L"about:blank");
    EXPECT_NE(asked[1].find(L"/web/feedback.php?m="), std::wstring::npos);
    EXPECT_NE(asked[1].find(L"&sys=tarnvale_windows&time="), std::wstring::npos);

    headless::page_loaded(view, L"about:blank");
    // A load reported with the error flag keeps the view hidden; only the clean load of the same
    // address shows it.
    headless::page_loaded(view, asked[1], true);
    EXPECT_FALSE(headless::view_state(view).visible) << "no error page";
    headless::page_loaded(view, asked[1]);
    CRect client;
    dlg.GetClientRect(&client);
    const auto v = headless::view_state(view);
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.rect.right - v.rect.left, client.Width()) << "the whole client area at once";
    EXPECT_EQ(v.rect.bottom - v.rect.top, client.Height());
    EXPECT_FALSE(v.options.scroll_bars) << "the client's pages never scroll";
    dlg.DestroyWindow();
}

TEST_F(ClientDialogs, TheAboutPageTextAndMargin) {
    ::setenv("TARNVALE_HOME_SITE", "http://home.test", 1);
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 500, 400});
    CWnd parent;
    // The page needs a real parent window. It is attached to a CWnd and detached at the end, so
    // the CWnd does not destroy it.
    parent.Attach(top);
    CPageAboutDlg page(&parent);
    ASSERT_TRUE(page.Create(IDD_PAGE_ABOUT, &parent));
    CString text;
    page.m_edit.GetWindowText(text);
    EXPECT_EQ(text, L"Tarnvale\r\n\r\n在线使用视频、新闻、游戏、工具等应用\r\n"
                    L"在线应用、客户端应用、移动应用\r\nhttp://home.test");
    page.MoveWindow(0, 0, 300, 200);
    CRect edit;
    page.m_edit.GetWindowRect(&edit);
    page.ScreenToClient(&edit);
    EXPECT_EQ(edit, CRect(1, 1, 299, 199)) << "a one-pixel margin";
    page.DestroyWindow();
    parent.Detach();
    ::unsetenv("TARNVALE_HOME_SITE");
}

// Answers as soon as it is up, after reading what it shows.
class CAnsweringUpdateDlg : public CCheckUpdateDlg {
public:
    CString shown;
    BOOL OnInitDialog() override {
        CCheckUpdateDlg::OnInitDialog();
        m_edit.GetWindowText(shown);
        // Posting IDOK queues the click, so the modal loop started by DoModal handles it after
        // initialization and returns IDOK.
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST_F(ClientDialogs, TheUpdateDialogShowsTheNotesAndAnswers) {
    CAnsweringUpdateDlg dlg;
    // The notes are set before DoModal so that OnInitDialog can put them in the edit.
    dlg.m_strText = L"1. 新的版本\r\n2. 更快";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.shown, L"1. 新的版本\r\n2. 更快");
}

// Types a new title over the one it was given and confirms.
class CTypingTitleDlg : public CModifyTitleDlg {
public:
    CString shown;
    BOOL OnInitDialog() override {
        CModifyTitleDlg::OnInitDialog();
        m_edit.GetWindowText(shown);
        // The text is replaced only after the given title has been read, so the test sees both
        // what was shown and what OK takes.
        m_edit.SetWindowText(L"新标题");
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST_F(ClientDialogs, TheTitleDialogTakesTheEditedText) {
    CTypingTitleDlg dlg;
    dlg.m_strTitle = L"旧标题";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.shown, L"旧标题");
    // m_strTitle holds the edit's text once OK has been handled.
    EXPECT_EQ(dlg.m_strTitle, L"新标题");
}

} // namespace
