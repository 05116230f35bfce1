// End to end on a private Xvfb display with openbox: the driver table is used
// the way the window layer uses it, input comes from xdotool, and what the
// display shows is read back with ImageMagick's import and xprop.
// GoogleTest before Xlib: Xlib's None and Bool macros break its headers.
#include <gtest/gtest.h>

#include "drivers/gtk/gtk_driver.h"
#include "drivers/gtk/internal.h"
#include "gfx/gdi.h"
#include "x_session.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <variant>

namespace tv::gtk::test {
namespace {

using drv::NativeWindow;

// --- What the driver reported ---------------------------------------------------

struct Event {
    enum Kind {
        move,
        button,
        wheel,
        leave,
        key,
        text,
        focus,
        configure,
        close,
        hotkey,
        tray,
        state
    } kind;
    // The window the driver named, or, for hotkey and tray entries, the owner value given when the
    // hotkey or icon was registered, cast to NativeWindow.
    NativeWindow w = 0;
    int a = 0, b = 0, c = 0, d = 0; // coordinates, button, delta, vk, ...
    bool down = false;
    unsigned mods = 0;
    // Only key and text entries fill this; every other kind leaves it zero.
    char32_t ch = 0;
};

// Every sink callback appends here in arrival order. The callbacks capture nothing, so this global
// is where tests read them back, and each test clears it before the input it checks.
std::vector<Event> g_events;

// Builds a sink whose callbacks only record. Each packs its arguments positionally into an Event,
// so the brace order must follow Event's fields (kind, w, a, b, c, d, down, mods, ch), and any
// field left out stays zero. The trailing std::uint64_t arguments are dropped.
drv::EventSink make_sink() {
    drv::EventSink s;
    s.pointer_move = [](NativeWindow w, int x, int y, unsigned m, std::uint64_t) {
        // A move keeps x, y in a, b and the modifiers in mods.
        g_events.push_back({Event::move, w, x, y, 0, 0, false, m, 0});
    };
    s.pointer_button = [](NativeWindow w, drv::MouseButton b, bool down, int x, int y, unsigned m,
                          std::uint64_t) {
        // The MouseButton value is stored as an int in c, next to the position in a, b; the button
        // test compares c with plain numbers.
        g_events.push_back({Event::button, w, x, y, int(b), 0, down, m, 0});
    };
    s.pointer_wheel = [](NativeWindow w, int delta, int x, int y, unsigned m, std::uint64_t) {
        // The signed wheel delta goes to c, so one notch up and one down read as 120 and -120.
        g_events.push_back({Event::wheel, w, x, y, delta, 0, false, m, 0});
    };
    s.pointer_leave = [](NativeWindow w, std::uint64_t) { g_events.push_back({Event::leave, w}); };
    s.key = [](NativeWindow w, unsigned vk, bool down, unsigned m, char32_t ch, std::uint64_t) {
        // The virtual key goes to a; ch carries any character the key-down brings.
        g_events.push_back({Event::key, w, int(vk), 0, 0, 0, down, m, ch});
    };
    s.text = [](NativeWindow w, char32_t ch, std::uint64_t) {
        g_events.push_back({Event::text, w, 0, 0, 0, 0, false, 0, ch});
    };
    s.focus = [](NativeWindow w, bool in) {
        g_events.push_back({Event::focus, w, 0, 0, 0, 0, in});
    };
    s.configure = [](NativeWindow w, int x, int y, int width, int height) {
        // A configure keeps x, y, width and height in a to d, which the drag tests match against
        // the expected geometry.
        g_events.push_back({Event::configure, w, x, y, width, height});
    };
    s.close_request = [](NativeWindow w) { g_events.push_back({Event::close, w}); };
    s.window_state = [](NativeWindow w, bool iconic, bool maximized) {
        // The bools iconic and maximized land in a and b as 0 or 1; state_events in a later test
        // turns them back into bools.
        g_events.push_back({Event::state, w, iconic, maximized});
    };
    s.hotkey = [](std::uintptr_t owner, int id, unsigned m, unsigned vk) {
        // The hotkey's id goes to a and its virtual key to b.
        g_events.push_back({Event::hotkey, NativeWindow(owner), id, int(vk), 0, 0, false, m});
    };
    s.tray = [](std::uintptr_t owner, unsigned id, unsigned cb, unsigned mouse) {
        // The icon id goes to a, the callback value to b and the mouse value to c.
        g_events.push_back({Event::tray, NativeWindow(owner), int(id), int(cb), int(mouse)});
    };
    return s;
}

// Built once at static initialisation and handed to init by address, so the sink outlives the
// driver for the whole run.
const drv::EventSink g_sink = make_sink();
const drv::Driver& D() {
    return *drv::gtk_driver();
}

// --- The display ------------------------------------------------------------------

XSession* g_session = nullptr;
// Empty when the X session and the driver both came up; otherwise the reason, which
// GtkDriver::SetUp turns into a skip for every test.
std::string g_skip;

// Starts one X session and the GTK driver before any test runs, and tears both down after the
// last.
class TestDisplay : public ::testing::Environment {
public:
    // The variables are set before D().init, so the driver's GTK start-up sees them.
    void SetUp() override {
        ::setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GTK_A11Y", "none", 1);
        // A HiDPI desktop's setting: the driver still maps one surface pixel
        // to one screen pixel, which every pixel check below relies on.
        ::setenv("GDK_SCALE", "2", 1);
        g_session = new XSession;
        // start writes its failure reason into g_skip, and on failure the driver is never
        // initialised.
        if (!g_session->start(true, &g_skip))
            return;
        if (!D().init(&g_sink))
            g_skip = "the gtk driver did not start on the test display";
    }
    void TearDown() override {
        // shutdown runs only when g_skip is empty, that is, when both the session start and the
        // driver init succeeded.
        if (g_skip.empty())
            D().shutdown();
        delete g_session;
    }
};
// Registration must happen before the tests run; keeping the result in a namespace-scope constant
// does it during static initialisation. GoogleTest takes ownership of the environment.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new TestDisplay);

// Waits on the driver's descriptor the way the window layer does, then
// dispatches; true once `done` holds.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    // A deadline on the steady clock, so wall-clock changes cannot stretch or cut the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        D().dispatch_events();
        // done is checked right after each dispatch, so a condition that already holds returns
        // true without any waiting.
        if (done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // With the default 5000 the loop gives up after about five seconds and returns false,
        // leaving the caller's EXPECT or ASSERT to report it.
        if (left.count() <= 0)
            return false;
        // The wait is capped at 50 ms. Conditions that depend on state outside this process, such
        // as xprop output or the X map state, are then rechecked even when no event makes the
        // descriptor readable. For example, with 180 ms left it still waits only 50 ms.
        pollfd p{D().event_fd(), POLLIN, 0};
        ::poll(&p, 1, int(std::min<long>(left.count(), 50)));
    }
}

void pump_for(int ms) {
    // The condition never holds, so the loop runs the full time; the false result is ignored.
    pump_until([] { return false; }, ms);
}

int run_x(const std::vector<std::string>& argv, std::string* out = nullptr) {
    // Hands run a callback that dispatches the driver's events, so the driver is still pumped
    // while the external X client runs.
    return run(argv, out, 10000, [] { D().dispatch_events(); });
}

// Returns the first match in arrival order, or null. The pointer stays valid only until g_events
// grows or is cleared, so callers read it before the next dispatch.
template <class P> const Event* find_event(P pred) {
    for (const Event& e : g_events)
        if (pred(e))
            return &e;
    return nullptr;
}

// The fixture for every test: it skips them when the display did not come up, gives each a clean
// event log, and destroys every window the test opened.
class GtkDriver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_skip.empty())
            GTEST_SKIP() << g_skip;
        g_events.clear();
    }
    void TearDown() override {
        // windows_ lists every window opened through open or added by a test, so each is destroyed
        // even when a test stops early on a failed ASSERT. The 50 ms pump lets the destruction
        // reach the server before the next test.
        for (NativeWindow w : windows_)
            D().destroy_window(w);
        pump_for(50);
    }

    // A shown window filled with one colour, mapped and drawn.
    NativeWindow open(drv::Rect r, std::uint32_t colour = 0xFF336699, bool activate = true) {
        // The window's index is added to 0x1000, so each window of one test gets its own first
        // argument.
        NativeWindow w = D().create_window(0x1000 + windows_.size(), r, true, false);
        windows_.push_back(w);
        D().set_title(w, L"tarnvale-e2e");
        // Filled before show, so the window has pixels when it is first mapped.
        fill(w, r.right - r.left, r.bottom - r.top, colour);
        D().show_window(w, true, activate);
        // EXPECT rather than ASSERT, because open returns a value. A window that never maps is
        // reported, but the test goes on.
        EXPECT_TRUE(pump_until([&] { return viewable(w); }));
        pump_for(150); // the first frame and the window manager's placement
        return w;
    }

    void fill(NativeWindow w, int width, int height, std::uint32_t colour) {
        // width × height pixels of one colour. The stride passed below is width × 4 because each
        // pixel is four bytes.
        std::vector<std::uint32_t> px(std::size_t(width) * height, colour);
        D().present(w, reinterpret_cast<const std::uint8_t*>(px.data()), width * 4, width, height,
                    {0, 0, width, height});
    }

    // find_window's result is dereferenced directly, so these helpers are only for windows that
    // still exist.
    static GtkWidget* toplevel(NativeWindow w) { return find_window(w)->toplevel.get(); }
    static unsigned long xid(NativeWindow w) {
        return gdk_x11_window_get_xid(gtk_widget_get_window(toplevel(w)));
    }
    // IsViewable needs the window mapped and every ancestor mapped, so an iconified or hidden
    // window reads false.
    static bool viewable(NativeWindow w) {
        XWindowAttributes a;
        return XGetWindowAttributes(gdk_x11_display_get_xdisplay(gdk_display_get_default()), xid(w),
                                    &a) &&
               a.map_state == IsViewable;
    }
    static std::pair<int, int> origin(NativeWindow w) {
        int x = 0, y = 0;
        // The toplevel's position in root coordinates, the same space xdotool and import use.
        gdk_window_get_origin(gtk_widget_get_window(toplevel(w)), &x, &y);
        return {x, y};
    }

    // The screen's pixels in a rectangle, as import (outside this process) sees them.
    static GObjectPtr<GdkPixbuf> screenshot(int x, int y, int width, int height,
                                            const std::string& name) {
        // The image is kept under TV_TEST_OUT, named after the test, so a failing pixel check can
        // be looked at afterwards.
        std::string file = std::string(TV_TEST_OUT) + "/" + name + ".png";
        // import's crop geometry is WIDTHxHEIGHT+X+Y, for example "160x120+100+100". +repage drops
        // the crop offset, so the saved image starts at 0,0.
        std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                           std::to_string(x) + "+" + std::to_string(y);
        EXPECT_EQ(run_x({"import", "-window", "root", "-crop", crop, "+repage", file}), 0);
        // Null when the file could not be loaded, which callers ASSERT against.
        return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    }
    static std::uint32_t rgb_at(GdkPixbuf* pb, int x, int y) {
        // The row stride and channel count come from the pixbuf, which may pad rows or carry
        // alpha. Only the first three channels are packed, as 0xRRGGBB.
        const guchar* p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                          x * gdk_pixbuf_get_n_channels(pb);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }

    std::vector<NativeWindow> windows_;
};

