/*
 * Checks device-context behaviour through the public drawing calls: fills, origins, clipping with
 * save and restore, DCs on window surfaces, bitmap and stock object lifetimes, DIB sections, and a
 * surface resized under its DC. MemDc sets up a memory DC over a compatible bitmap cleared to
 * white, and `fill` wraps the create, fill and delete brush steps. Most expectations read pixels
 * back with GetPixel, which returns CLR_INVALID outside the bitmap or the clip.
 */
#include "gfx/gdi.h"
#include "gfx/surface_dc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A memory DC with a w x h bitmap, cleaned up at the end of the test.
struct MemDc {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // The default white fill is the colour the tests compare against for untouched pixels.
    MemDc(int w, int h, COLORREF fill = 0xFFFFFF) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // The displaced object goes back into the DC before the bitmap is deleted, because
    // DeleteObject fails on a bitmap that is still selected.
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

TEST(Dc, FillRectIsHalfOpenAndWritesOpaquePixels) {
    MemDc m(6, 6);
    fill(m.dc, RECT{1, 1, 3, 4}, RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m.dc, 2, 3), RGB(10, 20, 30));
    // The rectangle {1,1,3,4} covers x 1..2 and y 1..3.
    EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 255, 255)); // right excluded
    EXPECT_EQ(GetPixel(m.dc, 2, 4), RGB(255, 255, 255)); // bottom excluded
    EXPECT_EQ(GetPixel(m.dc, 6, 0), CLR_INVALID);        // outside the bitmap
    // A brush value n + 1 is system colour n.
    RECT r{0, 0, 1, 1};
    // A system colour index plus one, cast to HBRUSH, is accepted as a brush.
    FillRect(m.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetPixel(m.dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    // The null brush paints nothing.
    EXPECT_EQ(FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(SetPixel(m.dc, 5, 5, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(1, 2, 3));
}

TEST(Dc, OriginsMoveLogicalCoordinates) {
    MemDc m(10, 10);
    POINT old;
    // Window origin (5,5) maps logical (5,5) to device (0,0), and `old` receives the previous
    // origin.
    SetWindowOrgEx(m.dc, 5, 5, &old);
    EXPECT_EQ(old.x, 0);
    fill(m.dc, RECT{5, 5, 6, 6}, 0x0000FF);
    SetWindowOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), 0x0000FFu);
    // The viewport origin moves the other way: logical (0,0) lands on device (3,2).
    SetViewportOrgEx(m.dc, 3, 2, nullptr);
    fill(m.dc, RECT{0, 0, 1, 1}, 0x00FF00);
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 3, 2), 0x00FF00u);
}

