// The headless driver's own test API: tray, clipboard, scripted answers, browser views.
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Adds nothing to WinTest, so these tests run under their own fixture name.
class HeadlessTest : public WinTest {};

TEST_F(HeadlessTest, TrayIconsDeliverTheirCallbackToTheOwner) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    const tv::drv::Driver* d = headless::driver();
    // The owner is the HWND value itself, as Shell_NotifyIconW passes it.
    tv::drv::TrayIcon icon{reinterpret_cast<std::uintptr_t>(w), 1125, WM_USER + 101,
                           L"Tarnvale(CTRL+U)\r\n", 0};
    EXPECT_TRUE(d->tray_add(&icon));
    EXPECT_FALSE(d->tray_add(&icon)) << "one icon per owner and id";
    ASSERT_EQ(headless::tray().size(), 1u);
    EXPECT_EQ(headless::tray()[0].tip, L"Tarnvale(CTRL+U)\r\n");
    std::vector<std::pair<WPARAM, LPARAM>> got;
    set_handler(w, [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_USER + 101)
            got.emplace_back(wp, lp);
        return kDefault;
    });
    // Checked after pump(). The pair received is the icon id in wParam and the mouse message in
    // lParam, as the header documents.
    EXPECT_TRUE(headless::tray_event(w, 1125, WM_LBUTTONDBLCLK));
    pump();
    EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{1125, WM_LBUTTONDBLCLK}}));
    EXPECT_TRUE(d->tray_delete(reinterpret_cast<std::uintptr_t>(w), 1125));
    EXPECT_TRUE(headless::tray().empty());
    // After deletion the same owner and id match no icon, so the event reports failure.
    EXPECT_FALSE(headless::tray_event(w, 1125, WM_LBUTTONDOWN));
}

TEST_F(HeadlessTest, ScriptedAnswersAreConsumedInOrder) {
    const tv::drv::Driver* d = headless::driver();
    tv::drv::MenuItem items[] = {
        {32777, L"显示/ 隐藏 (CTRL+ U)"}, {0, nullptr, true}, {32773, L"退出(&X)"}};
    // Each scripted answer is consumed by the next popup. The second popup finds none and returns
    // 0.
    headless::script_menu(32773);
    EXPECT_EQ(d->popup_menu(0, items, 3, 10, 20), 32773u);
    EXPECT_EQ(d->popup_menu(0, items, 3, 10, 20), 0u) << "no script: dismissed";
    ASSERT_EQ(headless::menus_shown().size(), 2u);
    EXPECT_EQ(headless::menus_shown()[0].texts[2], L"退出(&X)");
    EXPECT_EQ(headless::menus_shown()[0].x, 10);

    // Message boxes follow the same rule: IDYES is used once, and the next box gives IDCANCEL.
    headless::script_message_box(IDYES);
    EXPECT_EQ(d->message_box(0, L"复制成功", L"提示", 0), IDYES);
    EXPECT_EQ(d->message_box(0, L"again", L"", 0), IDCANCEL);
    EXPECT_EQ(headless::message_boxes_shown().front(), L"复制成功");

    wchar_t path[64];
    // Choices queue in order across both chooser kinds. The path answers choose_folder, and
    // nullopt makes the following choose_file report a cancel.
    headless::script_choice(std::wstring(L"/home/u/文档"));
    headless::script_choice(std::nullopt);
    EXPECT_TRUE(d->choose_folder(0, L"", path, 64));
    EXPECT_STREQ(path, L"/home/u/文档");
    EXPECT_FALSE(d->choose_file(0, false, L"", L"", path, 64)) << "the user cancelled";

    wchar_t small[3];
    // A 3-slot buffer takes two characters plus a terminator. The return value is still the full
    // length, 23, which is what GetClipboardData relies on when it sizes its buffer.
    EXPECT_EQ(d->get_clipboard_text(small, 3), -1) << "empty clipboard";
    EXPECT_TRUE(d->set_clipboard_text(L"http://example.test/app"));
    EXPECT_EQ(d->get_clipboard_text(small, 3), 23) << "full length even when cut";
    EXPECT_STREQ(small, L"ht");
    EXPECT_EQ(headless::clipboard_text(), L"http://example.test/app");
}