// --- Pixels and shape ---------------------------------------------------------------

TEST_F(GtkDriver, ScreenShowsThePresentedPixelsIncludingALaterDirtyPart) {
    const int W = 160, H = 120;
    // Opened black, so any pixel the presents leave untouched would show as black.
    NativeWindow w = open({100, 100, 100 + W, 100 + H}, 0xFF000000);
    // Four quadrant colours and a gradient row, then a dirty rectangle that
    // changes only its own part.
    std::vector<std::uint32_t> px(std::size_t(W) * H);
    // Row 5 is a grey ramp (x = 0..159 gives 0x000000..0x9F9F9F), so a shifted or swapped channel
    // shows. The rest are four quadrants split at x 80 and y 60: red top-left, green bottom-left,
    // blue top-right and yellow bottom-right.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            px[std::size_t(y) * W + x] =
                y == 5 ? 0xFF000000u | std::uint32_t(x) * 0x010101u
                       : (x < W / 2 ? (y < H / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                                    : (y < H / 2 ? 0xFF0000FFu : 0xFFFFFF00u));
    D().present(w, reinterpret_cast<const std::uint8_t*>(px.data()), W * 4, W, H, {0, 0, W, H});
    // The grey block covers x 30..69 and y 40..59, exactly the dirty rectangle of the second
    // present.
    for (int y = 40; y < 60; ++y)
        for (int x = 30; x < 70; ++x)
            px[std::size_t(y) * W + x] = 0xFF808080u;
    px[0] = 0xFFABCDEF; // outside the dirty part: must not show
    // Only the rectangle 30,40 to 70,60 of this buffer may reach the screen.
    D().present(w, reinterpret_cast<const std::uint8_t*>(px.data()), W * 4, W, H, {30, 40, 70, 60});
    pump_for(200);
    auto [ox, oy] = origin(w);
    auto shot = screenshot(ox, oy, W, H, "gtk_present");
    ASSERT_TRUE(shot);
    // The expected image at 0,0 is still the first present's red, because the changed pixel lies
    // outside the dirty rectangle.
    px[0] = 0xFFFF0000;
    // Every mismatch is counted, but only the first five are itemised, so a wholly wrong screen
    // does not flood the log.
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (rgb_at(shot.get(), x, y) != (px[std::size_t(y) * W + x] & 0xFFFFFF) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                              << rgb_at(shot.get(), x, y) << " not "
                              << (px[std::size_t(y) * W + x] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST_F(GtkDriver, RoundedShapeShowsTheRootThroughTheCorners) {
    const int S = 120, R = 20;
    NativeWindow w = open({200, 150, 200 + S, 150 + S}, 0xFF3366CC);
    // A rounded rectangle as row bands, as the window layer's regions give it.
    std::vector<drv::Rect> rows;
    for (int y = 0; y < S; ++y) {
        // For each row, the distance dy into a corner band: 20 - y for y < 20, y - 99 for y >=
        // 100, and 0 between. Rows 0 and 119 both get dy 20; rows 19 and 100 both get dy 1.
        int dy = y < R ? R - y : y >= S - R ? y - (S - R - 1) : 0;
        // The inset is R minus the circle's truncated half-width at that height. Row 0 gives 20 -
        // 0 = 20, so it spans x 20..99; row 2 gives dy 18 and 20 - int(8.7) = 12.
        int inset = dy ? R - int(std::sqrt(double(R * R - dy * dy))) : 0;
        rows.push_back({inset, y, S - inset, y + 1});
    }
    D().set_shape(w, rows.data(), int(rows.size()));
    pump_for(200);
    auto [ox, oy] = origin(w);
    auto shot = screenshot(ox, oy, S, S, "gtk_shape");
    ASSERT_TRUE(shot);
    EXPECT_EQ(rgb_at(shot.get(), S / 2, S / 2), 0x3366CCu);
    // x 60 on row 0 falls inside that row's span of 20..99.
    EXPECT_EQ(rgb_at(shot.get(), S / 2, 0), 0x3366CCu);
    // Point 2,2 lies left of row 2's inset of 12, so it shows the root like the four outermost
    // corners.
    for (auto [x, y] : {std::pair{0, 0}, {S - 1, 0}, {0, S - 1}, {S - 1, S - 1}, {2, 2}})
        EXPECT_EQ(rgb_at(shot.get(), x, y), 0u)
            << "corner " << x << "," << y << " shows the black root";

    D().set_shape(w, nullptr, 0); // no shape: square again
    pump_for(200);
    shot = screenshot(ox, oy, S, S, "gtk_shape_removed");
    ASSERT_TRUE(shot);
    EXPECT_EQ(rgb_at(shot.get(), 0, 0), 0x3366CCu);
}

// --- Input -----------------------------------------------------------------------------

TEST_F(GtkDriver, PointerButtonsAndWheelArriveInWindowCoordinates) {
    NativeWindow w = open({300, 200, 500, 350});
    auto [ox, oy] = origin(w);
    g_events.clear();
    // The pointer goes to window point 10,20. The test waits for that move, so the clicks after it
    // are reported at the same place.
    ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(ox + 10), std::to_string(oy + 20)}), 0);
    ASSERT_TRUE(pump_until([&] {
        return find_event(
            [&](const Event& e) { return e.kind == Event::move && e.a == 10 && e.b == 20; });
    }));
    // Five clicks at one spot: xdotool buttons 1 and 3 give button events, 4 and 5 give wheel
    // steps, and the repeated 1 gives two more presses.
    ASSERT_EQ(run_x({"xdotool", "click", "1", "click", "3", "click", "4", "click", "5", "click",
                     "--repeat", "2", "1"}),
              0);
    // Four releases are expected, from buttons 1, 3, 1 and 1; the wheel steps make no button
    // events.
    ASSERT_TRUE(pump_until([&] {
        int ups = 0;
        for (const Event& e : g_events)
            ups += e.kind == Event::button && !e.down;
        return ups == 4;
    }));
    // A short extra pump catches any event that trails the last release.
    pump_for(100);
    std::vector<std::tuple<int, bool>> buttons;
    std::vector<int> wheel;
    for (const Event& e : g_events) {
        if (e.kind == Event::button) {
            buttons.emplace_back(e.c, e.down);
            EXPECT_EQ(e.w, w);
            EXPECT_EQ(std::pair(e.a, e.b), std::pair(10, 20));
        }
        if (e.kind == Event::wheel)
            wheel.push_back(e.c);
    }
    // The double click is two plain down/up pairs: the window layer times them.
    using T = std::tuple<int, bool>;
    // xdotool's button 3 arrives with button value 2, and every click is its own down/up pair.
    EXPECT_EQ(buttons, (std::vector<T>{{1, true},
                                       {1, false},
                                       {2, true},
                                       {2, false},
                                       {1, true},
                                       {1, false},
                                       {1, true},
                                       {1, false}}));
    // One notch per click: button 4 gives +120 and button 5 gives -120.
    EXPECT_EQ(wheel, (std::vector<int>{120, -120}));

    g_events.clear();
    // Moving to screen point 5,5, outside the window, should produce a leave.
    ASSERT_EQ(run_x({"xdotool", "mousemove", "5", "5"}), 0);
    EXPECT_TRUE(pump_until(
        [&] { return find_event([&](const Event& e) { return e.kind == Event::leave; }); }));
}

TEST_F(GtkDriver, KeysBecomeVirtualKeysAndTextIncludingChinese) {
    NativeWindow w = open({300, 200, 500, 350});
    // Keys only go to the focused window, so typing waits until GTK reports the toplevel active.
    ASSERT_TRUE(pump_until([&] { return gtk_window_is_active(GTK_WINDOW(toplevel(w))); }));
    g_events.clear();
    ASSERT_EQ(run_x({"xdotool", "key", "--delay", "20", "a", "shift+b", "Return", "F5", "ctrl+c",
                     "Escape", "Left", "BackSpace", "Delete", "Home", "Tab"}),
              0);
    // type sends the characters themselves, including the two Chinese ones, rather than key names.
    ASSERT_EQ(run_x({"xdotool", "type", "--delay", "50", "你好z"}), 0);
    // Text events must spell exactly aB你好z. Return, Tab, Escape, BackSpace and Control+C give
    // none; their characters arrive on the key-down's ch field instead, as want below shows.
    ASSERT_TRUE(pump_until([&] {
        std::u32string t;
        for (const Event& e : g_events)
            if (e.kind == Event::text)
                t += e.ch;
        return t == U"aB你好z";
    })) << "text so far has "
        << g_events.size() << " events";

    struct Down {
        unsigned vk;
        unsigned mods;
        char32_t ch;
    };
    std::vector<Down> downs;
    // Key-downs whose virtual key is 0x10 or 0x11 are left out, so the remaining ones line up one
    // to one with want.
    for (const Event& e : g_events)
        if (e.kind == Event::key && e.down && e.a != 0x10 && e.a != 0x11)
            downs.push_back({unsigned(e.a), e.mods, e.ch});
    const Down want[] = {
        {'A', 0, 0},                // typed text comes through the input method, not the key
        {'B', drv::kModShift, 0},   // the unshifted key names the virtual key
        {0x0D, 0, U'\r'},           // Return types a carriage return
        {0x74, 0, 0},               // F5
        {'C', drv::kModControl, 3}, // Control+C types ETX for the edit controls
        {0x1B, 0, 0x1B},            // Escape
        {0x25, 0, 0},               // Left
        {0x08, 0, 0x08},            // BackSpace
        {0x2E, 0, 0},               // Delete
        {0x24, 0, 0},               // Home
        {0x09, 0, U'\t'},           // Tab
    };
    // Only the first std::size(want) key-downs are compared, so key-downs from the typed text
    // after them do not matter.
    ASSERT_GE(downs.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(downs[i].vk, want[i].vk) << i;
        EXPECT_EQ(downs[i].mods, want[i].mods) << i;
        EXPECT_EQ(downs[i].ch, want[i].ch) << i;
    }
    // The text of a key follows its key-down, as WM_CHAR follows WM_KEYDOWN.
    auto key_a = std::find_if(g_events.begin(), g_events.end(),
                              [](const Event& e) { return e.kind == Event::key && e.a == 'A'; });
    auto text_a = std::find_if(g_events.begin(), g_events.end(), [](const Event& e) {
        return e.kind == Event::text && e.ch == U'a';
    });
    EXPECT_LT(key_a, text_a);
}

TEST_F(GtkDriver, IconPixelsReachTheWindowManagerUnpremultiplied) {
    NativeWindow w = open({100, 100, 200, 200});
    // Straight alpha in, as an icon file has it; the icon keeps it
    // premultiplied and the window's icon property wants it straight again.
    std::vector<std::uint32_t> bits(16 * 16, 0x80C04020u);
    // Every pixel is half-alpha 0x80C04020, except pixel 0, which is opaque, and pixel 1, which is
    // fully transparent.
    bits[0] = 0xFF102030u;
    bits[1] = 0x00000000u;
    HBITMAP colour = CreateBitmap(16, 16, 1, 32, bits.data());
    // The 1-bit mask is created without initial bits; the alpha the test checks is in the 32-bit
    // colour bitmap.
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    // TRUE makes an icon rather than a cursor, and the two zeros are the unused hotspot.
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_TRUE(icon);
    D().set_icon(w, reinterpret_cast<std::uintptr_t>(icon), true);
    pump_for(100);
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    // Reads up to 65536 longs of _NET_WM_ICON. Its layout is width, height, then width × height
    // ARGB pixels, so a 16 × 16 icon needs at least 258 values.
    XGetWindowProperty(x, xid(w), XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False,
                       AnyPropertyType, &type, &format, &n, &after, &data);
    ASSERT_TRUE(data);
    ASSERT_GE(n, 2u + 256u);
    // Format 32 comes as longs, sign-extended by Xlib: only 32 bits count.
    std::vector<std::uint32_t> v;
    for (unsigned long i = 0; i < n; ++i)
        v.push_back(std::uint32_t(reinterpret_cast<unsigned long*>(data)[i]));
    EXPECT_EQ(v[0], 16u);
    EXPECT_EQ(v[1], 16u);
    // Pixel 0 is opaque, so premultiplying changes nothing and it must come back exact; pixel 1
    // only needs alpha 0.
    EXPECT_EQ(v[2], 0xFF102030u);
    EXPECT_EQ(v[3] >> 24, 0u);
    // Allows each channel to differ by one, the rounding that premultiplying and unpremultiplying
    // at half alpha can cause. For example, 0xC0 at alpha 0x80 premultiplies to 96 and comes back
    // as 0xBF.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    // v[2 + 17] is pixel 17, at row 1, column 1, one of the half-alpha pixels.
    EXPECT_TRUE(near(v[2 + 17], 0x80C04020u)) << std::hex << v[2 + 17];
    XFree(data);
    DestroyIcon(icon);
    DeleteObject(colour);
    DeleteObject(mask);
}

// A client message about window `id` from another X client: to the window
// itself, or to the root where the window manager listens. Each datum is a
// number or the name of an atom.
void send_client_message(unsigned long id, const char* type,
                         std::initializer_list<std::variant<long, const char*>> data,
                         bool to_root) {
    // A separate connection makes the event come from another client, as a window manager's or a
    // pager's would.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_TRUE(x);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(x, type, False);
    // Format 32 stores each datum as a long in data.l, which holds five, so data must not have
    // more than five entries.
    e.xclient.format = 32;
    int i = 0;
    for (const auto& d : data)
        e.xclient.data.l[i++] = std::holds_alternative<long>(d)
                                    ? std::get<long>(d)
                                    : long(XInternAtom(x, std::get<const char*>(d), False));
    if (to_root)
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    else
        XSendEvent(x, id, False, NoEventMask, &e);
    // XCloseDisplay flushes the queued event before closing, so no explicit flush is needed.
    XCloseDisplay(x);
}

TEST_F(GtkDriver, CloseRequestIsReportedAndTheWindowStays) {
    NativeWindow w = open({100, 100, 300, 200});
    // WM_DELETE_WINDOW under WM_PROTOCOLS is the message a window manager sends when the user
    // closes a window.
    send_client_message(xid(w), "WM_PROTOCOLS", {"WM_DELETE_WINDOW"}, false);
    EXPECT_TRUE(pump_until(
        [&] { return find_event([&](const Event& ev) { return ev.kind == Event::close; }); }));
    pump_for(100);
    // The driver only reports the request; the window stays mapped until the window layer acts.
    EXPECT_TRUE(viewable(w));
}

// --- Window manager ----------------------------------------------------------------------

TEST_F(GtkDriver, MoveDragWithPressedButtonMovesTheWindow) {
    NativeWindow w = open({200, 200, 400, 300});
    auto [ox, oy] = origin(w);
    // The button is pressed inside the window first, and the test waits for the driver to see it
    // before starting the drag.
    ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(ox + 30), std::to_string(oy + 10),
                     "mousedown", "1"}),
              0);
    ASSERT_TRUE(pump_until([&] {
        return find_event([](const Event& e) { return e.kind == Event::button && e.down; });
    }));
    g_events.clear();
    // The release is reported during begin_move_drag itself, so up is looked for without pumping.
    D().begin_move_drag(w, ox + 30, oy + 10);
    // The button went to the window manager: the window layer hears it is up.
    auto up = find_event([](const Event& e) { return e.kind == Event::button && !e.down; });
    ASSERT_TRUE(up);
    EXPECT_EQ(std::pair(up->a, up->b), std::pair(30, 10));
    pump_for(100);
    // Ten steps of 10,8 move the pointer by 100,80 in total, so the window should end 100,80 from
    // where it started.
    for (int step = 1; step <= 10; ++step)
        ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(ox + 30 + step * 10),
                         std::to_string(oy + 10 + step * 8)}),
                  0);
    ASSERT_EQ(run_x({"xdotool", "mouseup", "1"}), 0);
    // A configure at the new origin shows that moves the user makes through the window manager are
    // reported, unlike the window layer's own moves in MoveResizeAndHideAreWhatTheServerShows.
    ASSERT_TRUE(pump_until([&] {
        return find_event([&](const Event& e) {
            return e.kind == Event::configure && e.a == ox + 100 && e.b == oy + 80;
        });
    })) << "window at "
        << origin(w).first << "," << origin(w).second << " started at " << ox << "," << oy;
    EXPECT_EQ(origin(w), std::pair(ox + 100, oy + 80));
}

