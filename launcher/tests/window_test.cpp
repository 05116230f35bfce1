// The app window and the rating window on the headless driver, whose fake
// browser view plays the page.
#include "ScoreDlg.h"
#include "SkiffrunApp.h"
#include "SkiffrunDlg.h"
#include "messages.h"
#include "share.h"
#include "temp_dir.h"
#include "test_env.h"

#include "base/codepage.h"
#include "palette.h"
#include "win/shell_ui.h"

#include <filesystem>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// A presented pixel as a COLORREF.
COLORREF colour_at(HWND top, int x, int y) {
    // presented_pixel packs a pixel as 0xRRGGBB, but a COLORREF keeps red in its low byte, so the
    // channels are split and repacked with RGB. For example, a strip pixel of 0xD2D2C8 comes back
    // as COLORREF 0xC8D2D2.
    const std::uint32_t p = headless::presented_pixel(top, x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The window as the start-up makes it, modeless so the test drives it.
class AppWindow : public WinTest {
protected:
    // data is initialised from tmp, so tmp must stay declared before data; member initialisation
    // follows declaration order.
    tv::test::TempDir tmp;
    const std::string data = tmp.path();
    CSkiffrunApp app;
    HWND client = nullptr;
    std::vector<std::pair<UINT, WPARAM>> to_client;
    CSkiffrunDlg dlg;
    // The dialog's one fake browser view, taken in SetUp after Create.
    std::uintptr_t view = 0;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        AfxEnableControlContainer();
        client = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
        // Launcher messages must carry the dialog's handle in lParam; they are recorded and
        // answered with 0. Every other message goes to default handling through kDefault.
        set_handler(client, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == UM_LAUNCHER_WINDOW || msg == UM_LAUNCHER_APPID) {
                EXPECT_EQ(reinterpret_cast<HWND>(lp), dlg.m_hWnd);
                to_client.emplace_back(msg, wp);
                return 0;
            }
            return kDefault;
        });
        // Shape "@<client handle>|\"width,height,…,app id,title,url\"". Here 640×480, app id 12
        // and title Mail; per the tests below, the 0 means no maximize button and the 1 turns
        // vertical scroll bars on.
        const CString line = CString(L"Skiffrun @") +
                             std::to_wstring(reinterpret_cast<UINT_PTR>(client)).c_str() +
                             L"|\"640,480,0,1,12,Mail,http://127.0.0.1:18080/apps/mail/\"";
        ASSERT_TRUE(app.TakeCommandLine(line));
        // Index 30 is set before Create, so the button test can compare against palette[30].
        dlg.SetColorIndex(30);
        ASSERT_TRUE(dlg.Create(102, nullptr));
        ASSERT_EQ(headless::views_of(dlg).size(), 1u);
        view = headless::views_of(dlg)[0];
        // Delivers what Create set going before any test looks at the client's list or the view.
        pump();
    }
    void TearDown() override {
        // A test may already have closed the window.
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        WinTest::TearDown();
    }
    CRect client_rect() {
        CRect r;
        dlg.GetClientRect(&r);
        return r;
    }
};

TEST_F(AppWindow, SizeRegistrationAndThePage) {
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 640);
    EXPECT_EQ(r.Height(), 480 + 27 + 28) << "the title bitmap's height and the frame";
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Allows 1 pixel because each centre is halved with integer division.
    EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1) << "centred";
    // The dialog registers first and then reports app id 12; nothing else reaches the client.
    EXPECT_EQ(to_client, (std::vector<std::pair<UINT, WPARAM>>{
                             {UM_LAUNCHER_WINDOW, LAUNCHER_REGISTER}, {UM_LAUNCHER_APPID, 12}}));
    CString title;
    dlg.GetWindowText(title);
    EXPECT_EQ(title, L"Mail");
    EXPECT_EQ(headless::view_state(view).navigations,
              (std::vector<std::wstring>{L"about:blank", L"http://127.0.0.1:18080/apps/mail/"}));
    EXPECT_FALSE(headless::view_state(view).visible) << "hidden until a page arrives";
    EXPECT_TRUE(headless::view_state(view).options.scroll_bars) << "vscroll 1";

    // The blank page loaded first must not reveal the view; only the app's own address does.
    headless::page_loaded(view, L"about:blank");
    EXPECT_FALSE(headless::view_state(view).visible);
    headless::page_loaded(view, L"http://127.0.0.1:18080/apps/mail/");
    const tv::headless::ViewState v = headless::view_state(view);
    EXPECT_TRUE(v.visible);
    const CRect c = client_rect();
    // The view starts 1 pixel in and under the 27-pixel title bar. It is 2 narrower than the
    // client area (1 on each side), with 27 taken above and 26 below.
    EXPECT_EQ(v.rect.left, 1);
    EXPECT_EQ(v.rect.top, 27);
    EXPECT_EQ(v.rect.right - v.rect.left, c.Width() - 2);
    EXPECT_EQ(v.rect.bottom - v.rect.top, c.Height() - 27 - 26);

    // The last message the client gets on close is the unregister.
    dlg.SendMessage(WM_CLOSE);
    EXPECT_EQ(to_client.back(),
              std::make_pair(UINT(UM_LAUNCHER_WINDOW), WPARAM(LAUNCHER_UNREGISTER)));
}

