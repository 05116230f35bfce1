// The headless driver's own test API: tray, clipboard, scripted answers.
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;

namespace {

class HeadlessTest : public WinTest {};

TEST_F(HeadlessTest, TrayIconsDeliverTheirCallbackToTheOwner) {
    HWND w = make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10});
    const tv::drv::Driver* d = headless::driver();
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
    EXPECT_TRUE(headless::tray_event(w, 1125, WM_LBUTTONDBLCLK));
    pump();
    EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{1125, WM_LBUTTONDBLCLK}}));
    EXPECT_TRUE(d->tray_delete(reinterpret_cast<std::uintptr_t>(w), 1125));
    EXPECT_TRUE(headless::tray().empty());
    EXPECT_FALSE(headless::tray_event(w, 1125, WM_LBUTTONDOWN));
}

TEST_F(HeadlessTest, ScriptedAnswersAreConsumedInOrder) {
    const tv::drv::Driver* d = headless::driver();
    tv::drv::MenuItem items[] = {
        {32777, L"显示/ 隐藏 (CTRL+ U)"}, {0, nullptr, true}, {32773, L"退出(&X)"}};
    headless::script_menu(32773);
    EXPECT_EQ(d->popup_menu(0, items, 3, 10, 20), 32773u);
    EXPECT_EQ(d->popup_menu(0, items, 3, 10, 20), 0u) << "no script: dismissed";
    ASSERT_EQ(headless::menus_shown().size(), 2u);
    EXPECT_EQ(headless::menus_shown()[0].texts[2], L"退出(&X)");
    EXPECT_EQ(headless::menus_shown()[0].x, 10);

    headless::script_message_box(IDYES);
    EXPECT_EQ(d->message_box(0, L"复制成功", L"提示", 0), IDYES);
    EXPECT_EQ(d->message_box(0, L"again", L"", 0), IDCANCEL);
    EXPECT_EQ(headless::message_boxes_shown().front(), L"复制成功");

    wchar_t path[64];
    headless::script_choice(std::wstring(L"/home/u/文档"));
    headless::script_choice(std::nullopt);
    EXPECT_TRUE(d->choose_folder(0, L"", path, 64));
    EXPECT_STREQ(path, L"/home/u/文档");
    EXPECT_FALSE(d->choose_file(0, false, L"", L"", path, 64)) << "the user cancelled";

    wchar_t small[3];
    EXPECT_EQ(d->get_clipboard_text(small, 3), -1) << "empty clipboard";
    EXPECT_TRUE(d->set_clipboard_text(L"http://example.test/app"));
    EXPECT_EQ(d->get_clipboard_text(small, 3), 23) << "full length even when cut";
    EXPECT_STREQ(small, L"ht");
    EXPECT_EQ(headless::clipboard_text(), L"http://example.test/app");
}

} // namespace