TEST_F(GtkDriver, ResizeDragFromTheCornerResizesTheWindow) {
    NativeWindow w = open({200, 200, 400, 300});
    auto [ox, oy] = origin(w);
    // The window is 200 × 100, so offset 198,98 is two pixels in from its bottom-right corner.
    int gx = ox + 198, gy = oy + 98; // inside the bottom-right corner
    ASSERT_EQ(
        run_x({"xdotool", "mousemove", std::to_string(gx), std::to_string(gy), "mousedown", "1"}),
        0);
    ASSERT_TRUE(pump_until([&] {
        return find_event([](const Event& e) { return e.kind == Event::button && e.down; });
    }));
    g_events.clear();
    D().begin_resize_drag(w, drv::Edge::bottom_right, gx, gy);
    pump_for(100);
    // Ten steps of 5,4 add 50,40, so the size should go from 200 × 100 to 250 × 140 with the
    // origin unchanged.
    for (int step = 1; step <= 10; ++step)
        ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(gx + step * 5),
                         std::to_string(gy + step * 4)}),
                  0);
    ASSERT_EQ(run_x({"xdotool", "mouseup", "1"}), 0);
    EXPECT_TRUE(pump_until([&] {
        return find_event([&](const Event& e) {
            return e.kind == Event::configure && e.a == ox && e.b == oy && e.c == 250 && e.d == 140;
        });
    }));
}