TEST_F(HeadlessTest, BrowserViewsRecordTheHostAndPlayThePage) {
    const tv::drv::Driver* d = headless::driver();
    const std::uintptr_t cookie = 0x5150;
    // The cookie is passed as the window's owner value and reused as the HWND key that views_of
    // looks up.
    const HWND top = reinterpret_cast<HWND>(cookie);
    tv::drv::NativeWindow w = d->create_window(cookie, {0, 0, 400, 300}, true, false);
    std::uintptr_t view = d->create_child_view(w, "browser", {0, 0, 0, 0});
    std::uintptr_t other = d->create_child_view(w, "picture", {0, 0, 10, 10});
    ASSERT_NE(view, 0u);
    EXPECT_EQ(headless::views_of(top), (std::vector<std::uintptr_t>{view, other}));
    // A view created with an empty rectangle starts hidden. Moving it with a nonzero rectangle and
    // visible set to true shows it.
    EXPECT_FALSE(headless::view_state(view).visible) << "zero size until a page is there";
    d->move_child_view(view, {10, 20, 390, 280}, true);
    d->web_navigate(view, L"about:blank");
    d->web_navigate(view, L"http://127.0.0.1:18080/web/baoku.php");
    d->web_reload(view);
    d->web_set_options(view, {false, false});
    headless::ViewState s = headless::view_state(view);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.rect.right, 390);
    EXPECT_EQ(s.navigations,
              (std::vector<std::wstring>{L"about:blank", L"http://127.0.0.1:18080/web/baoku.php"}));
    EXPECT_EQ(s.reloads, 1);
    EXPECT_FALSE(s.options.context_menu || s.options.scroll_bars);

    struct Heard {
        std::vector<std::wstring> lines;
        bool take_dialogs = true;
    } heard;
    // The listener is plain function pointers plus a context, so captureless lambdas route every
    // event into heard.
    tv::drv::WebListener l;
    l.context = &heard;
    l.load_finished = [](void* c, const wchar_t* url, bool failed) {
        static_cast<Heard*>(c)->lines.push_back(std::wstring(failed ? L"failed " : L"loaded ") +
                                                url);
    };
    l.new_window = [](void* c, const wchar_t* url) {
        static_cast<Heard*>(c)->lines.push_back(std::wstring(L"window ") + url);
    };
    l.script_error = [](void* c, const wchar_t* message, const wchar_t*, int line, int) {
        static_cast<Heard*>(c)->lines.push_back(message + std::wstring(L" @") +
                                                std::to_wstring(line));
    };
    l.script_dialog = [](void* c, tv::drv::ScriptDialog, const wchar_t*) {
        return static_cast<Heard*>(c)->take_dialogs;
    };
    // The page_* helpers report whether a listener took the event. They give false before any
    // listener is set, for a view that is not a browser, and for an unset status_text callback.
    EXPECT_FALSE(headless::page_loaded(view, L"about:blank")) << "nobody listens yet";
    d->web_set_listener(view, &l);
    d->web_set_listener(other, &l); // not a browser: ignored
    EXPECT_TRUE(headless::page_loaded(view, L"http://127.0.0.1:1/", true));
    EXPECT_TRUE(headless::page_opens_window(view, L"http://a/b"));
    EXPECT_TRUE(headless::page_script_error(view, L"boom", L"http://a/", 7, 3));
    EXPECT_FALSE(headless::page_status_text(view, L"http://a/c")) << "no handler for it";
    EXPECT_TRUE(headless::page_script_dialog(view, tv::drv::ScriptDialog::alert, L"hi"));
    // The dialog callback's result is passed straight back, so clearing take_dialogs turns the
    // confirm into false.
    heard.take_dialogs = false;
    EXPECT_FALSE(headless::page_script_dialog(view, tv::drv::ScriptDialog::confirm, L"sure?"));
    EXPECT_FALSE(headless::page_loaded(other, L"about:blank"));
    // Only three callbacks append lines. Dialogs and the unhandled status text add nothing.
    EXPECT_EQ(heard.lines, (std::vector<std::wstring>{L"failed http://127.0.0.1:1/",
                                                      L"window http://a/b", L"boom @7"}));

    // Destroying the window removes its child views. Afterwards the old view handle reports no
    // state and page_loaded on it returns false.
    d->destroy_window(w);
    EXPECT_FALSE(headless::view_state(view).exists) << "views go with their window";
    EXPECT_FALSE(headless::page_loaded(view, L"about:blank"));
    d->web_navigate(view, L"about:blank"); // a stale handle is ignored
    EXPECT_TRUE(headless::views_of(top).empty());
}

} // namespace