TEST(Dc, ClippingAndSaveRestore) {
    MemDc m(10, 10);
    RECT box;
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));

    int level = SaveDC(m.dc);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 8, 8), SIMPLEREGION);
    // Excluding the middle 4..6 square leaves a ring, so the clip becomes complex while its box
    // stays {2,2,8,8}.
    EXPECT_EQ(ExcludeClipRect(m.dc, 4, 4, 6, 6), COMPLEXREGION);
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box, (RECT{2, 2, 8, 8}));
    fill(m.dc, RECT{0, 0, 10, 10}, 0);
    EXPECT_EQ(GetPixel(m.dc, 1, 1), CLR_INVALID); // GetPixel obeys the clip too
    EXPECT_EQ(GetPixel(m.dc, 2, 2), 0u);
    EXPECT_EQ(GetPixel(m.dc, 5, 5), CLR_INVALID); // excluded: outside the clip
    SetTextColor(m.dc, 0x123456);
    // The restore brings back the saved text colour and the full clip. Pixels painted meanwhile
    // stay, so (7,7) is still black and the excluded (5,5) is still white.
    EXPECT_TRUE(RestoreDC(m.dc, -1));
    EXPECT_EQ(GetTextColor(m.dc), 0u);
    EXPECT_EQ(GetPixel(m.dc, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(m.dc, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(m.dc, 7, 7), 0u);
    EXPECT_FALSE(RestoreDC(m.dc, -1)); // nothing saved any more

    // Clip regions are device coordinates and are copied on selection.
    HRGN rgn = CreateRectRgn(0, 0, 3, 3);
    // The clip is a copy of the region at selection time, so the later OffsetRgn does not move it.
    // Read with window origin (1,1), the device clip {0,0,3,3} reports as {1,1,4,4}.
    EXPECT_EQ(SelectClipRgn(m.dc, rgn), SIMPLEREGION);
    OffsetRgn(rgn, 5, 5);
    SetWindowOrgEx(m.dc, 1, 1, nullptr);
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box, (RECT{1, 1, 4, 4}));
    SetWindowOrgEx(m.dc, 0, 0, nullptr);
    // A null region removes the clip back to the whole bitmap.
    SelectClipRgn(m.dc, nullptr);
    GetClipBox(m.dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    DeleteObject(rgn);
}

TEST(Dc, SurfaceDcDrawsAtOriginInsideItsClip) {
    auto surface = std::make_shared<tv::gfx::Surface>(20, 20);
    tv::gfx::Region clip(RECT{5, 5, 15, 15});
    // With origin (5,5), logical (-5,-5) is surface (0,0), and the fill below is cut to the clip
    // {5,5,15,15}.
    HDC dc = tv::gfx::create_surface_dc(surface, POINT{5, 5}, clip);
    fill(dc, RECT{-5, -5, 30, 30}, RGB(255, 0, 0));
    EXPECT_EQ(surface->pixel(4, 4), 0u);
    // Surface pixels are 0xAARRGGBB, so opaque red reads 0xFFFF0000.
    EXPECT_EQ(surface->pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface->pixel(14, 14), 0xFFFF0000u);
    EXPECT_EQ(surface->pixel(15, 15), 0u);
    RECT box;
    GetClipBox(dc, &box);
    // The clip box is reported in logical coordinates: surface 5..15 minus the origin 5.
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    tv::gfx::destroy_surface_dc(dc);
    // After destroy_surface_dc the handle no longer resolves, so GetPixel fails.
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

TEST(Dc, BitmapsAndObjects) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 4, 3);
    HGDIOBJ old = SelectObject(a, bmp);
    ASSERT_NE(old, nullptr);
    // A bitmap selected into `a` cannot be selected into `b`, and SelectObject returns null.
    EXPECT_EQ(SelectObject(b, bmp), nullptr); // one DC at a time
    EXPECT_FALSE(DeleteObject(bmp));          // still selected
    BITMAP bm{};
    EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(SelectObject(a, old), bmp);
    EXPECT_TRUE(DeleteObject(bmp));
    // DeleteObject on a stock object returns TRUE, yet the object stays valid, as GetObjectType
    // shows next.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetDeviceCaps(a, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(a, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    // `a` was already deleted, so a second DeleteDC fails.
    EXPECT_FALSE(DeleteDC(a));
}

TEST(Dc, DibSectionsTopDownAndBottomUp) {
    // A negative height makes a top-down DIB, and a positive height makes a bottom-up one.
    for (int sign : {-1, 1}) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 3;
        bi.bmiHeader.biHeight = sign * 2;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        auto* px = static_cast<std::uint32_t*>(bits);
        px[0] = 0xFF0000FF; // first pixel in memory: bottom-left when bottom-up
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        // With height 2, the first row in memory is y 1 when bottom-up and y 0 when top-down.
        // 0xFF0000FF has blue in its low byte, which reads back as RGB(0, 0, 255).
        int row = sign > 0 ? 1 : 0;
        EXPECT_EQ(GetPixel(dc, 0, row), RGB(0, 0, 255)) << sign;
        DIBSECTION ds{};
        EXPECT_EQ(GetObject(dib, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
    }
    BITMAPINFO bad{};
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A negative width is rejected and no section is created.
    bad.bmiHeader.biWidth = -4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biBitCount = 32;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

} // namespace

namespace {

TEST(Dc, ASurfaceResizedUnderADcIsNotOverrun) {
    auto surface = std::make_shared<tv::gfx::Surface>(20, 20);
    HDC dc = tv::gfx::create_surface_dc(surface, POINT{0, 0}, tv::gfx::Region(RECT{0, 0, 20, 20}));
    // The DC is created while the surface is 20 x 20, so (15, 15) is inside and still zero.
    EXPECT_EQ(GetPixel(dc, 15, 15), 0u); // clip cached for 20 x 20
    surface->resize(10, 10);
    // After shrinking to 10 x 10, reads, writes and the clip box follow the surface's current size
    // rather than the clip given at creation.
    EXPECT_EQ(GetPixel(dc, 15, 15), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 15, 15, 0xFF), CLR_INVALID);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    tv::gfx::destroy_surface_dc(dc);
}

} // namespace