// Returns xprop's text for one property of the X window, or empty if it printed nothing; callers
// search it for atom or state names.
std::string xprop(unsigned long id, const char* prop) {
    std::string out;
    run_x({"xprop", "-id", std::to_string(id), prop}, &out);
    return out;
}

TEST_F(GtkDriver, KeepAboveIconifyAndRestoreReachTheWindowManager) {
    NativeWindow w = open({100, 100, 300, 200});
    // A plain substring test on xprop's listing.
    auto has = [&](const char* prop, const char* what) {
        return xprop(xid(w), prop).find(what) != std::string::npos;
    };
    D().set_keep_above(w, true);
    EXPECT_TRUE(pump_until([&] { return has("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
    D().set_keep_above(w, false);
    EXPECT_TRUE(pump_until([&] { return !has("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
    D().iconify(w, true);
    // The iconify should reach WM_STATE as Iconic and leave the window unviewable.
    EXPECT_TRUE(pump_until([&] { return has("WM_STATE", "Iconic"); }));
    EXPECT_FALSE(viewable(w));
    D().iconify(w, false);
    // Restoring needs both the Normal state and a viewable window, since the map can lag the
    // property.
    EXPECT_TRUE(pump_until([&] { return has("WM_STATE", "Normal") && viewable(w); }));
    D().maximize(w, true);
    // Only the vertical maximised atom is checked.
    EXPECT_TRUE(pump_until([&] { return has("_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT"); }));
}

TEST_F(GtkDriver, StateChangesOfTheUserAreReportedAndEchoesOfRequestsAreNot) {
    NativeWindow w = open({100, 100, 300, 200});
    // Returns the (iconic, maximized) pairs of all state events so far, in order.
    auto state_events = [] {
        std::vector<std::pair<bool, bool>> seen;
        for (const Event& e : g_events)
            if (e.kind == Event::state)
                seen.emplace_back(e.a != 0, e.b != 0);
        return seen;
    };
    using States = std::vector<std::pair<bool, bool>>;
    // xdotool minimises from outside the driver, as the user would, so exactly one report, iconic
    // and not maximised, is expected.
    ASSERT_EQ(run_x({"xdotool", "windowminimize", std::to_string(xid(w))}), 0);
    EXPECT_TRUE(pump_until([&] { return !state_events().empty(); }));
    EXPECT_EQ(state_events(), (States{{true, false}}));

    g_events.clear();
    D().iconify(w, false); // the window layer restores it: no report
    EXPECT_TRUE(pump_until([&] { return viewable(w); }));
    // The 700 ms wait gives a late echo of the restore time to arrive, so an empty list means none
    // was reported.
    pump_for(700);
    EXPECT_TRUE(state_events().empty());

    // The user maximises through the window manager (1: add, 2: a pager asks).
    send_client_message(xid(w), "_NET_WM_STATE",
                        {1L, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 2L},
                        true);
    EXPECT_TRUE(pump_until([&] { return !state_events().empty(); }));
    // Exactly one report, not iconic and maximised, even though two atoms were added in one
    // request.
    EXPECT_EQ(state_events(), (States{{false, true}}));
}

TEST_F(GtkDriver, MoveResizeAndHideAreWhatTheServerShows) {
    NativeWindow w = open({100, 100, 300, 200});
    // Moves to 250,180 and resizes to 320 × 140. The pump waits until the server's geometry
    // matches all four values.
    D().move_window(w, {250, 180, 250 + 320, 180 + 140});
    ASSERT_TRUE(pump_until([&] {
        auto o = origin(w);
        GdkWindow* gw = gtk_widget_get_window(toplevel(w));
        return o == std::pair(250, 180) && gdk_window_get_width(gw) == 320 &&
               gdk_window_get_height(gw) == 140;
    }));
    // The move was ours: the window layer is not told what it already knows.
    pump_for(200);
    EXPECT_FALSE(find_event([](const Event& e) { return e.kind == Event::configure; }));
    D().show_window(w, false, false);
    EXPECT_TRUE(pump_until([&] { return !viewable(w); }));
    D().show_window(w, true, true);
    // Shown again, the window must come back at the position move_window gave it, not where it
    // first opened.
    EXPECT_TRUE(pump_until([&] { return viewable(w) && origin(w) == std::pair(250, 180); }));
}

// --- Shell -----------------------------------------------------------------------------------

TEST_F(GtkDriver, HotKeyIsGrabbedOnceAndReported) {
    constexpr unsigned kControl = 2, kF9 = 0x78, kF10 = 0x79;
    // Another client holds Control+F9: X refuses us the grab.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    // Another connection grabs Control+F9 on the root first, so the driver's grab of the same
    // combination should fail.
    XGrabKey(other, XKeysymToKeycode(other, XStringToKeysym("F9")), ControlMask,
             DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    // XSync makes the grab reach the server before the driver tries its own.
    XSync(other, False);
    EXPECT_FALSE(D().register_hotkey(0x77, 1, kControl, kF9));
    XCloseDisplay(other);

    EXPECT_TRUE(D().register_hotkey(0x77, 2, kControl, kF10));
    // Owner 0x78 asks for the combination 0x77 already holds.
    EXPECT_FALSE(D().register_hotkey(0x78, 3, kControl, kF10)) << "one combination, one owner";
    // Owner 0x77 reuses id 2 for a different key.
    EXPECT_FALSE(D().register_hotkey(0x77, 2, kControl, 'Q')) << "one id, one combination";
    ASSERT_EQ(run_x({"xdotool", "key", "ctrl+F10"}), 0);
    ASSERT_TRUE(pump_until(
        [&] { return find_event([](const Event& e) { return e.kind == Event::hotkey; }); }));
    const Event* h = find_event([](const Event& e) { return e.kind == Event::hotkey; });
    // The owner comes back in w, the id in a and the virtual key in b.
    EXPECT_EQ(h->w, 0x77u);
    EXPECT_EQ(h->a, 2);
    EXPECT_EQ(h->b, int(kF10));
    EXPECT_TRUE(D().unregister_hotkey(0x77, 2));
    // A second unregister of the same owner and id finds nothing and returns false.
    EXPECT_FALSE(D().unregister_hotkey(0x77, 2));
    EXPECT_TRUE(D().register_hotkey(0x78, 3, kControl, kF10)) << "free again";
    EXPECT_TRUE(D().unregister_hotkey(0x78, 3));
}

TEST_F(GtkDriver, PopupMenuReturnsTheChosenIdOrZero) {
    NativeWindow w = open({100, 100, 400, 300});
    drv::MenuItem items[] = {{11, L"&Open", false, false, false},
                             {0, nullptr, true},
                             {12, L"Disabled", false, false, true},
                             {13, L"E&xit", false, true, false}};
    auto [ox, oy] = origin(w);
    // Down, Down skips the separator and the disabled item: Exit.
    int pid = spawn({"sh", "-c", "sleep 0.4; xdotool key --delay 60 Down Down Return"});
    EXPECT_EQ(D().popup_menu(w, items, 4, ox + 20, oy + 20), 13u);
    ::waitpid(pid, nullptr, 0);
    pid = spawn({"sh", "-c", "sleep 0.4; xdotool key Escape"});
    // Escape closes the menu without a choice, which returns 0.
    EXPECT_EQ(D().popup_menu(w, items, 4, ox + 20, oy + 20), 0u);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(GtkDriver, MessageBoxAnswersWithWindowsButtonIds) {
    NativeWindow w = open({100, 100, 400, 300});
    struct Case {
        unsigned type;
        const char* keys;
        int answer;
    } cases[] = {
        {4 | 0x20, "Return", 6},         // MB_YESNO: Yes is the default
        {4 | 0x20 | 0x100, "Return", 7}, // MB_DEFBUTTON2: No
        {1 | 0x30, "Escape", 2},         // MB_OKCANCEL closed with Escape: Cancel
        {0 | 0x40, "Return", 1},         // MB_OK
        {3, "Escape", 2},                // MB_YESNOCANCEL
    };
    // Each case starts its own key-pressing child before message_box, which does not return until
    // the box closes, then reaps it.
    for (const Case& c : cases) {
        int pid = spawn({"sh", "-c", std::string("sleep 0.5; xdotool key ") + c.keys});
        EXPECT_EQ(D().message_box(w, L"Delete the game 你好?", L"Kindlebay", c.type), c.answer)
            << c.type;
        ::waitpid(pid, nullptr, 0);
    }
}

TEST_F(GtkDriver, FileChooserReturnsTheTypedChoiceOrCancels) {
    NativeWindow w = open({100, 100, 400, 300});
    // mkdtemp creates a fresh directory, filling in the six Xs of tmpl in place.
    char tmpl[] = "/tmp/tv-gtk-chooser-XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    // A non-ASCII file name checks that the chosen path comes back intact through the UTF-8 to
    // wide conversion.
    std::string file = dir + "/游戏.txt";
    // fopen then fclose creates the file empty.
    std::fclose(std::fopen(file.c_str(), "w"));
    std::wstring wdir = to_wide(dir.c_str());
    wchar_t out[512] = L"";
    // Typing in the chooser opens its location field; the file then opens.
    int pid = spawn({"sh", "-c",
                     "sleep 0.8; xdotool type --delay 60 " + dir +
                         "/; sleep 0.3; xdotool type --delay 60 "
                         "游戏.txt; sleep 0.3; xdotool key Return"});
    bool chosen = D().choose_file(w, false, L"Open", wdir.c_str(), out, 512);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(chosen);
    // The result must equal the wide form of the exact path created above.
    EXPECT_EQ(std::wstring(out), to_wide(file.c_str()));

    pid = spawn({"sh", "-c", "sleep 0.8; xdotool key Escape"});
    // Escape cancels the folder chooser, which returns false.
    EXPECT_FALSE(D().choose_folder(w, L"Folder", out, 512));
    ::waitpid(pid, nullptr, 0);
    // The file is removed first, because rmdir only removes empty directories.
    std::remove(file.c_str());
    ::rmdir(dir.c_str());
}

TEST_F(GtkDriver, ClipboardRoundTripsUnicode) {
    EXPECT_TRUE(D().set_clipboard_text(L"héllo 你好"));
    wchar_t buf[32];
    // "héllo 你好" is 8 wide characters, and the call returns that count.
    EXPECT_EQ(D().get_clipboard_text(buf, 32), 8);
    EXPECT_STREQ(buf, L"héllo 你好");
    wchar_t small[4];
    // With room for 4, the call still returns the full 8 but copies only the first three
    // characters and the terminator.
    EXPECT_EQ(D().get_clipboard_text(small, 4), 8) << "the full length, the start copied";
    EXPECT_STREQ(small, L"hél");
}

TEST_F(GtkDriver, TrayIconIsCreatedOncePerOwnerAndId) {
    // Owner 0x55, id 1 and callback value 0x8001; owner and id together name the icon.
    drv::TrayIcon t{0x55, 1, 0x8001, L"Kindlebay", 0};
    EXPECT_TRUE(D().tray_add(&t));
    // A second add with the same owner and id fails.
    EXPECT_FALSE(D().tray_add(&t));
    t.tip = L"Kindlebay - 2 downloads";
    EXPECT_TRUE(D().tray_modify(&t));
    EXPECT_TRUE(D().tray_delete(0x55, 1));
    // After the delete, both a second delete and a modify fail.
    EXPECT_FALSE(D().tray_delete(0x55, 1));
    EXPECT_FALSE(D().tray_modify(&t));
}

TEST_F(GtkDriver, TrayIconClicksArriveAsWindowsMouseMessages) {
    // A tray host: trayer owns the system-tray selection and embeds icons.
    int host = spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                      "--width", "64", "--height", "32", "--SetDockType", "true"});
    // spawn returns a negative value when trayer could not be started.
    if (host < 0)
        GTEST_SKIP() << "trayer is not installed";
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    // _NET_SYSTEM_TRAY_S0 is the system-tray selection for screen 0; icons can only embed once a
    // host owns it.
    Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    bool hosted = pump_until([&] { return XGetSelectionOwner(x, selection) != None; });

    drv::TrayIcon t{0x66, 7, 0x8010, L"Kindlebay", 0};
    if (hosted) {
        ASSERT_TRUE(D().tray_add(&t));
        GdkRectangle area{};
        // tray_icon_area gives the icon's screen rectangle once it is embedded; its centre is
        // clicked.
        ASSERT_TRUE(pump_until([&] { return tray_icon_area(0x66, 7, &area); }))
            << "the icon was not embedded";
        int cx = area.x + area.width / 2, cy = area.y + area.height / 2;
        // A left click, then a right click; each gives a press and a release, so four tray events.
        ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click",
                         "1", "click", "3"}),
                  0);
        ASSERT_TRUE(pump_until([&] {
            int n = 0;
            for (const Event& e : g_events)
                n += e.kind == Event::tray;
            return n >= 4;
        }));
        std::vector<int> mouse;
        for (const Event& e : g_events)
            if (e.kind == Event::tray) {
                EXPECT_EQ(e.w, 0x66u);
                EXPECT_EQ(e.a, 7);
                EXPECT_EQ(e.b, 0x8010);
                mouse.push_back(e.c);
            }
        // Left press and release first, then right press and release, in the order the clicks were
        // made.
        EXPECT_EQ(mouse, (std::vector<int>{0x201, 0x202, 0x204, 0x205}));
        g_events.clear();
        // Two left clicks 80 ms apart, close enough to count as a double click.
        ASSERT_EQ(run_x({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}), 0);
        // The result is ignored; the EXPECT below reports any shortfall.
        pump_until([&] {
            return std::count_if(g_events.begin(), g_events.end(),
                                 [](const Event& e) { return e.kind == Event::tray; }) >= 4;
        });
        pump_for(100);
        mouse.clear();
        for (const Event& e : g_events)
            if (e.kind == Event::tray)
                mouse.push_back(e.c);
        // As Windows sends it: the second press is the double click itself.
        EXPECT_EQ(mouse, (std::vector<int>{0x201, 0x202, 0x203, 0x202}));
        EXPECT_TRUE(D().tray_delete(0x66, 7));
    }
    ::kill(host, SIGTERM);
    ::waitpid(host, nullptr, 0);
    if (!hosted)
        GTEST_SKIP() << "trayer did not take the tray selection";
}

// --- Screen and pump ----------------------------------------------------------------------------

TEST_F(GtkDriver, ScreenCursorAndDpi) {
    drv::Rect s = D().screen_rect();
    // The test X session's screen is expected at 1280 × 1024, with the origin at 0,0.
    EXPECT_EQ(std::tuple(s.left, s.top, s.right, s.bottom), std::tuple(0, 0, 1280, 1024));
    drv::Rect a = D().work_area();
    // The work area may be smaller than the screen but must lie inside it and not be empty.
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= 1280 && a.bottom <= 1024 &&
                a.right > a.left);
    // 96 even with GDK_SCALE=2 in the environment.
    EXPECT_EQ(D().dpi(), 96);
    EXPECT_STREQ(std::getenv("GDK_SCALE"), "2") << "programs started later keep the user's setting";
    D().set_cursor_pos(321, 234);
    int x = 0, y = 0;
    EXPECT_TRUE(D().get_cursor_pos(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(321, 234));
}

TEST_F(GtkDriver, PumpDescriptorWakesForTimersAndOtherThreads) {
    bool fired = false;
    // The callback sets the flag through its pointer and, through the comma operator, returns
    // G_SOURCE_REMOVE, so it runs once.
    g_timeout_add(
        80, [](gpointer p) -> gboolean { return *static_cast<bool*>(p) = true, G_SOURCE_REMOVE; },
        &fired);
    // Dispatching first drains pending work, so the descriptor should stay quiet until the timer
    // is due.
    D().dispatch_events();
    auto start = std::chrono::steady_clock::now();
    pollfd p{D().event_fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 3000), 1) << "a GLib timeout must make the descriptor readable";
    // The 60 ms lower bound, below the 80 ms timer, shows the wake came from the timer rather than
    // from earlier work, with room for timing slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    D().dispatch_events();
    EXPECT_TRUE(fired);

    bool idled = false;
    D().dispatch_events();
    // The worker adds the idle source after 50 ms, while this thread already waits in poll, so
    // only a wake-up caused by another thread can end the poll early.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_idle_add(
            [](gpointer q) -> gboolean { return *static_cast<bool*>(q) = true, G_SOURCE_REMOVE; },
            &idled);
    });
    p = {D().event_fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 3000), 1) << "work added from another thread must wake the loop";
    // Joined before dispatching, so the idle has surely been added.
    other.join();
    D().dispatch_events();
    EXPECT_TRUE(idled);
}

