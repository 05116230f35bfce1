// The window layer on the GTK driver, end to end: windows made with
// CreateWindowExW, painted in WM_PAINT, pumped by GetMessageW (which sleeps on
// the driver's descriptor), on a private Xvfb with openbox.
#include <gtest/gtest.h>

#include "drivers/gtk/gtk_driver.h"
#include "gfx/gdi.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/driver_select.h"
#include "win/winuser.h"
#include "x_session.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace tv::gtk::test {
namespace {

// Created in the environment's SetUp and deleted in its TearDown; the XSession destructor stops
// openbox and Xvfb.
XSession* g_session = nullptr;
std::string g_skip;    // the display tools are missing
std::string g_failure; // the window layer did not run on the gtk driver
// Temporary directory used as XDG_RUNTIME_DIR for everything started from this process; TearDown
// removes it with all its contents.
std::string g_runtime;

// Global environment that runs once, before any test: it brings up the private display and hands
// the gtk driver to the window layer. Nothing is asserted here. Problems are recorded in g_skip or
// g_failure, and each test's SetUp turns them into a skip or a failed assertion.
class WinOnGtk : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template must be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/tv-gtk-win-XXXXXX";
        g_runtime = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
        ::setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        // Passing true also starts openbox. On failure the reason goes to g_skip and no driver is
        // registered, so every test is skipped.
        g_session = new XSession;
        if (!g_session->start(true, &g_skip))
            return;
        // As a program's entry does it: the display driver is registered,
        // and with a display present the choice falls on it.
        ::unsetenv("TARNVALE_DRIVER");
        // The driver is registered before choose_driver runs, so it is among the candidates.
        // DISPLAY now names the Xvfb display, so it is expected to be the one chosen.
        tv::win::register_display_driver(tv::drv::gtk_driver());
        std::string error;
        const tv::drv::Driver* chosen = tv::win::choose_driver(&error);
        // The choice is compared by pointer, so it must be this exact driver object.
        if (chosen != tv::drv::gtk_driver())
            g_failure = "the gtk driver was not chosen: " + error;
        else if (!tv::win::use_driver(chosen))
            g_failure = "the window layer did not take the gtk driver";
    }
    // remove_all takes an error_code, so a directory that is missing or only partly removable does
    // not throw.
    void TearDown() override {
        delete g_session;
        std::error_code ec;
        std::filesystem::remove_all(g_runtime, ec);
    }
};
// Calling this at static initialization gives gtest ownership of the environment. The returned
// pointer is kept only so that the call runs.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new WinOnGtk);

// What the window procedure has observed. Each test's SetUp resets it, including the caption flag.
struct Seen {
    int paints = 0;
    // Each WM_LBUTTONDOWN lParam as it arrives: the client x is in the low word and y in the high
    // word.
    std::vector<LPARAM> clicks;
    // Each WM_CHAR wParam is taken as one code point.
    std::u32string chars;
    bool caption = false; // WM_NCHITTEST answers HTCAPTION
} g_seen;

// kBack fills the whole 240x160 client area and kBox the rectangle from (40,30) up to (100,70).
// The screen checks compare pixels against these two colours.
constexpr COLORREF kBack = RGB(0x20, 0x80, 0x40), kBox = RGB(0xE0, 0x30, 0x10);

// Window procedure of the test class. It paints the two colours and counts paints, records clicks
// and typed characters, and answers HTCAPTION to every hit test while g_seen.caption is set.
LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // FillRect leaves out the right and bottom edges, so the box covers x 40..99 and y 30..69.
        RECT all{0, 0, 240, 160}, box{40, 30, 100, 70};
        HBRUSH back = CreateSolidBrush(kBack), fore = CreateSolidBrush(kBox);
        FillRect(dc, &all, back);
        FillRect(dc, &box, fore);
        DeleteObject(back);
        DeleteObject(fore);
        EndPaint(hwnd, &ps);
        // Counted only after EndPaint, so a wait on paints > 0 ends once a complete paint has been
        // done.
        g_seen.paints++;
        return 0;
    }
    case WM_NCHITTEST:
        if (g_seen.caption)
            return HTCAPTION;
        // Without the caption flag, hit testing goes on to DefWindowProcW.
        break;
    case WM_LBUTTONDOWN:
        g_seen.clicks.push_back(lp);
        return 0;
    case WM_CHAR:
        g_seen.chars += char32_t(wp);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// GetMessageW with a timer so that it comes back to check `done` now and then.
