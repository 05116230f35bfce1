// The fast paths against the reference paths, on thousands of seeded random
// cases, and the reference itself against hand-computed pixels.
#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

using namespace tv::gfx;
using raster::Path;

namespace {

// A fixed seed makes every reported case number reproducible.
struct Rng {
    std::mt19937 gen;
    explicit Rng(unsigned seed) : gen(seed) {}
    // Both bounds are inclusive.
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    // One pixel in four is fully opaque. Each colour channel is drawn no higher than alpha, so the
    // result is a valid premultiplied pixel; alpha 0 always gives 0.
    std::uint32_t premultiplied() {
        std::uint32_t a = std::uint32_t(range(0, 3) == 0 ? 255 : range(0, 255));
        std::uint32_t p = a << 24;
        for (int s = 0; s < 24; s += 8)
            p |= std::uint32_t(range(0, int(a))) << s;
        return p;
    }
    // The rectangle may start up to 4 before the surface, run past its far edge, or have zero
    // width or height, so clipping is exercised.
    RECT rect(int w, int h) {
        int l = range(-4, w), t = range(-4, h);
        return RECT{l, t, l + range(0, w + 4), t + range(0, h + 4)};
    }
};

std::shared_ptr<Surface> random_surface(Rng& rng, int w, int h, bool bottom_up,
                                        std::vector<std::uint8_t>& storage) {
    storage.assign(std::size_t(w) * h * 4 + 4, 0);
    std::shared_ptr<Surface> s;
    // For bottom-up surfaces the base is the last row and the stride is negative: with w = 2, h =
    // 3 the base is byte 16 and row 1 sits at byte 8.
    if (bottom_up)
        s = std::make_shared<Surface>(w, h, -w * 4, storage.data() + std::size_t(h - 1) * w * 4,
                                      true);
    else
        s = std::make_shared<Surface>(w, h, w * 4, storage.data(), true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->row(y)[x] = rng.premultiplied();
    return s;
}

// One to three random rectangles, and in one case of five also one larger than the surface, merged
// by from_rects.
Region random_clip(Rng& rng, int w, int h) {
    std::vector<RECT> rects;
    int n = rng.range(1, 3);
    for (int i = 0; i < n; ++i)
        rects.push_back(rng.rect(w, h));
    if (rng.range(0, 4) == 0)
        rects.push_back(RECT{-10, -10, w + 10, h + 10});
    return Region::from_rects(rects);
}

std::string describe(const char* op, const RECT& d, const RECT& s, int extra, int x, int y,
                     std::uint32_t want, std::uint32_t got) {
    std::ostringstream o;
    o << op << " dst(" << d.left << "," << d.top << "," << d.right << "," << d.bottom << ") src("
      << s.left << "," << s.top << "," << s.right << "," << s.bottom << ") param " << extra
      << ": pixel (" << x << "," << y << ") reference " << std::hex << want << " fast " << got;
    return o.str();
}

TEST(RasterPaths, FastEqualsReferenceOnRandomCases) {
    Rng rng(20261212);
    const char* names[] = {"fill", "copy", "stretch-nearest", "stretch-box", "blend", "keyed"};
    for (int iteration = 0; iteration < 3000; ++iteration) {
        // The six operations take turns, so each gets 500 cases.
        int op = iteration % 6;
        int dw = rng.range(1, 24), dh = rng.range(1, 24);
        int sw = rng.range(1, 24), sh = rng.range(1, 24);
        bool dst_up = rng.range(0, 3) == 0, src_up = rng.range(0, 3) == 0;
        std::vector<std::uint8_t> dst_a, dst_b, src_bytes;
        // The copy is taken before the reference surface is drawn, so the fast destination gets
        // identical pixels, while rng moves on for the source.
        Rng copy_rng = rng;
        auto ref = random_surface(rng, dw, dh, dst_up, dst_a);
        auto fast = random_surface(copy_rng, dw, dh, dst_up, dst_b);
        auto src = random_surface(rng, sw, sh, src_up, src_bytes);
        Region clip = random_clip(rng, dw, dh);
        RECT d = rng.rect(dw, dh);
        RECT s = rng.rect(sw, sh);
        // Copy always, and the others one time in three, get a source as large as the destination.
        if (op == 1 || rng.range(0, 3) == 0) // unstretched cases take the pixman paths
            s = RECT{s.left, s.top, s.left + (d.right - d.left), s.top + (d.bottom - d.top)};
        int extra = 0;
        // Both paths receive the same arguments on their own destination copy.
        for (Path path : {Path::reference, Path::fast}) {
            Surface& out = path == Path::reference ? *ref : *fast;
            switch (op) {
            case 0:
                extra = int(0xFF000000u | std::uint32_t(iteration * 7919));
                raster::fill(out, d, clip, std::uint32_t(extra), path);
                break;
            case 1:
                raster::copy(out, d, clip, *src, s.left, s.top, path);
                break;
            case 2:
            case 3:
                raster::stretch(out, d, clip, *src, s,
                                op == 2 ? raster::Filter::nearest : raster::Filter::box, path);
                break;
            case 4:
                // Every third group of six uses constant alpha 255, and per-pixel alpha alternates
                // between groups.
                extra = (iteration / 6) % 3 == 0 ? 255 : (iteration * 37) % 256;
                raster::blend(out, d, clip, *src, s, std::uint8_t(extra), (iteration / 6) % 2 == 0,
                              path);
                break;
            case 5:
                // The key is the colour of the source's top-left pixel, so at least that pixel
                // matches it.
                extra = int(src->pixel(0, 0) & 0xFFFFFF);
                raster::keyed(out, d, clip, *src, s, std::uint32_t(extra), path);
                break;
            }
        }
        // Every destination pixel is compared, including those outside d and the clip, so a write
        // past them also fails.
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                if (ref->pixel(x, y) != fast->pixel(x, y))
                    FAIL() << "case " << iteration << " "
                           << describe(names[op], d, s, extra, x, y, ref->pixel(x, y),
                                       fast->pixel(x, y));
    }
}

// Source and destination overlap, so each pixel must be read before its old value is overwritten.
TEST(RasterPaths, CopyWithinOneSurfaceReadsTheOldPixels) {
    for (Path path : {Path::reference, Path::fast}) {
        Surface s(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                s.row(y)[x] = std::uint32_t(y * 8 + x);
        // Scroll content down-right by (1, 2) inside (0, 0, 8, 8).
        raster::copy(s, RECT{1, 2, 8, 8}, Region(RECT{0, 0, 8, 8}), s, 0, 0, path);
        // Pixel (x, y) gets old (x - 1, y - 2): (1, 2) gets (0, 0) = 0, and (7, 7) gets (6, 5) =
        // 46.
        EXPECT_EQ(s.pixel(1, 2), 0u);
        EXPECT_EQ(s.pixel(7, 7), std::uint32_t(5 * 8 + 6));
    }
}

// Hand-computed pixels for the blend and stretch definitions.
TEST(RasterReference, BlendAndStretchValues) {
    struct Case {
        std::uint32_t src, dst;
        int alpha;
        bool per_pixel;
        std::uint32_t expect;
        const char* why;
    } cases[] = {
        // White at constant alpha 80 over the launcher colour 0x9BAA50 (COLORREF):
        // each channel 80 + d * 175 / 255 rounded: 80+55, 80+117, 80+106.
        {0xFFFFFFFF, 0xFF50AA9B, 80, false, 0xFF87C5BA, "skin tint"},
        {0x80640000, 0xFF0000FF, 255, true, 0xFF64007F, "premultiplied half red over blue"},
        {0x00000000, 0xFF123456, 255, true, 0xFF123456, "transparent pixel leaves dst"},
        {0x80640000, 0xFF0000FF, 128, true, 0xFF3200BF, "both alphas multiply"},
        {0x00FFFFFF, 0x00000000, 255, false, 0xFFFFFFFF, "without per-pixel alpha src is opaque"},
    };
    for (const Case& c : cases) {
        Surface src(1, 1), dst(1, 1);
        src.row(0)[0] = c.src;
        dst.row(0)[0] = c.dst;
        // Traces: half red over blue keeps red 0x64 and scales blue 255 * 127 / 255 = 0x7F;
        // constant alpha 128 halves the source to alpha 64 and red 0x32, leaving blue 255 * 191 /
        // 255 = 0xBF; without per-pixel alpha, even an alpha-0 white source is drawn opaque.
        raster::blend(dst, RECT{0, 0, 1, 1}, Region(RECT{0, 0, 1, 1}), src, RECT{0, 0, 1, 1},
                      std::uint8_t(c.alpha), c.per_pixel, Path::reference);
        EXPECT_EQ(dst.pixel(0, 0), c.expect) << c.why << std::hex << " got " << dst.pixel(0, 0);
    }

    // 4 -> 2 box average: (10 + 20 + 30 + 40 + 2) / 4 per channel = 25 (rounded).
    Surface src(4, 1), dst(2, 1);
    std::uint32_t v[] = {10, 20, 30, 41};
    for (int i = 0; i < 4; ++i)
        src.row(0)[i] = 0xFF000000u | v[i];
    raster::stretch(dst, RECT{0, 0, 1, 1}, Region(RECT{0, 0, 2, 1}), src, RECT{0, 0, 4, 1},
                    raster::Filter::box, Path::reference);
    EXPECT_EQ(dst.pixel(0, 0) & 0xFF, 25u); // (10 + 20 + 30 + 41 + 2) / 4
    // Nearest takes the pixel under the centre: dst 0 of 2 <- src 1 of 4.
    raster::stretch(dst, RECT{0, 0, 2, 1}, Region(RECT{0, 0, 2, 1}), src, RECT{0, 0, 4, 1},
                    raster::Filter::nearest, Path::reference);
    EXPECT_EQ(dst.pixel(0, 0) & 0xFF, 20u);
    // Destination pixel 1 has its centre at 1.5, which maps to source 3.0, the pixel holding 41.
    EXPECT_EQ(dst.pixel(1, 0) & 0xFF, 41u);
}

} // namespace