TEST_F(GtkDriver, PumpDescriptorSaysSoWhenARoundTripReadEventsAhead) {
    NativeWindow w = open({100, 100, 300, 200});
    auto [ox, oy] = origin(w);
    g_events.clear();
    // run, not run_x: nothing dispatches while xdotool runs, so the motion stays unread.
    ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(ox + 5), std::to_string(oy + 5)}), 0);
    // The sleep gives the motion time to reach this process's socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A round trip (as an error trap or a server-time query makes) reads the
    // motion off the socket into Xlib's queue: the socket is quiet now.
    XSync(gdk_x11_display_get_xdisplay(gdk_display_get_default()), False);
    pollfd p{D().event_fd(), POLLIN, 0};
    // After the sync the socket has nothing left to read. A readable descriptor here shows the
    // driver also accounts for events already in Xlib's queue.
    EXPECT_EQ(::poll(&p, 1, 1000), 1);
    D().dispatch_events();
    EXPECT_TRUE(find_event([](const Event& e) { return e.kind == Event::move; }));
}

TEST_F(GtkDriver, ChildViewsArePlacedHiddenAndForgotten) {
    // Registers a factory that makes a GtkEventBox under the kind name used below; a kind never
    // registered makes create_child_view return 0.
    register_view_kind("test-box", [] { return gtk_event_box_new(); });
    NativeWindow w = open({100, 100, 400, 300});
    EXPECT_EQ(D().create_child_view(w, "no-such-kind", {0, 0, 10, 10}), 0u);
    std::uintptr_t v = D().create_child_view(w, "test-box", {20, 30, 120, 90});
    ASSERT_NE(v, 0u);
    auto* view = reinterpret_cast<GtkWidget*>(v);
    auto alloc = [&] {
        GtkAllocation a;
        gtk_widget_get_allocation(view, &a);
        return std::tuple(a.x, a.y, a.width, a.height);
    };
    // The rectangle is left, top, right, bottom, so {20,30,120,90} gives an allocation at 20,30 of
    // 100 × 60.
    EXPECT_TRUE(pump_until([&] { return alloc() == std::tuple(20, 30, 100, 60); }));
    D().move_child_view(v, {50, 60, 250, 160}, true);
    // {50,60,250,160} gives 200 × 100 at 50,60.
    EXPECT_TRUE(pump_until([&] { return alloc() == std::tuple(50, 60, 200, 100); }));
    D().move_child_view(v, {50, 60, 50, 60}, true);
    // The hide happens at once and is checked without pumping; a later non-empty rectangle shows
    // the view again.
    EXPECT_FALSE(gtk_widget_get_visible(view)) << "zero size hides";
    D().move_child_view(v, {50, 60, 250, 160}, true);
    EXPECT_TRUE(gtk_widget_get_visible(view));

    // Input outside the view still reaches the window beneath the view layer.
    auto [ox, oy] = origin(w);
    g_events.clear();
    // Window point 10,10 lies outside the view, which covers 50..249 × 60..159.
    ASSERT_EQ(run_x({"xdotool", "mousemove", std::to_string(ox + 10), std::to_string(oy + 10),
                     "click", "1"}),
              0);
    EXPECT_TRUE(pump_until(
        [&] { return find_event([](const Event& e) { return e.kind == Event::button; }); }));

    D().destroy_child_view(v);
    // After destroy the handle is stale, and both this move and the second destroy must do
    // nothing.
    D().move_child_view(v, {0, 0, 10, 10}, true); // stale: ignored
    D().destroy_child_view(v);
}

