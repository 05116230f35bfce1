// The "browser" child view: a WebKitWebView placed over the window's surface
// at the window-coordinate rectangle it was given, showing its page there.
#include <gtest/gtest.h>

#include "drivers/gtk/gtk_driver.h"
#include "drivers/gtk/web_views.h"
#include "x_session.h"

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <poll.h>

namespace tv::gtk::test {
namespace {

const drv::Driver& D() {
    return *drv::gtk_driver();
}
const drv::EventSink g_sink{};

bool pump_until(const std::function<bool()>& done, int timeout_ms = 15000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        pollfd p{D().event_fd(), POLLIN, 0};
        ::poll(&p, 1, 50);
        D().dispatch_events();
    }
    return true;
}

void on_load(WebKitWebView*, WebKitLoadEvent e, gpointer done) {
    if (e == WEBKIT_LOAD_FINISHED)
        *static_cast<bool*>(done) = true;
}

TEST(GtkWebView, BrowserViewShowsItsPageAtItsRectangle) {
    // The web process's sandbox needs user namespaces that build machines
    // and containers often lack; these tests load only their own page.
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    XSession session;
    std::string why;
    if (!session.start(false, &why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(D().init(&g_sink));
    register_web_views();

    drv::NativeWindow w = D().create_window(1, {50, 40, 450, 340}, true, false);
    std::vector<std::uint32_t> px(400 * 300, 0xFF000080);
    D().present(w, reinterpret_cast<const std::uint8_t*>(px.data()), 400 * 4, 400, 300,
                {0, 0, 400, 300});
    D().show_window(w, true, true);
    std::uintptr_t v = D().create_child_view(w, "browser", {100, 60, 300, 200});
    ASSERT_NE(v, 0u);
    auto* view = reinterpret_cast<GtkWidget*>(v);
    ASSERT_TRUE(WEBKIT_IS_WEB_VIEW(view));
    bool loaded = false;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), &loaded);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<html><body style='margin:0;background:#20c040'></body></html>",
                              nullptr);
    ASSERT_TRUE(pump_until([&] { return loaded; })) << "the page did not load";
    // The page is composited a moment after it loads.
    auto start = std::chrono::steady_clock::now();
    pump_until(
        [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(800); });

    std::string file = std::string(TV_TEST_OUT) + "/gtk_web_view.png";
    ASSERT_EQ(run({"import", "-window", "root", "-crop", "400x300+50+40", "+repage", file}, nullptr,
                  10000, [] { D().dispatch_events(); }),
              0);
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    ASSERT_TRUE(shot);
    auto at = [&](int x, int y) {
        const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                          x * gdk_pixbuf_get_n_channels(shot);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(150, 100), 0x20C040u) << "the page inside the view's rectangle";
    EXPECT_EQ(at(20, 20), 0x000080u) << "the window's own pixels outside it";
    EXPECT_EQ(at(350, 250), 0x000080u);
    g_object_unref(shot);

    D().move_child_view(v, {0, 0, 0, 0}, false);
    EXPECT_FALSE(gtk_widget_get_visible(view));
    D().destroy_child_view(v);
    D().destroy_window(w);
    D().shutdown();
}

} // namespace
} // namespace tv::gtk::test