bool pump_until(HWND hwnd, const std::function<bool()>& done, int timeout_ms = 5000) {
    // Timer 99 fires every 20 ms. Without it, GetMessageW would sleep until real input arrived and
    // never come back to check done or the deadline.
    SetTimer(hwnd, 99, 20, nullptr);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool ok = false;
    // done is checked before every wait, so a condition that is already true returns at once
    // without pumping.
    while (!(ok = done()) && std::chrono::steady_clock::now() < until) {
        MSG m;
        // Zero (WM_QUIT) or a negative result (an error) ends the loop, and the last value of done
        // is returned.
        if (GetMessageW(&m, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // The timer is killed so its messages do not pile up for the next wait.
    KillTimer(hwnd, 99);
    return ok;
}

// Dispatches messages for about ms milliseconds. pump_until's own timeout is ms + 100, so this
// function's own deadline is what normally ends it.
void pump_for(HWND hwnd, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pump_until(
        hwnd, [&] { return std::chrono::steady_clock::now() >= until; }, ms + 100);
}

// Runs an X tool while the window layer keeps taking its messages: xdotool
// types a character by remapping a spare key for a moment, so the key press
// must be read while that mapping still holds.
int run_pumping(const std::vector<std::string>& argv) {
    // run polls the child every 5 ms and calls this idle hook in between. The hook drains the
    // queue, so window messages keep flowing while the tool runs, for at most 10 s.
    return run(argv, nullptr, 10000, [] {
        MSG m;
        // PeekMessageW returns false once the queue is empty, so the idle hook never blocks.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    });
}

// Packs a colour as 0xRRGGBB, the same layout screen_pixel returns. For example, kBox
// RGB(0xE0,0x30,0x10) gives 0xE03010.
std::uint32_t rgb_of(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Each test gets a fresh 240x160 popup at screen (150,120) that has been shown and painted at
// least once before the test body runs.
class WindowLayerOnGtk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_skip.empty())
            GTEST_SKIP() << g_skip;
        ASSERT_TRUE(g_failure.empty()) << g_failure;
        // Reset so that one test's clicks, characters or drag mode do not carry into the next.
        g_seen = {};
        // The class is registered by the first test only; later tests reuse it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = proc;
            wc.lpszClassName = L"TvGtkE2E";
            ASSERT_TRUE(RegisterClassExW(&wc));
            registered = true;
        }
        // The tests treat screen (150+x, 120+y) as client (x,y) of this frameless popup.
        hwnd_ = CreateWindowExW(0, L"TvGtkE2E", L"on gtk", WS_POPUP, 150, 120, 240, 160, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_TRUE(hwnd_);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
        ASSERT_TRUE(pump_until(hwnd_, [] { return g_seen.paints > 0; }));
        // After the first paint, 300 ms more of pumping gives the window time to reach the screen
        // before pixels are read.
        pump_for(hwnd_, 300);
    }
    void TearDown() override {
        if (hwnd_)
            DestroyWindow(hwnd_);
    }

    // Captures one pixel of the root window with ImageMagick's import into a PNG named after the
    // test, reads it with gdk-pixbuf and returns it as 0xRRGGBB. Any failure returns 0xFFFFFFFF,
    // which no 24-bit colour can equal.
    std::uint32_t screen_pixel(int x, int y) {
        std::string file = std::string(TV_TEST_OUT) + "/win_on_gtk_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        // For example, x=155 and y=125 give the geometry "1x1+155+125". +repage drops the page
        // offset, so the pixel sits at (0,0) of the file.
        std::string crop = "1x1+" + std::to_string(x) + "+" + std::to_string(y);
        if (run({"import", "-window", "root", "-crop", crop, "+repage", file}) != 0)
            return 0xFFFFFFFF;
        GdkPixbuf* pb = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        if (!pb)
            return 0xFFFFFFFF;
        const guchar* p = gdk_pixbuf_get_pixels(pb);
        // Only the first pixel is read, so the row stride and any alpha channel do not matter.
        std::uint32_t v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        g_object_unref(pb);
        return v;
    }

    HWND hwnd_ = nullptr;
};

TEST_F(WindowLayerOnGtk, PaintingShowsAndInputArrivesAsMessages) {
    // Client (5,5) is background, (50,40) is inside the box, and (239,159) is the last pixel of
    // the window and still background.
    EXPECT_EQ(screen_pixel(150 + 5, 120 + 5), rgb_of(kBack));
    EXPECT_EQ(screen_pixel(150 + 50, 120 + 40), rgb_of(kBox));
    EXPECT_EQ(screen_pixel(150 + 239, 120 + 159), rgb_of(kBack));

    ASSERT_EQ(run({"xdotool", "mousemove", "180", "160", "click", "1"}), 0);
    ASSERT_TRUE(pump_until(hwnd_, [] { return !g_seen.clicks.empty(); }));
    EXPECT_EQ(g_seen.clicks[0], MAKELPARAM(30, 40));

    // Typed with run_pumping so each key press is read while xdotool's temporary key mapping
    // holds. The three code points must arrive as three WM_CHARs.
    ASSERT_EQ(run_pumping({"xdotool", "type", "--delay", "50", "a你好"}), 0);
    EXPECT_TRUE(pump_until(hwnd_, [] { return g_seen.chars.size() >= 3; }));
    EXPECT_EQ(g_seen.chars, U"a你好");
}

TEST_F(WindowLayerOnGtk, RoundRegionCutsTheCorners) {
    // Corners are rounded with 40x40 ellipses, so window pixel (0,0) falls outside the region
    // while the middle of the top edge stays inside.
    HRGN rgn = CreateRoundRectRgn(0, 0, 241, 161, 40, 40);
    SetWindowRgn(hwnd_, rgn, TRUE);
    pump_for(hwnd_, 300);
    // Xvfb is started with -br, so the root shows black wherever the window is cut away.
    EXPECT_EQ(screen_pixel(150, 120), 0u) << "the black root shows through the corner";
    EXPECT_EQ(screen_pixel(150 + 120, 120), rgb_of(kBack));
}

TEST_F(WindowLayerOnGtk, CaptionDragMovesTheWindowAndTheLayerFollows) {
    // Every hit test now answers HTCAPTION, so the press at client (50,10) starts a window move.
    g_seen.caption = true;
    ASSERT_EQ(run({"xdotool", "mousemove", "200", "130", "mousedown", "1"}), 0);
    pump_for(hwnd_, 200); // WM_NCLBUTTONDOWN on the caption starts the drag
    // Ten steps of (+10,+6) end at screen (300,190): 100 right and 60 down from the press. That
    // should bring the window from (150,120) to (250,180).
    for (int step = 1; step <= 10; ++step)
        ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(200 + step * 10),
                       std::to_string(130 + step * 6)}),
                  0);
    ASSERT_EQ(run({"xdotool", "mouseup", "1"}), 0);
    RECT r{};
    EXPECT_TRUE(pump_until(hwnd_,
                           [&] {
                               GetWindowRect(hwnd_, &r);
                               return r.left == 250 && r.top == 180;
                           }))
        << "window rect " << r.left << "," << r.top;
    // A move must not change the size.
    EXPECT_EQ(r.right - r.left, 240);
}

