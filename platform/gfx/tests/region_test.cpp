/*
 * Tests the banded Region class and the HRGN functions built on it, mostly by turning a region
 * into a text picture and comparing strings. The Region operations change the receiver in place,
 * and two regions covering the same pixels compare equal whatever order built them. The handle
 * tests combine, query and offset regions, then check that a deleted handle is refused, and end
 * with extreme coordinates.
 */
#include "gfx/gdi.h"
#include "gfx/region.h"

#include <gtest/gtest.h>

#include <limits>

using tv::gfx::Region;

namespace {

// Pixel picture of a region inside (0, 0, w, h): '#' inside, '.' outside.
std::string picture(const Region& r, int w, int h) {
    // Right and bottom edges are exclusive, so a 4-wide rectangle at 0 gives four '#' per row.
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += r.contains(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(Region, BooleanOperationsGiveBandedCanonicalRects) {
    Region a(RECT{0, 0, 4, 4});
    Region b(RECT{2, 2, 6, 6});
    Region u = a;
    u.unite(b);
    EXPECT_EQ(picture(u, 6, 6), "####..\n####..\n######\n######\n..####\n..####\n");
    // Equal areas compare equal whatever order built them.
    Region u2 = b;
    u2.unite(a);
    EXPECT_EQ(u, u2);
    // Rows 0-1 span x 0..4, rows 2-3 span 0..6, and rows 4-5 span 2..6, so there are three
    // rectangles.
    EXPECT_EQ(u.rects().size(), 3u); // three bands

    Region i = a;
    i.intersect(b);
    EXPECT_EQ(i, Region(RECT{2, 2, 4, 4}));
    Region d = a;
    d.subtract(b);
    EXPECT_EQ(picture(d, 6, 6), "####..\n####..\n##....\n##....\n......\n......\n");
    Region x = a;
    x.exclusive_or(b);
    EXPECT_EQ(picture(x, 6, 6), "####..\n####..\n##..##\n##..##\n..####\n..####\n");
    // Touching rectangles merge into one.
    Region t(RECT{0, 0, 2, 2});
    t.unite(Region(RECT{2, 0, 4, 2}));
    t.unite(Region(RECT{0, 2, 4, 3}));
    // Rectangles only merge vertically once their x-spans are equal, so the third band joins the
    // first into a single rectangle.
    EXPECT_EQ(t, Region(RECT{0, 0, 4, 3}));
    EXPECT_EQ(t.bounds(), (RECT{0, 0, 4, 3}));
    // Zero width makes the region empty despite its height of 6.
    EXPECT_TRUE(Region(RECT{3, 3, 3, 9}).empty());
}

TEST(Region, FromOverlappingRectsAndOffset) {
    // The zero-width third rectangle adds nothing.
    Region r = Region::from_rects({RECT{0, 0, 3, 3}, RECT{1, 1, 4, 4}, RECT{5, 5, 5, 9}});
    Region expect(RECT{0, 0, 3, 3});
    expect.unite(Region(RECT{1, 1, 4, 4}));
    EXPECT_EQ(r, expect);
    r.offset(10, -1);
    EXPECT_TRUE(r.contains(10, -1));
    EXPECT_FALSE(r.contains(9, 0));
    // After the offset the region spans x 10..14 (exclusive) and y -1..3. x = 13 overlaps row 2,
    // while 14 only touches the exclusive right edge.
    EXPECT_TRUE(r.intersects(RECT{13, 2, 20, 20}));
    EXPECT_FALSE(r.intersects(RECT{14, 0, 20, 20}));
}

TEST(RegionHandles, CombineAndQuery) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        RECT box;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},   {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}}, {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        // The result is NULLREGION, SIMPLEREGION or COMPLEXREGION by rectangle count. The DIFF box
        // stays (0, 0, 10, 10) because the L-shape keeps a's full extent, and COPY ignores b.
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(d, &box), c.kind);
        EXPECT_EQ(box, c.box) << c.mode;
    }
    CombineRgn(d, a, b, RGN_DIFF);
    EXPECT_TRUE(PtInRegion(d, 4, 9));
    EXPECT_FALSE(PtInRegion(d, 5, 5));
    EXPECT_EQ(OffsetRgn(d, 100, 0), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 104, 9));
    // Disjoint AND is empty; the destination may be an operand.
    HRGN far = CreateRectRgn(50, 50, 60, 60);
    // a is both destination and operand, and the disjoint AND leaves it empty.
    EXPECT_EQ(CombineRgn(a, a, far, RGN_AND), NULLREGION);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(d));
    EXPECT_TRUE(DeleteObject(far));
    // A deleted region is no longer a region.
    EXPECT_EQ(CombineRgn(a, b, nullptr, RGN_COPY), ERROR);
    EXPECT_FALSE(PtInRegion(a, 0, 0));
    EXPECT_EQ(tv::gfx::region_from_handle(a), nullptr);
    EXPECT_FALSE(DeleteObject(a));
}

TEST(RegionHandles, RoundRectCorners) {
    // (0, 0, W + 1, H + 1) covers exactly W x H pixels; corners are cut by the
    // ellipse, one pixel per corner for the small ellipses the skins use.
    struct Case {
        int ellipse;
        const char* picture;
    } cases[] = {
        {4, ".######.\n########\n########\n########\n.######.\n"},
        {5, ".######.\n########\n########\n########\n.######.\n"},
        {8, "..####..\n########\n########\n########\n..####..\n"},
    };
    for (const Case& c : cases) {
        // The round rect covers 8 x 5 pixels; ellipse 8 removes two pixels in each corner row,
        // while 4 and 5 remove one.
        HRGN r = CreateRoundRectRgn(0, 0, 9, 6, c.ellipse, c.ellipse);
        Region* reg = tv::gfx::region_from_handle(r);
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(picture(*reg, 8, 5), c.picture) << "ellipse " << c.ellipse;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box, (RECT{0, 0, 8, 5}));
        DeleteObject(r);
    }
}

} // namespace

namespace {

TEST(RegionHandles, ExtremeInputsStayDefined) {
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    HRGN r = CreateRectRgn(small, small, big, big);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(OffsetRgn(r, big, big), SIMPLEREGION); // saturates instead of wrapping
    HRGN round = CreateRoundRectRgn(small, 0, big, big, small, big);
    EXPECT_NE(round, nullptr);
    // A region built with extreme corners and ellipse sizes still answers point queries.
    EXPECT_TRUE(PtInRegion(round, 0, 1 << 29));
    HRGN huge = CreateEllipticRgn(0, 0, big, big);
    EXPECT_NE(huge, nullptr);
    // Combining two huge shapes must not return ERROR.
    EXPECT_EQ(CombineRgn(r, round, huge, RGN_XOR) != ERROR, true);
    EXPECT_EQ(CombineRgn(r, round, nullptr, RGN_AND), ERROR); // missing operand
    EXPECT_EQ(CombineRgn(r, round, huge, 99), ERROR);         // unknown mode
    for (HRGN h : {r, round, huge})
        DeleteObject(h);
}

} // namespace
