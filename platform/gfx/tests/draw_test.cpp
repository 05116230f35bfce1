/*
 * Checks drawing results pixel by pixel on small memory canvases: lines, frames, rectangles, blits
 * with colour keys, alpha and stretching, gradients, polygons, inversion, mirroring, and calls
 * with extreme int coordinates. Canvas owns a memory DC over a compatible bitmap and restores the
 * displaced object before deleting it. Picture turns the bitmap into rows of '#' and '.' for one
 * colour, so whole shapes can be compared as strings.
 */
#include "gfx/gdi.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// A memory DC over a w x h bitmap filled with `fill`.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = 0xFFFFFF) : w_(w), h_(h) {
        dc = CreateCompatibleDC(nullptr);
        bmp_ = CreateCompatibleBitmap(dc, w, h);
        old_ = SelectObject(dc, bmp_);
        Fill(RECT{0, 0, w, h}, fill);
    }
    ~Canvas() {
        SelectObject(dc, old_);
        DeleteObject(bmp_);
        DeleteDC(dc);
    }
    void Fill(RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // '#' where the pixel equals `ink`, '.' elsewhere.
    std::string Picture(COLORREF ink) const {
        std::string s;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x)
                s += GetPixel(dc, x, y) == ink ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    HDC dc;

private:
    int w_, h_;
    HBITMAP bmp_;
    HGDIOBJ old_;
};

TEST(Draw, LinesLeaveOutTheirEndPoint) {
    Canvas c(6, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 0, 0, nullptr);
    // LineTo leaves out its end point, so (4,0) stays white.
    LineTo(c.dc, 4, 0); // x 0..3
    MoveToEx(c.dc, 5, 3, nullptr);
    LineTo(c.dc, 5, 0); // upwards: y 3..1
    MoveToEx(c.dc, 0, 1, nullptr);
    // The diagonal from (0,1) to (2,3) sets (0,1) and (1,2) only.
    LineTo(c.dc, 2, 3); // diagonal: (0,1), (1,2)
    EXPECT_EQ(c.Picture(0), "####..\n#....#\n.#...#\n.....#\n");
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    // The current position ends at the last LineTo target (2,3), even though that pixel was not
    // drawn.
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST(Draw, FramesAndRectangles) {
    Canvas c(6, 5);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 4, 3};
    FrameRect(c.dc, &r, red);
    // FrameRect paints a one-pixel border inside {0,0,4,3}, with right and bottom excluded.
    EXPECT_EQ(c.Picture(RGB(255, 0, 0)), "####..\n#..#..\n####..\n......\n......\n");
    DeleteObject(red);

    Canvas d(6, 5);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old_brush = SelectObject(d.dc, blue);
    // The pen outline runs along x 1..4 and y 1..4, and the brush fills only the inside 2..3.
    Rectangle(d.dc, 1, 1, 5, 5); // black pen outline, blue inside
    EXPECT_EQ(d.Picture(0), "......\n.####.\n.#..#.\n.#..#.\n.####.\n");
    EXPECT_EQ(d.Picture(RGB(0, 0, 255)), "......\n......\n..##..\n..##..\n......\n");
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    // With a null pen and a null brush the call still returns TRUE, and the picture is unchanged.
    EXPECT_TRUE(Rectangle(d.dc, 0, 0, 6, 5)); // draws nothing
    EXPECT_EQ(d.Picture(0), "......\n.####.\n.#..#.\n.#..#.\n.####.\n");
    SelectObject(d.dc, old_brush);
    DeleteObject(blue);
}