// One app window and one popup owned by it. The X properties the driver set on them are read back
// with xdotool and xprop.
TEST_F(WindowLayerOnGtk, OwnedWindowsStayAboveTheirOwnerWithoutATaskbarEntry) {
    HWND app = CreateWindowExW(WS_EX_APPWINDOW, L"TvGtkE2E", L"tv-app-window", WS_POPUP, 20, 20,
                               120, 80, nullptr, nullptr, nullptr, nullptr);
    HWND owned = CreateWindowExW(0, L"TvGtkE2E", L"tv-owned-window", WS_POPUP, 40, 40, 60, 40, app,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(app && owned);
    ShowWindow(app, SW_SHOW);
    ShowWindow(owned, SW_SHOW);
    pump_for(app, 400);
    // xdotool prints matching window ids in decimal, one per line. strtoul takes the first, and
    // gives 0 when there is no match.
    const auto xid = [](const char* title) {
        std::string out;
        run({"xdotool", "search", "--name", title}, &out);
        return std::strtoul(out.c_str(), nullptr, 10);
    };
    const auto prop = [](unsigned long id, const char* name) {
        std::string out;
        run({"xprop", "-id", std::to_string(id), name}, &out);
        return out;
    };
    const unsigned long app_id = xid("tv-app-window"), owned_id = xid("tv-owned-window");
    ASSERT_NE(app_id, 0u);
    ASSERT_NE(owned_id, 0u);
    // xprop prints the transient-for window in hex. Parsing from "0x" in base 16 gives the id to
    // compare with the app window's.
    const std::string transient = prop(owned_id, "WM_TRANSIENT_FOR");
    EXPECT_NE(transient.find("0x"), std::string::npos) << transient;
    EXPECT_EQ(std::strtoul(transient.substr(transient.find("0x")).c_str(), nullptr, 16), app_id)
        << transient;
    EXPECT_NE(prop(owned_id, "_NET_WM_STATE").find("SKIP_TASKBAR"), std::string::npos);
    EXPECT_EQ(prop(app_id, "_NET_WM_STATE").find("SKIP_TASKBAR"), std::string::npos)
        << "an app window keeps its task-bar entry";
    // The owned window is destroyed before its owner.
    DestroyWindow(owned);
    DestroyWindow(app);
}

// A small dialog of a test program: a button, an edit box and a timer.
const DLGITEMTEMPLATEW kDialogItems[] = {
    {L"Edit", L"", 100, 8, 8, 120, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {L"Button", L"确定", IDOK, 8, 30, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// The only template, id 300, which the test below loads with MAKEINTRESOURCEW(300). Its size is
// given in dialog units, with a 9-point font.
const DLGTEMPLATEW kDialogs[] = {
    {300, WS_POPUP | DS_SETFONT, 0, L"对话框", 0, 0, 136, 52, L"微软雅黑", 9, kDialogItems,
     std::size(kDialogItems)},
};
const tv::win::DialogTable g_dialogs{kDialogs, std::size(kDialogs)};

// Counters the dialog procedure updates; reset at the start of the dialog test.
struct DialogSeen {
    int ticks = 0;
    int ok_clicks = 0;
} g_dialog;

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // Timer 1 fires every 30 ms from the moment the dialog is initialised. The test waits for
        // three ticks as proof that the timer runs.
        SetTimer(dlg, 1, 30, nullptr);
        return TRUE;
    case WM_TIMER:
        ++g_dialog.ticks;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK)
            ++g_dialog.ok_clicks;
        return TRUE;
    default:
        // FALSE leaves every other message to the dialog's default handling.
        return FALSE;
    }
}

TEST_F(WindowLayerOnGtk, DialogWithButtonEditAndTimerAsAPersonUsesIt) {
    g_dialog = {};
    HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(300), nullptr, dialog_proc, 0);
    ASSERT_TRUE(dlg);
    // SWP_NOSIZE and SWP_NOZORDER make this a pure move to screen (400,300).
    SetWindowPos(dlg, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
    EXPECT_TRUE(pump_until(dlg, [] { return g_dialog.ticks >= 3; })) << "the timer runs";
    pump_for(dlg, 300);

    RECT edit{}, button{}, whole{};
    GetWindowRect(GetDlgItem(dlg, 100), &edit);
    GetWindowRect(GetDlgItem(dlg, IDOK), &button);
    GetWindowRect(dlg, &whole);
    // Integer midpoint of a screen rectangle on one axis (x when the flag is true), as text for
    // xdotool.
    const auto centre = [](const RECT& r, bool x) {
        return std::to_string(x ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2);
    };
    // Clicking the edit box gives it the keyboard focus for the typing that follows.
    ASSERT_EQ(run({"xdotool", "mousemove", centre(edit, true), centre(edit, false), "click", "1"}),
              0);
    pump_for(dlg, 200);
    ASSERT_EQ(run_pumping({"xdotool", "type", "--delay", "50", "ab你好"}), 0);
    wchar_t text[64] = {};
    EXPECT_TRUE(pump_until(dlg, [&] {
        GetDlgItemTextW(dlg, 100, text, 64);
        return std::wstring(text) == L"ab你好";
    })) << "typed into the edit box";

    ASSERT_EQ(
        run({"xdotool", "mousemove", centre(button, true), centre(button, false), "click", "1"}),
        0);
    EXPECT_TRUE(pump_until(dlg, [] { return g_dialog.ok_clicks == 1; }))
        << "the button was clicked";
    pump_for(dlg, 300);

    // What is on the screen is what the window layer rendered: the same pixels
    // the headless driver is handed, read back through the window's own DC.
    const std::string file = std::string(TV_TEST_OUT) + "/dialog_on_gtk.png";
    // The window rectangle includes any non-client part, so the crop covers the whole dialog.
    const int width = whole.right - whole.left, height = whole.bottom - whole.top;
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(whole.left) + "+" + std::to_string(whole.top);
    ASSERT_EQ(run({"import", "-window", "root", "-crop", crop, "+repage", file}), 0);
    GdkPixbuf* shot = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    ASSERT_TRUE(shot);
    // GetWindowDC spans the whole window, so pixel (x,y) of the crop matches pixel (x,y) of this
    // DC.
    HDC dc = GetWindowDC(dlg);
    int differing = 0;
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The row stride covers any padding at the end of a row, and channels covers 3 or 4
            // bytes per pixel.
            const guchar* p = pixels + y * stride + x * channels;
            if (RGB(p[0], p[1], p[2]) != GetPixel(dc, x, y))
                ++differing;
        }
    ReleaseDC(dlg, dc);
    g_object_unref(shot);
    EXPECT_EQ(0, differing) << "of " << width * height << " pixels; see " << file;
    DestroyWindow(dlg);
}

} // namespace
} // namespace tv::gtk::test