TEST_F(GtkDriver, EntriesCalledFromAnotherThreadRunOnGtksThread) {
    // A window owned by a worker thread: its calls hop to the GTK thread,
    // which keeps pumping meanwhile (as the window layer's loop does).
    NativeWindow w = 0;
    // Atomic because the worker writes it while this thread reads it in the pump's condition.
    std::atomic<bool> done{false};
    // The worker's calls are carried out on the GTK thread, which is this one, so this thread
    // keeps pumping until the worker sets done.
    std::thread worker([&] {
        w = D().create_window(0x99, {400, 300, 520, 380}, true, false);
        std::vector<std::uint32_t> px(120 * 80, 0xFF10C020);
        D().present(w, reinterpret_cast<const std::uint8_t*>(px.data()), 120 * 4, 120, 80,
                    {0, 0, 120, 80});
        D().show_window(w, true, false);
        done = true;
    });
    EXPECT_TRUE(pump_until([&] { return done.load(); }));
    worker.join();
    // Added to windows_ only after join, so TearDown destroys it.
    windows_.push_back(w);
    EXPECT_TRUE(pump_until([&] { return viewable(w); }));
    pump_for(150);
    auto [ox, oy] = origin(w);
    auto shot = screenshot(ox, oy, 120, 80, "gtk_other_thread");
    ASSERT_TRUE(shot);
    // Centre pixel 60,40 of the 120 × 80 image must show the worker's colour.
    EXPECT_EQ(rgb_at(shot.get(), 60, 40), 0x10C020u);
}