TEST(Draw, BlitsBetweenDcs) {
    Canvas src(4, 4, RGB(255, 0, 255));
    src.Fill(RECT{1, 1, 3, 3}, RGB(0, 128, 0));

    // Colour-keyed copy: magenta leaves the destination untouched, also stretched.
    Canvas dst(8, 8, RGB(10, 20, 30));
    EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, RGB(255, 0, 255)));
    // Stretching 4 to 8 doubles each source pixel, so green source columns and rows 1..2 become
    // 2..5. Magenta pixels are skipped.
    EXPECT_EQ(dst.Picture(RGB(0, 128, 0)),
              "........\n........\n..####..\n..####..\n..####..\n..####..\n........\n........\n");
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(10, 20, 30));

    // Constant alpha 80 of white over the launcher colour.
    Canvas white(2, 2, RGB(255, 255, 255));
    Canvas theme(2, 2, 0x9BAA50);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 80, 0};
    EXPECT_TRUE(AlphaBlend(theme.dc, 0, 0, 2, 2, white.dc, 0, 0, 2, 2, bf));
    // 0x9BAA50 is R 0x50, G 0xAA, B 0x9B. Each channel becomes 255·80/255 + dst·175/255, for
    // example R 80 + 80·175/255 ≈ 135 = 0x87, and G 80 + 170·175/255 ≈ 197 = 0xC5.
    EXPECT_EQ(GetPixel(theme.dc, 1, 1), RGB(0x87, 0xC5, 0xBA));
    // A source rectangle outside the source fails, as on Windows.
    EXPECT_FALSE(AlphaBlend(theme.dc, 0, 0, 2, 2, white.dc, 1, 1, 2, 2, bf));

    // HALFTONE averages, COLORONCOLOR picks.
    Canvas stripes(2, 1);
    stripes.Fill(RECT{0, 0, 1, 1}, RGB(0, 0, 0));
    stripes.Fill(RECT{1, 0, 2, 1}, RGB(255, 255, 255));
    Canvas one(1, 1);
    SetStretchBltMode(one.dc, HALFTONE);
    StretchBlt(one.dc, 0, 0, 1, 1, stripes.dc, 0, 0, 2, 1, SRCCOPY);
    // HALFTONE averages the black and white source pixels to 128. COLORONCOLOR then takes the
    // white one.
    EXPECT_EQ(GetPixel(one.dc, 0, 0), RGB(128, 128, 128));
    SetStretchBltMode(one.dc, COLORONCOLOR);
    StretchBlt(one.dc, 0, 0, 1, 1, stripes.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(one.dc, 0, 0), RGB(255, 255, 255));

    // BitBlt through the window origin of both DCs.
    Canvas target(4, 4, 0);
    SetWindowOrgEx(target.dc, -1, -1, nullptr);
    SetWindowOrgEx(src.dc, 1, 1, nullptr);
    // Target origin (-1,-1) puts logical 0 at device 1, and source origin (1,1) puts logical 1 at
    // device 0. The 2 x 2 copy therefore fills target device 1..2, and (3,3) stays black.
    BitBlt(target.dc, 0, 0, 2, 2, src.dc, 1, 1, SRCCOPY); // src device (0,0) -> target (1,1)
    SetWindowOrgEx(target.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(target.dc, 2, 2), RGB(0, 128, 0));
    EXPECT_EQ(GetPixel(target.dc, 3, 3), RGB(0, 0, 0));
}

TEST(Draw, GradientFillRows) {
    Canvas c(1, 4);
    // Each vertex is x, y, then 16-bit red, green and blue. The top is blue, the bottom red, and
    // the gradient runs over four rows.
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0xFF00, 0}, {1, 4, 0xFF00, 0x0000, 0x0000, 0}};
    GRADIENT_RECT gr{0, 1};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 255));
    // Row 2 is halfway down, so red and blue are both expected at 127.
    EXPECT_EQ(GetPixel(c.dc, 0, 2), RGB(127, 0, 127));
}

} // namespace

namespace {

TEST(Draw, PolygonFillsPixelCentresAndOutlines) {
    Canvas c(8, 5);
    HBRUSH black = CreateSolidBrush(0);
    HGDIOBJ ob = SelectObject(c.dc, black);
    HGDIOBJ op = SelectObject(c.dc, GetStockObject(NULL_PEN));
    // The combo box arrow: (cx - 4, cy), (cx + 2, cy), (cx - 1, cy + 3) at cx = 4, cy = 1.
    POINT tri[3] = {{0, 1}, {6, 1}, {3, 4}};
    EXPECT_TRUE(Polygon(c.dc, tri, 3));
    // Row 1 has crossings 0.5 and 5.5, giving x 0..4. Row 2 has 1.5 and 4.5, giving 1..3. Row 3
    // has 2.5 and 3.5, giving 2 only. Row 4 is the polygon's bottom and is not scanned.
    EXPECT_EQ(c.Picture(0), "........\n#####...\n.###....\n..#.....\n........\n");
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Canvas d(5, 4);
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    POINT box[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    Polygon(d.dc, box, 4);
    // The closing segment back to (0,0) completes the outline, so all four corners are set.
    EXPECT_EQ(d.Picture(0), "#####\n#...#\n#...#\n#####\n"); // closed outline, corners included
    SelectObject(c.dc, ob);
    SelectObject(c.dc, op);
    DeleteObject(black);
}

TEST(Draw, InvertingTwiceRestores) {
    Canvas c(4, 4, RGB(10, 20, 30));
    RECT r{0, 0, 4, 4};
    DrawFocusRect(c.dc, &r);
    // The corner (0,0) has an even x + y, so it is inverted: 255 − 10, 255 − 20, 255 − 30. (1,0)
    // has an odd sum and is left alone.
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(245, 235, 225));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(10, 20, 30)); // inside untouched
    DrawFocusRect(c.dc, &r);
    InvertRect(c.dc, &r);
    InvertRect(c.dc, &r);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(c.dc, x, y), RGB(10, 20, 30));
}

} // namespace