TEST_F(AppWindow, ButtonsHotHighlightAndTheClientsColour) {
    const CRect c = client_rect();
    const int W = c.Width(), H = c.Height();
    EXPECT_EQ(colour_at(dlg, W / 2, H - 10), COLORREF(0xC8D2D2)) << "the status strip";
    // max 0: no maximize button; minimize 3 pixels left of close.
    const int close_left = W - 4 - 27, minimize_right = close_left - 3;
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(close_left + 1, 3));
    pump();
    // 0x3232C8 as a COLORREF is red C8, green 32, blue 32.
    EXPECT_EQ(colour_at(dlg, close_left + 1, 2), COLORREF(0x3232C8))
        << "the close button starts red";
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(minimize_right - 2, 3));
    pump();
    const COLORREF theme = hostkeep::palette[30];
    // A channel is capped at 255, so a theme channel of 230 gives 255, not 280.
    auto up = [](int v) { return std::min(v + 50, 255); };
    EXPECT_EQ(colour_at(dlg, minimize_right - 1, 2),
              RGB(up(GetRValue(theme)), up(GetGValue(theme)), up(GetBValue(theme))))
        << "the others start 50 lighter than the theme";
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(W / 2, 12));
    pump();
    // A point in the middle of the title bar is on no button, so the hot state goes away.
    EXPECT_NE(colour_at(dlg, close_left + 1, 2), COLORREF(0x3232C8)) << "off the buttons: cleared";

    // The client changes the colour; an index out of range changes nothing.
    EXPECT_EQ(::SendMessageW(dlg, UM_LAUNCHER_WINDOW, LAUNCHER_COLOR_CHANGED, 5), 0);
    EXPECT_EQ(dlg.m_crTheme, hostkeep::palette[5]);
    ::SendMessageW(dlg, UM_LAUNCHER_WINDOW, LAUNCHER_COLOR_CHANGED, 84);
    ::SendMessageW(dlg, UM_LAUNCHER_WINDOW, LAUNCHER_REGISTER, 7);
    EXPECT_EQ(dlg.m_crTheme, hostkeep::palette[5]);
}

TEST_F(AppWindow, ShareWithFriendsCopiesTheTextAndSaysSo) {
    // The next message box is answered with IDOK, so the modal box does not block the test.
    headless::script_message_box(IDOK);
    // 32780 is the command for which ShareAddress gives an empty address; here it copies the share
    // text instead.
    dlg.SendMessage(WM_COMMAND, 32780);
    const std::wstring copied = headless::clipboard_text();
    // rfind at position 0 tests that the copied text starts with the title sentence.
    EXPECT_EQ(copied.rfind(L"Mail 太有意思了！", 0), 0u) << tv::wide_to_utf8(copied);
    EXPECT_NE(copied.find(L"下载地址:"), std::wstring::npos);
    EXPECT_EQ(copied.back(), L'/');
    ASSERT_FALSE(headless::message_boxes_shown().empty());
    EXPECT_EQ(headless::message_boxes_shown().back(),
              L"右键粘贴到好友聊天窗口，就可以发送给好友了。");
}

// ASCII letters are upper-cased; blanks and '~' pass through. Every other character is
// percent-encoded byte by byte from its UTF-8 form, so 钟 becomes three escapes and 0x7F one.
TEST(Share, TextIsUpperCasedPercentUtf8) {
    EXPECT_EQ(EncodeShareText(L"Mail a~"), L"MAIL A~");
    EXPECT_EQ(EncodeShareText(L"钟"), L"%E9%92%9F");
    EXPECT_EQ(EncodeShareText(L"\x7F"), L"%7F");
    // EncodeAddress escapes ':' and '/' but leaves letters, digits and dots alone.
    EXPECT_EQ(EncodeAddress(L"http://127.0.0.1:18081"), L"http%3A%2F%2F127.0.0.1%3A18081");
    ::setenv("TARNVALE_SHARE_SERVER", "http://share.test", 1);
    ::setenv("TARNVALE_HOME_SITE", "http://home.test", 1);
    // The share title is the app name followed by the fixed sentence, encoded the same way.
    const CString title =
        EncodeShareText(L"Mail 太有意思了！还有好多其他好玩的游戏、精彩的影视、有趣的应用呢！"
                        L"都能搜到，尽在【Quillmere】！");
    const CString home = L"http%3A%2F%2Fhome.test";
    // Commands 32776 to 32779 each build their own query from the share server, the encoded home
    // site and the encoded title.
    EXPECT_EQ(ShareAddress(32776, L"Mail"),
              L"http://share.test/share/share.php?url=" + home + L"&title=" + title + L"&appkey=");
    EXPECT_EQ(ShareAddress(32777, L"Mail"), L"http://share.test/index.php?c=share&a=index&url=" +
                                                home + L"&appkey=appkey&site=&pic=&title=" + title);
    EXPECT_EQ(ShareAddress(32778, L"Mail"),
              L"http://share.test/share/buttonshare.do?link=" + home + L"&title=" + title);
    EXPECT_EQ(ShareAddress(32779, L"Mail"),
              L"http://share.test/do/add?it=" + title + L"&iu=" + home + L"&fr=ien#nw=1");
    EXPECT_EQ(ShareAddress(32780, L"Mail"), L"");
    ::unsetenv("TARNVALE_SHARE_SERVER");
    ::unsetenv("TARNVALE_HOME_SITE");
}

TEST(Rating, EachOpeningAsksAFreshAddress) {
    ::setenv("TARNVALE_API_SERVER", "http://api.test", 1);
    // The address carries the app id and the given time, so two openings a second apart ask
    // different addresses.
    EXPECT_EQ(CScoreDlg::RatingAddress(12, 1700000000),
              L"http://api.test/web/score.php?id=12&time=1700000000");
    EXPECT_NE(CScoreDlg::RatingAddress(12, 1700000001), CScoreDlg::RatingAddress(12, 1700000000));
    ::unsetenv("TARNVALE_API_SERVER");
}

} // namespace