TEST_F(GtkDriver, BadArgumentsAreIgnoredAndTheWindowStaysUsable) {
    NativeWindow w = open({100, 100, 200, 200}, 0xFF445566);
    std::uint32_t px[4] = {};
    auto* p = reinterpret_cast<const std::uint8_t*>(px);
    // A stride of 4 bytes is shorter than a 2-pixel row of 8 bytes.
    D().present(w, p, 4, 2, 2, {0, 0, 2, 2});                 // stride shorter than a row
    D().present(w, nullptr, 400, 100, 100, {0, 0, 100, 100}); // no pixels
    // The only present here with both pixels and a valid stride (8 = 2 pixels × 4 bytes). Its
    // dirty rectangle must be clipped to the 2 × 2 image, and since px is all zero that corner
    // turns black.
    D().present(w, p, 8, 2, 2, {-50, -50, 1 << 30, 1 << 30}); // dirty part far outside
    // A negative width.
    D().present(w, p, 8, -2, 2, {0, 0, 2, 2});
    // An inverted rectangle, one reaching far beyond the screen in every direction, and one 2^30
    // pixels wide.
    drv::Rect odd[] = {{10, 10, 5, 5}, {-100000, -100000, 100000, 100000}, {0, 0, 1 << 30, 1}};
    D().set_shape(w, odd, 3);
    // No rectangles with a non-zero count.
    D().set_shape(w, nullptr, 5);
    EXPECT_EQ(D().create_child_view(w, nullptr, {0, 0, 1, 1}), 0u);
    // 12345 was never returned by create_child_view.
    D().move_child_view(12345, {0, 0, 1, 1}, true);
    D().destroy_child_view(0);
    EXPECT_FALSE(D().tray_add(nullptr));
    // No items with a count of 3 returns 0, as when nothing is chosen.
    EXPECT_EQ(D().popup_menu(w, nullptr, 3, 0, 0), 0u);
    EXPECT_FALSE(D().register_hotkey(1, 1, 2, 0xFFFF)) << "no key makes this virtual key";
    pump_for(100);
    EXPECT_TRUE(viewable(w));
    auto [ox, oy] = origin(w);
    auto shot = screenshot(ox, oy, 100, 100, "gtk_bad_arguments");
    ASSERT_TRUE(shot);
    EXPECT_EQ(rgb_at(shot.get(), 0, 0), 0u)
        << "the valid 2 x 2 present, clipped to its image, shows";
}

TEST_F(GtkDriver, DestroyedWindowIgnoresLaterCalls) {
    NativeWindow w = open({100, 100, 200, 200});
    D().destroy_window(w);
    // Cleared so TearDown does not destroy w a second time.
    windows_.clear();
    std::uint32_t px = 0xFFFFFFFF;
    // From here on every call uses the destroyed handle or handle 0 and must be dropped. Only the
    // child-view result is checked; the other calls only must not break the run.
    D().present(w, reinterpret_cast<const std::uint8_t*>(&px), 4, 1, 1, {0, 0, 1, 1});
    D().move_window(w, {0, 0, 10, 10});
    D().set_title(w, L"gone");
    D().begin_move_drag(w, 0, 0);
    D().present(0, nullptr, 0, 0, 0, {});
    EXPECT_EQ(D().create_child_view(w, "test-box", {0, 0, 1, 1}), 0u);
    // The pump lets any work those calls queued run before the test ends.
    pump_for(50);
}

} // namespace
} // namespace tv::gtk::test
