// Without a reachable X display the driver refuses to start, and every entry
// called anyway does nothing and answers "none" instead of crashing.
#include "drivers/gtk/gtk_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tv::gtk {
namespace {

TEST(GtkDriverWithoutDisplay, RefusesToStartAndEntriesAnswerNone) {
    ::setenv("DISPLAY", ":9999", 1); // nobody listens there
    const drv::Driver& d = *drv::gtk_driver();
    drv::EventSink sink;
    EXPECT_FALSE(d.init(&sink));
    EXPECT_EQ(d.event_fd(), -1);
    d.dispatch_events();
    EXPECT_EQ(d.create_window(1, {0, 0, 10, 10}, false, false), 0u);
    d.show_window(1, true, true);
    std::uint32_t px = 0;
    d.present(1, reinterpret_cast<const std::uint8_t*>(&px), 4, 1, 1, {0, 0, 1, 1});
    drv::Rect s = d.screen_rect();
    EXPECT_EQ(s.right - s.left, 0);
    EXPECT_EQ(d.dpi(), 96);
    drv::TrayIcon t{1, 1, 0x8001, L"tip", 0};
    EXPECT_FALSE(d.tray_add(&t));
    EXPECT_FALSE(d.register_hotkey(1, 1, 2, 'K'));
    drv::MenuItem item{1, L"x"};
    EXPECT_EQ(d.popup_menu(0, &item, 1, 0, 0), 0u);
    EXPECT_EQ(d.message_box(0, L"t", L"c", 0), 0);
    EXPECT_FALSE(d.set_clipboard_text(L"x"));
    wchar_t out[8];
    EXPECT_EQ(d.get_clipboard_text(out, 8), -1);
    EXPECT_FALSE(d.choose_folder(0, L"f", out, 8));
    EXPECT_EQ(d.create_child_view(1, "browser", {0, 0, 1, 1}), 0u);
    int x = 0, y = 0;
    EXPECT_FALSE(d.get_cursor_pos(&x, &y));
}

} // namespace
} // namespace tv::gtk
