// Composite drawings compared with reviewed pictures in golden/. Set
// TV_REGENERATE_GOLDEN=1 to rewrite the pictures (then look at each one).
#include "gfx/gdi.h"
#include "gfx/image_loader.h"
#include "gfx/surface_dc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace tv::gfx;

namespace {

// Builds the path of a reviewed picture under the source tree. TV_SOURCE_DIR must be defined at
// build time, and the same path is written in regenerate mode and read in compare mode.
std::string golden(const std::string& name) {
    return std::string(TV_SOURCE_DIR) + "/platform/gfx/tests/golden/" + name + ".png";
}

// Renders draw into a fresh w x h surface through a device context, then either rewrites the
// golden picture or compares against it pixel by pixel.
void check(const std::string& name, int w, int h, const std::function<void(HDC)>& draw) {
    auto surface = std::make_shared<Surface>(w, h);
    // The clip region is the whole surface at origin (0, 0), so drawing is limited only by the
    // surface bounds.
    HDC dc = create_surface_dc(surface, POINT{0, 0}, Region(RECT{0, 0, w, h}));
    draw(dc);
    destroy_surface_dc(dc);
    const char* regenerate = std::getenv("TV_REGENERATE_GOLDEN");
    // Only a value starting with '1' regenerates; an unset variable or any other value compares.
    // After saving, the test returns without comparing, so a regenerating run passes whatever was
    // drawn.
    if (regenerate && *regenerate == '1') {
        ASSERT_TRUE(save_png(*surface, golden(name), false));
        return;
    }
    LoadedImage want = load_image_file(golden(name));
    ASSERT_TRUE(want) << "missing " << golden(name);
    // The sizes are asserted before the loop so pixel(x, y) on the loaded picture stays in range.
    ASSERT_EQ(want.surface->width(), w);
    ASSERT_EQ(want.surface->height(), h);
    // Only the low 24 bits are compared, so alpha is ignored. ASSERT_EQ stops at the first
    // mismatch in row-major order and reports its position.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(want.surface->pixel(x, y) & 0xFFFFFF, surface->pixel(x, y) & 0xFFFFFF)
                << name << " differs first at (" << x << ", " << y << ")";
}

// Creates a brush for each call and deletes it after FillRect, so no brush outlives the helper.
void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Row-by-row vertical gradient with one-pixel pens, as the skins draw them.
void rows(HDC dc, RECT r, COLORREF top, COLORREF bottom) {
    // A zero or negative height draws no rows.
    int h = r.bottom - r.top;
    for (int i = 0; i < h; ++i) {
        // Linear per channel, truncated; bottom itself is never reached because i stops at h - 1.
        // For top 0x3232C8 (red 200) and bottom 0x9BAA50 (red 80) with h = 48, row 24 gets red 200
        // + (80 - 200) * 24 / 48 = 140.
        auto ch = [&](int a, int b) { return int(a + double(b - a) * i / h); };
        HPEN pen = CreatePen(PS_SOLID, 1,
                             RGB(ch(GetRValue(top), GetRValue(bottom)),
                                 ch(GetGValue(top), GetGValue(bottom)),
                                 ch(GetBValue(top), GetBValue(bottom))));
        // The old pen is selected back before DeleteObject, so the context never holds a deleted
        // pen.
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, r.left, r.top + i, nullptr);
        LineTo(dc, r.right, r.top + i);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

TEST(Golden, Gradient) {
    check("gradient", 64, 48, [](HDC dc) {
        fill(dc, RECT{0, 0, 64, 48}, 0xFFFFFF);
        rows(dc, RECT{0, 0, 32, 48}, 0x3232C8, 0x9BAA50);
        // The vertices are the corners (32, 0) and (64, 48), with 16-bit channels;
        // GRADIENT_FILL_RECT_H runs the colour from the left vertex to the right one.
        TRIVERTEX v[2] = {{32, 0, 0xFF00, 0xFF00, 0xFF00, 0}, {64, 48, 0x0000, 0x4000, 0x8000, 0}};
        GRADIENT_RECT gr{0, 1};
        GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    });
}

TEST(Golden, Frame) {
    check("frame", 80, 60, [](HDC dc) {
        fill(dc, RECT{0, 0, 80, 60}, 0x000000);
        // As in the round-rect region test, (0, 0, 81, 61) covers exactly the 80 x 60 surface; the
        // corner pixels it cuts stay black because everything after SelectClipRgn is clipped to
        // it.
        HRGN shape = CreateRoundRectRgn(0, 0, 81, 61, 4, 4);
        SelectClipRgn(dc, shape);
        const COLORREF theme = 0x9BAA50;
        fill(dc, RECT{0, 0, 80, 26}, theme);
        fill(dc, RECT{0, 26, 80, 60}, 0xE9E9E9);
        // A white strip blended at alpha 80 over the title, as skin images are.
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
        HGDIOBJ old = SelectObject(mem, bmp);
        fill(mem, RECT{0, 0, 8, 8}, 0xFFFFFF);
        // The magenta square is the colour key for TransparentBlt, while AlphaBlend blends it like
        // any other pixel.
        fill(mem, RECT{2, 2, 6, 6}, 0xFF00FF);
        // AlphaFormat 0 ignores the source's own alpha, so every source pixel is weighted by the
        // constant 80 of 255.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 80, 0};
        AlphaBlend(dc, 0, 0, 80, 8, mem, 0, 0, 8, 8, bf);
        // The strip is doubled to 16 x 16 at (60, 4); the keyed magenta centre is skipped, leaving
        // only a white ring.
        TransparentBlt(dc, 60, 4, 16, 16, mem, 0, 0, 8, 8, 0xFF00FF);
        // The bitmap is deselected from mem before it and mem are deleted.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        rows(dc, RECT{40, 2, 56, 22}, 0x3232C8, theme);
        // Etched line: light shade above the dark one.
        HPEN light = CreatePen(PS_SOLID, 1, 0xC8DC82), dark = CreatePen(PS_SOLID, 1, 0x748034);
        HGDIOBJ prev = SelectObject(dc, light);
        MoveToEx(dc, 4, 40, nullptr);
        LineTo(dc, 76, 40);
        SelectObject(dc, dark);
        MoveToEx(dc, 4, 41, nullptr);
        LineTo(dc, 76, 41);
        SelectObject(dc, prev);
        DeleteObject(light);
        DeleteObject(dark);
        HBRUSH frame = CreateSolidBrush(0x646464);
        RECT box{10, 46, 70, 56};
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        // Clipping is cleared before the shape region is deleted.
        SelectClipRgn(dc, nullptr);
        DeleteObject(shape);
    });
}

TEST(Golden, TextInBothFonts) {
    check("text", 220, 96, [](HDC dc) {
        fill(dc, RECT{0, 0, 220, 96}, 0xFFFFFF);
        SetBkMode(dc, TRANSPARENT);
        // A negative height asks for a 12-pixel character height; the positive 18 in title asks
        // for the cell height.
        HFONT normal = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
        HFONT bold = CreateFontW(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
        HFONT title = CreateFontW(18, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
        // Weight 100 with the underline argument set to 1 gives a thin, underlined link face.
        HFONT link = CreateFontW(14, 0, 0, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ old = SelectObject(dc, normal);
        RECT r1{0, 0, 220, 20};
        DrawTextW(dc, L"推荐应用 我的应用 快捷方式", -1, &r1,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, bold);
        SetTextColor(dc, 0x515151);
        RECT r2{4, 20, 120, 40};
        DrawTextW(dc, L"应用宝库 Store 2.0 很长的标题", -1, &r2,
                  DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
        fill(dc, RECT{0, 40, 220, 66}, 0x9BAA50);
        SelectObject(dc, title);
        SetTextColor(dc, 0xFFFFFF);
        RECT r3{29, 40, 220, 66};
        DrawTextW(dc, L"Skiffrun 游戏", -1, &r3, DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, link);
        SetTextColor(dc, 0xFF0000);
        RECT r4{4, 70, 120, 96};
        DrawTextW(dc, L"评分 Rate", -1, &r4, DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, normal);
        SetTextColor(dc, 0);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, 0xC8D2D2);
        RECT r5{124, 68, 216, 96};
        // Without DT_SINGLELINE, DT_WORDBREAK wraps the label inside 92 pixels, and OPAQUE mode
        // paints each text cell in 0xC8D2D2.
        DrawTextW(dc, L"增加快捷方式到桌面", -1, &r5, DT_WORDBREAK | DT_CENTER);
        SelectObject(dc, old);
        for (HFONT f : {normal, bold, title, link})
            DeleteObject(f);
    });
}

} // namespace
