// Painting: update regions, clipping to the update area and to children, the
// class brush, the default frame, and what the display is given to show.
#include "gfx/gdi.h"
#include "test_env.h"

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// Presented pixels are 0xAARRGGBB, with red above blue, unlike a COLORREF, which keeps red in its
// low byte.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

class PaintTest : public WinTest {
protected:
    // Paints the whole client area (as far as the DC lets it) in one colour.
    static void paint_with(HWND h, COLORREF c, int* count = nullptr) {
        // The fill rect reaches far past any client area, so only the DC's clipping limits what
        // changes. count, if given, counts WM_PAINT calls.
        set_handler(h, [c, count](HWND self, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg != WM_PAINT)
                return kDefault;
            if (count)
                ++*count;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(self, &ps);
            RECT all{-1000, -1000, 1000, 1000};
            HBRUSH b = CreateSolidBrush(c);
            FillRect(dc, &all, b);
            DeleteObject(b);
            EndPaint(self, &ps);
            return 0;
        });
    }
    static std::uint32_t px(HWND top, int x, int y) {
        // Alpha is forced to opaque so the result compares with the k-constants whatever alpha the
        // driver keeps.
        return headless::presented_pixel(top, x, y) | 0xFF000000;
    }
};

TEST_F(PaintTest, PaintingIsClippedToTheUpdateRegion) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    paint_with(w, RGB(255, 0, 0));
    pump();
    EXPECT_EQ(px(w, 50, 40), kRed) << "first show paints everything";
    paint_with(w, RGB(0, 0, 255));
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    RECT upd;
    EXPECT_TRUE(GetUpdateRect(w, &upd, FALSE));
    EXPECT_EQ(upd, part);
    pump();
    EXPECT_EQ(px(w, 15, 15), kBlue);
    EXPECT_EQ(px(w, 25, 15), kRed) << "outside the update region nothing changed";
    // last_dirty starts at 10, the invalidated square's left edge, rather than at 0.
    EXPECT_EQ(headless::window_state(w).last_dirty.left, 10)
        << "only the painted part is presented";
    EXPECT_FALSE(GetUpdateRect(w, &upd, FALSE)) << "painting validated it";
}

// With WS_CLIPCHILDREN, the parent's fill skips the child's rect (10, 10)–(40, 30). The child's
// own fill stops at its edge, so (45, 20) stays red. A second invalidation of the parent alone
// must not make the child repaint.
TEST_F(PaintTest, ChildrenPaintOnlyTheirPartAndClipChildrenProtectsThem) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 100, 100});
    HWND child = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {10, 10, 40, 30}, top, 1);
    paint_with(top, RGB(255, 0, 0));
    paint_with(child, RGB(0, 0, 255));
    InvalidateRect(top, nullptr, FALSE);
    pump();
    EXPECT_EQ(px(top, 20, 20), kBlue);
    EXPECT_EQ(px(top, 5, 5), kRed);
    EXPECT_EQ(px(top, 45, 20), kRed) << "the child's huge fill stopped at its edge";
    int child_paints = 0;
    paint_with(child, RGB(0, 0, 255), &child_paints);
    paint_with(top, RGB(0, 255, 0));
    InvalidateRect(top, nullptr, FALSE);
    pump();
    EXPECT_EQ(child_paints, 0) << "a clip-children parent does not invalidate its children";
    EXPECT_EQ(px(top, 20, 20), kBlue) << "and does not paint over them";
    EXPECT_EQ(px(top, 5, 5), kGreen);
}

// Without clip children, invalidating the parent also invalidates the child. The child repaints
// after the parent and over it, so (20, 20) is blue and the child ends with no update region.
TEST_F(PaintTest, ParentWithoutClipChildrenRepaintsChildrenAfterItself) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND child = make_window(L"TestWnd", WS_CHILD | WS_VISIBLE, {10, 10, 40, 30}, top, 1);
    paint_with(top, RGB(255, 0, 0));
    paint_with(child, RGB(0, 0, 255));
    pump();
    InvalidateRect(top, nullptr, FALSE);
    pump();
    EXPECT_EQ(px(top, 20, 20), kBlue);
    RECT upd;
    EXPECT_FALSE(GetUpdateRect(child, &upd, FALSE));
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndRedrawUpdatesNow) {
    // The class background brush erases in green before any handler paints.
    register_test_class(L"Brushed", 0, CreateSolidBrush(RGB(0, 255, 0)));
    HWND w = make_window(L"Brushed", WS_POPUP | WS_VISIBLE, {0, 0, 30, 30});
    HWND child = make_window(L"Brushed", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, w, 1);
    pump();
    EXPECT_EQ(px(w, 20, 20), kGreen);
    int paints = 0;
    paint_with(child, RGB(255, 0, 0), &paints);
    // RDW_UPDATENOW paints synchronously, so the child's handler has already run when RedrawWindow
    // returns.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(paints, 1) << "painted inside RedrawWindow, before any message loop";
    EXPECT_EQ(px(w, 5, 5), kRed);
    InvalidateRect(child, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT directly because the child's update region is not empty.
    UpdateWindow(child);
    EXPECT_EQ(paints, 2);
    ValidateRect(w, nullptr);
    RECT upd;
    EXPECT_FALSE(GetUpdateRect(w, &upd, FALSE));
}

TEST_F(PaintTest, WindowRegionClipsPainting) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 40, 40});
    pump();
    paint_with(w, RGB(255, 0, 0));
    // The window's shape becomes (10, 10)–(30, 30), so the handler's huge fill changes only that
    // square.
    SetWindowRgn(w, CreateRectRgn(10, 10, 30, 30), TRUE);
    pump();
    EXPECT_EQ(px(w, 15, 15), kRed);
    EXPECT_NE(px(w, 5, 5), kRed) << "outside the window's shape";
}

TEST_F(PaintTest, DefaultFrameIsPaintedForCaptionWindows) {
    HWND w = make_window(L"TestWnd", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                         {0, 0, 200, 100});
    paint_with(w, RGB(0, 0, 255));
    pump();
    COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    // GetSysColor returns a COLORREF, so its channels are repacked into the presented 0xAARRGGBB
    // order.
    std::uint32_t want =
        0xFF000000 | (GetRValue(caption) << 16) | (GetGValue(caption) << 8) | GetBValue(caption);
    // y 5 lies in the caption band, while y 60 lies in the client area.
    EXPECT_EQ(px(w, 100, 5), want) << "caption band in the active caption colour";
    EXPECT_EQ(px(w, 100, 60), kBlue) << "the client area is the window's own";
}

TEST_F(PaintTest, GetDCPaintsOutsideWmPaintAndIsPresentedOnRelease) {
    HWND w = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    pump();
    int before = headless::window_state(w).presents;
    HDC dc = GetDC(w);
    RECT r{0, 0, 5, 5};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
    // Drawing through GetDC is presented exactly once, when the DC is released.
    EXPECT_EQ(headless::window_state(w).presents, before + 1);
    EXPECT_EQ(px(w, 2, 2), kBlue);
}

} // namespace