namespace {

TEST(Draw, StretchBltMirrorsWhenSignsDiffer) {
    Canvas src(3, 1);
    src.Fill(RECT{0, 0, 1, 1}, RGB(255, 0, 0));
    src.Fill(RECT{2, 0, 3, 1}, RGB(0, 0, 255));
    Canvas dst(3, 2);
    // Destination (2, 0) with width -3 covers x 0..2, mirrored.
    EXPECT_TRUE(StretchBlt(dst.dc, 2, 0, -3, 1, src.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(255, 0, 0));
    // Both negative: no mirror.
    EXPECT_TRUE(StretchBlt(dst.dc, 2, 1, -3, 1, src.dc, 2, 0, -3, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 1), RGB(255, 0, 0));
}

} // namespace

namespace {

// Wild coordinates and sizes draw what falls on the bitmap and nothing else.
TEST(Draw, ExtremeCoordinatesAreClippedNotOverflowed) {
    // The loop itself checks no pixels. It runs every blit, fill, text and line call on each case
    // of extreme int values, and the test passes when all of them return.
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    Canvas src(4, 4, RGB(1, 2, 3));
    Canvas dst(4, 4);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    struct Case {
        int x, y, w, h, sx, sy, sw, sh;
    } cases[] = {
        {small, small, big, big, 0, 0, 4, 4},
        {0, 0, big, big, 0, 0, 4, 4},
        {big, big, big, big, small, small, big, big},
        {-2, -2, 1 << 30, 3, 0, 0, 2, 2},
        {0, 0, 4, 4, big - 1, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SetStretchBltMode(dst.dc, HALFTONE);
        StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
        SetStretchBltMode(dst.dc, COLORONCOLOR);
        StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
        BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY);
        AlphaBlend(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, bf);
        TransparentBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, 0);
        // The case values are reused as the edges of a rectangle, so it can be inverted or span
        // the whole int range.
        RECT r{c.x, c.y, c.w, c.h};
        FillRect(dst.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawTextW(dst.dc, L"中", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetWindowOrgEx(dst.dc, c.x, c.y, nullptr);
        MoveToEx(dst.dc, c.sx, c.sy, nullptr);
        LineTo(dst.dc, c.w, c.h);
        SetWindowOrgEx(dst.dc, 0, 0, nullptr);
    }
    // A bitmap of int max by int max fails with null, and so does one with a negative width.
    EXPECT_EQ(CreateCompatibleBitmap(dst.dc, big, big), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dst.dc, -1, 4), nullptr);
}

} // namespace

namespace {

TEST(Draw, ShapesWithWildCoordinatesStayInsideTheClip) {
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    Canvas c(4, 4);
    // This gradient spans the whole int range, so bitmap row 0 falls near its middle, and mid-grey
    // 127 is expected.
    TRIVERTEX v[2] = {{small, small, 0, 0, 0, 0}, {big, big, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT gr{0, 1};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(127, 127, 127)); // the middle of the huge gradient
    POINT tri[3] = {{small, small}, {big, 0}, {0, big}};
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Polygon(c.dc, tri, 3));
    RECT r{small, small, big, big};
    EXPECT_TRUE(InvertRect(c.dc, &r));
    EXPECT_TRUE(DrawFocusRect(c.dc, &r));
    GRADIENT_RECT bad{0, 7};
    // A gradient rectangle that names vertex 7 when only 2 vertices exist makes GradientFill
    // return FALSE.
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

} // namespace
