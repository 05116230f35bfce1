/*
 * Implements the fill, copy, stretch, blend and keyed operations declared in raster.h. Each has a
 * reference branch that walks every visible destination pixel through ref_fill or ref_map, and a
 * fast branch built on per-part loops. for_each_part splits the destination rectangle into its
 * pieces that lie inside both the surface and a clip rectangle. The fast loops look up source
 * positions in precomputed tables (nearest_tables, box_spans) instead of recomputing them for each
 * pixel. Fills and unstretched blends between distinct surfaces go to pixman; stretched blends go
 * through a scratch image or a per-pixel lambda.
 */
#include "gfx/raster.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv::gfx::raster {
namespace {

// Empty or inverted rectangles (left >= right or top >= bottom) count as invalid; intersect below
// yields such a rectangle when its inputs do not overlap.
bool valid(const RECT& r) {
    return r.left < r.right && r.top < r.bottom;
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Calls f(part) for each clip rectangle's part of `rect` inside the surface.
template <class F>
void for_each_part(const Surface& dst, const RECT& rect, const Region& clip, F f) {
    // Clipping to the surface first means each part handed to f lies inside dst, so callers can
    // index rows of the surface directly.
    RECT bounded = intersect(rect, RECT{0, 0, dst.width(), dst.height()});
    if (!valid(bounded))
        return;
    for (const RECT& c : clip.rects()) {
        // Region keeps its rectangles sorted by top, so once one starts at or below the bounded
        // rectangle's bottom, no later one can overlap it.
        if (c.top >= bounded.bottom)
            break;
        RECT part = intersect(bounded, c);
        if (valid(part))
            f(part);
    }
}

// The part of `rect` on the surface; loops and tables cover only this.
RECT visible(const Surface& s, const RECT& rect) {
    return intersect(rect, RECT{0, 0, s.width(), s.height()});
}

bool inside(const Surface& s, int x, int y) {
    return x >= 0 && y >= 0 && x < s.width() && y < s.height();
}

// Premultiplied source-over on one 0xAARRGGBB pixel: every channel, alpha included, becomes
// source*alpha/255 + dest*(255 - effective source alpha)/255. Example: source alpha 128 and alpha
// 255 give ia 127, so a destination channel of 200 adds mul255(200, 127) = 100 to the source
// channel.
std::uint32_t blend_pixel(std::uint32_t s, std::uint32_t d, std::uint32_t alpha, bool per_pixel) {
    // Without per-pixel alpha, the source's alpha byte is forced to 255, so ia becomes 0 when the
    // constant alpha is also 255.
    if (!per_pixel)
        s |= 0xFF000000u;
    std::uint32_t out = 0;
    std::uint32_t sa = s >> 24;
    // The constant alpha scales the source's alpha here and each channel below, keeping the source
    // premultiplied.
    if (alpha != 255)
        sa = mul255(sa, alpha);
    std::uint32_t ia = 255 - sa;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sc = (s >> shift) & 0xFF;
        if (alpha != 255)
            sc = mul255(sc, alpha);
        std::uint32_t v = sc + mul255((d >> shift) & 0xFF, ia);
        // Clamping each channel sum keeps it from carrying into the next channel's byte.
        out |= std::min<std::uint32_t>(v, 255) << shift;
    }
    return out;
}

// --- Reference: one pixel at a time, straight from the definitions ---------

void ref_fill(Surface& dst, const RECT& rect, const Region& clip, std::uint32_t pixel) {
    // Tests every pixel of the on-surface part against the clip one at a time; this is the
    // definition the pixman fill must match.
    RECT vis = visible(dst, rect);
    for (int y = vis.top; y < vis.bottom; ++y)
        for (int x = vis.left; x < vis.right; ++x)
            if (inside(dst, x, y) && clip.contains(x, y))
                dst.row(y)[x] = pixel;
}

// For each destination pixel inside the surface and clip, sample receives the offset (i, j) from
// rect's top-left corner and reports whether a source pixel exists; only then does write combine
// it into the destination.
template <class Sample, class Write>
void ref_map(Surface& dst, const RECT& rect, const Region& clip, Sample sample, Write write) {
    RECT vis = visible(dst, rect);
    for (int y = vis.top; y < vis.bottom; ++y)
        for (int x = vis.left; x < vis.right; ++x) {
            if (!inside(dst, x, y) || !clip.contains(x, y))
                continue;
            std::uint32_t s;
            if (sample(x - rect.left, y - rect.top, s))
                write(dst.row(y)[x], s);
        }
}

// Returns false when the nearest source pixel falls off the source surface, so ref_map leaves that
// destination pixel unchanged.
bool sample_nearest(const Surface& src, const RECT& srect, int dw, int dh, int i, int j,
                    std::uint32_t& out) {
    int sx = srect.left + nearest_index(i, srect.right - srect.left, dw);
    int sy = srect.top + nearest_index(j, srect.bottom - srect.top, dh);
    if (!inside(src, sx, sy))
        return false;
    out = src.pixel(sx, sy);
    return true;
}

// The source span [lo, hi) averaged for destination index i; enlarging takes
// the nearest pixel.
void box_span(int i, int s0, int sn, int dn, int& lo, int& hi) {
    // Example: sn 4 and dn 2 give spans [0,2) and [2,4). With sn 2 and dn 4, i 0 gives the empty
    // span 0 to 0, so the nearest pixel fills in and the span becomes [0,1).
    lo = int((long long)i * sn / dn);
    hi = int((long long)(i + 1) * sn / dn);
    if (hi <= lo) {
        lo = nearest_index(i, sn, dn);
        hi = lo + 1;
    }
    // The source offset is added last, so the divisions above work on sizes rather than absolute
    // coordinates.
    lo += s0;
    hi += s0;
}

bool sample_box(const Surface& src, const RECT& srect, int dw, int dh, int i, int j,
                std::uint32_t& out) {
    int x0, x1, y0, y1;
    box_span(i, srect.left, srect.right - srect.left, dw, x0, x1);
    box_span(j, srect.top, srect.bottom - srect.top, dh, y0, y1);
    // A box that reaches past the source surface on any side yields no sample at all, rather than
    // a partial average.
    if (x0 < 0 || y0 < 0 || x1 > src.width() || y1 > src.height())
        return false;
    unsigned long long sum[4] = {0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += (src.pixel(x, y) >> (8 * c)) & 0xFF;
    unsigned long long n = (unsigned long long)(x1 - x0) * (y1 - y0);
    out = 0;
    // Adding n/2 before dividing rounds to nearest; for example, a channel sum of 3 over n 2 gives
    // 2.
    for (int c = 0; c < 4; ++c)
        out |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
    return true;
}

// --- Fast: row tables and pixman ---------------------------------------------

pixman_image_t* wrap(const Surface& s, bool alpha) {
    // Wraps the surface's own pixel memory; x8r8g8b8 makes pixman treat every pixel as opaque,
    // while a8r8g8b8 uses the stored alpha. The caller unrefs the image.
    return pixman_image_create_bits_no_clear(
        alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, s.width(), s.height(),
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(s.data())), s.stride());
}

// Source column and row of each visible destination column and row.
struct Tables {
    // Indexed by destination coordinate minus x_first or y_first; both vectors stay empty when the
    // target has no visible part.
    std::vector<int> xs, ys;
    int x_first = 0, y_first = 0; // destination x of xs[0], y of ys[0]
};

Tables nearest_tables(const Surface& dst, const RECT& rect, const RECT& srect) {
    Tables t;
    RECT vis = visible(dst, rect);
    if (!valid(vis))
        return t;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    int sw = srect.right - srect.left, sh = srect.bottom - srect.top;
    t.x_first = vis.left;
    t.y_first = vis.top;
    t.xs.resize(std::size_t(vis.right - vis.left));
    t.ys.resize(std::size_t(vis.bottom - vis.top));
    for (int x = vis.left; x < vis.right; ++x)
        t.xs[x - vis.left] = srect.left + nearest_index(x - rect.left, sw, dw);
    for (int y = vis.top; y < vis.bottom; ++y)
        t.ys[y - vis.top] = srect.top + nearest_index(y - rect.top, sh, dh);
    return t;
}

// Runs `op(dst_pixel_ref, src_pixel)` over each part with nearest sampling.
template <class Op>
void fast_map(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
              const RECT& srect, Op op) {
    Tables t = nearest_tables(dst, rect, srect);
    for_each_part(dst, rect, clip, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            // Rows whose source row lies off the source surface are left as they are, matching
            // sample_nearest in the reference.
            int sy = t.ys[y - t.y_first];
            if (sy < 0 || sy >= src.height())
                continue;
            const std::uint32_t* srow = src.row(sy);
            std::uint32_t* drow = dst.row(y);
            // The pointer is biased so that xs[x] is looked up directly by destination x.
            const int* xs = t.xs.data() - t.x_first;
            int sw = src.width();
            for (int x = part.left; x < part.right; ++x) {
                int sx = xs[x];
                // Casting to unsigned turns a negative sx into a huge value, so one comparison
                // rejects both sides of the source.
                if (unsigned(sx) < unsigned(sw))
                    op(drow[x], srow[sx]);
            }
        }
    });
}

// Same width and height means no scaling, so stretch and blend can take their unscaled routes.
bool identity(const RECT& rect, const RECT& srect) {
    return rect.right - rect.left == srect.right - srect.left &&
           rect.bottom - rect.top == srect.bottom - srect.top;
}

// Source spans of each visible destination column and row.
struct BoxSpans {
    // Holds the half-open source span that box_span gives for each visible destination column (x0,
    // x1) and row (y0, y1); x_first and y_first are the destination coordinates of index 0.
    std::vector<int> x0, x1, y0, y1;
    int x_first = 0, y_first = 0;
};

BoxSpans box_spans(const Surface& dst, const RECT& rect, const RECT& srect) {
    BoxSpans b;
    RECT vis = visible(dst, rect);
    if (!valid(vis))
        return b;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    int sw = srect.right - srect.left, sh = srect.bottom - srect.top;
    b.x_first = vis.left;
    b.y_first = vis.top;
    std::size_t nx = std::size_t(vis.right - vis.left), ny = std::size_t(vis.bottom - vis.top);
    b.x0.resize(nx);
    b.x1.resize(nx);
    b.y0.resize(ny);
    b.y1.resize(ny);
    for (std::size_t k = 0; k < nx; ++k)
        box_span(int(vis.left - rect.left + k), srect.left, sw, dw, b.x0[k], b.x1[k]);
    for (std::size_t k = 0; k < ny; ++k)
        box_span(int(vis.top - rect.top + k), srect.top, sh, dh, b.y0[k], b.y1[k]);
    return b;
}

// Boxes of at most 257 pixels: channel sums fit 16 bits, so blue+red and
// green+alpha are summed two at a time in one 32-bit word.
void fast_box_small(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
                    const BoxSpans& spans) {
    const std::vector<int>&x0 = spans.x0, &x1 = spans.x1, &y0 = spans.y0, &y1 = spans.y1;
    std::vector<std::uint32_t> rb, ag;
    for_each_part(dst, rect, clip, [&](const RECT& part) {
        // Spans grow with x, so the part's first and last columns bound every source column it
        // reads; clamping to the source width keeps the buffered columns inside the surface.
        int c0 = x0[part.left - spans.x_first], c1 = x1[part.right - 1 - spans.x_first];
        int lo = std::max(c0, 0), hi = std::min(c1, src.width());
        if (lo >= hi)
            return;
        std::size_t n_cols = std::size_t(hi - lo);
        rb.resize(n_cols);
        ag.resize(n_cols);
        for (int y = part.top; y < part.bottom; ++y) {
            int j = y - spans.y_first;
            // A destination row whose source band leaves the surface is skipped whole, just as
            // sample_box returns false for it.
            if (y0[j] < 0 || y1[j] > src.height())
                continue;
            std::fill(rb.begin(), rb.end(), 0);
            std::fill(ag.begin(), ag.end(), 0);
            for (int sy = y0[j]; sy < y1[j]; ++sy) {
                const std::uint32_t* srow = src.row(sy) + lo;
                for (std::size_t k = 0; k < n_cols; ++k) {
                    // The 0x00FF00FF mask keeps blue in the low and red in the high 16-bit half,
                    // and the shifted copy does the same for green and alpha. With at most 257
                    // pixels per box, each half stays at or below 257 * 255 = 65535, so neither
                    // half carries into the other.
                    rb[k] += srow[k] & 0x00FF00FFu;
                    ag[k] += (srow[k] >> 8) & 0x00FF00FFu;
                }
            }
            std::uint32_t* drow = dst.row(y);
            for (int x = part.left; x < part.right; ++x) {
                int i = x - spans.x_first;
                if (x0[i] < 0 || x1[i] > src.width())
                    continue;
                std::uint32_t sum_rb = 0, sum_ag = 0;
                // Column sums are indexed from lo, the first source column buffered for this part.
                for (int k = x0[i] - lo; k < x1[i] - lo; ++k) {
                    sum_rb += rb[k];
                    sum_ag += ag[k];
                }
                std::uint32_t n = std::uint32_t(x1[i] - x0[i]) * std::uint32_t(y1[j] - y0[j]);
                std::uint32_t h = n / 2;
                // Each 16-bit half is divided on its own with the same n/2 rounding as sample_box,
                // so the bytes match the reference.
                std::uint32_t b = ((sum_rb & 0xFFFF) + h) / n, r = ((sum_rb >> 16) + h) / n;
                std::uint32_t g = ((sum_ag & 0xFFFF) + h) / n, a = ((sum_ag >> 16) + h) / n;
                drow[x] = b | g << 8 | r << 16 | a << 24;
            }
        }
    });
}

void fast_box(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
              const RECT& srect) {
    BoxSpans spans = box_spans(dst, rect, srect);
    const std::vector<int>&x0 = spans.x0, &x1 = spans.x1, &y0 = spans.y0, &y1 = spans.y1;
    // Separable sums: each destination row first adds its band of source
    // rows column by column, then each pixel adds its columns. Integer sums
    // give the same totals as the reference's two-dimensional loop.
    long long max_w = 0, max_h = 0;
    // The largest box over the visible target decides whether fast_box_small's packed 16-bit sums
    // are wide enough.
    for (std::size_t i = 0; i < x0.size(); ++i)
        max_w = std::max<long long>(max_w, x1[i] - x0[i]);
    for (std::size_t j = 0; j < y0.size(); ++j)
        max_h = std::max<long long>(max_h, y1[j] - y0[j]);
    if (max_w * max_h <= 257)
        return fast_box_small(dst, rect, clip, src, spans);
    std::vector<std::uint64_t> cols;
    for_each_part(dst, rect, clip, [&](const RECT& part) {
        int c0 = x0[part.left - spans.x_first], c1 = x1[part.right - 1 - spans.x_first];
        int lo = std::max(c0, 0), hi = std::min(c1, src.width());
        if (lo >= hi)
            return;
        // Holds four 64-bit sums per source column, in blue, green, red, alpha order; it is sized
        // once per part and cleared for each destination row.
        cols.assign(std::size_t(hi - lo) * 4, 0);
        for (int y = part.top; y < part.bottom; ++y) {
            int j = y - spans.y_first;
            if (y0[j] < 0 || y1[j] > src.height())
                continue;
            std::fill(cols.begin(), cols.end(), 0);
            for (int sy = y0[j]; sy < y1[j]; ++sy) {
                const std::uint32_t* srow = src.row(sy) + lo;
                std::uint64_t* c = cols.data();
                for (int k = 0; k < hi - lo; ++k, c += 4) {
                    std::uint32_t p = srow[k];
                    c[0] += p & 0xFF;
                    c[1] += (p >> 8) & 0xFF;
                    c[2] += (p >> 16) & 0xFF;
                    c[3] += p >> 24;
                }
            }
            std::uint32_t* drow = dst.row(y);
            for (int x = part.left; x < part.right; ++x) {
                int i = x - spans.x_first;
                if (x0[i] < 0 || x1[i] > src.width())
                    continue;
                std::uint64_t b = 0, g = 0, r = 0, a = 0;
                // Starts at this pixel's first source column within the range buffered from lo.
                const std::uint64_t* c = cols.data() + std::size_t(x0[i] - lo) * 4;
                for (int k = x0[i]; k < x1[i]; ++k, c += 4) {
                    b += c[0];
                    g += c[1];
                    r += c[2];
                    a += c[3];
                }
                std::uint64_t n = std::uint64_t(x1[i] - x0[i]) * std::uint64_t(y1[j] - y0[j]);
                std::uint64_t h = n / 2;
                drow[x] = std::uint32_t((b + h) / n) | std::uint32_t((g + h) / n) << 8 |
                          std::uint32_t((r + h) / n) << 16 | std::uint32_t((a + h) / n) << 24;
            }
        }
    });
}

} // namespace

void fill(Surface& dst, const RECT& rect, const Region& clip, std::uint32_t pixel, Path path) {
    if (path == Path::reference)
        return ref_fill(dst, rect, clip, pixel);
    // pixman walks rows by the stride, so bottom-up (negative) strides work too.
    bool pixman_ok = true;
    for_each_part(dst, rect, clip, [&](const RECT& p) {
        if (pixman_ok) {
            // pixman_fill takes the stride in 32-bit words, hence stride / 4; each call covers one
            // clip part.
            pixman_fill(reinterpret_cast<std::uint32_t*>(dst.data()), dst.stride() / 4, 32, p.left,
                        p.top, p.right - p.left, p.bottom - p.top, pixel);
            return;
        }
        for (int y = p.top; y < p.bottom; ++y)
            std::fill(dst.row(y) + p.left, dst.row(y) + p.right, pixel);
    });
}

void copy(Surface& dst, const RECT& rect, const Region& clip, const Surface& src, int sx, int sy,
          Path path) {
    // An empty target writes nothing, in both branches.
    if (!valid(rect))
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Copies within one surface (scrolling) read the source as it was before.
    bool same = &dst == &src;
    if (path == Path::reference) {
        // Snapshot of the source under the visible part of the target.
        RECT vis = visible(dst, rect);
        if (!valid(vis))
            return;
        int vw = vis.right - vis.left, vh = vis.bottom - vis.top;
        int i0 = vis.left - rect.left, j0 = vis.top - rect.top;
        // snap and have cover only the visible target. have marks the positions whose source pixel
        // lies on the source surface; the others leave the destination untouched.
        std::vector<std::uint32_t> snap(std::size_t(vw) * vh);
        std::vector<bool> have(std::size_t(vw) * vh);
        for (int j = 0; j < vh; ++j)
            for (int i = 0; i < vw; ++i)
                if (inside(src, sx + i0 + i, sy + j0 + j)) {
                    snap[std::size_t(j) * vw + i] = src.pixel(sx + i0 + i, sy + j0 + j);
                    have[std::size_t(j) * vw + i] = true;
                }
        ref_map(
            dst, rect, clip,
            [&](int i, int j, std::uint32_t& out) {
                // ref_map passes offsets from rect's corner; subtracting i0 and j0 turns them into
                // positions in the snapshot.
                std::size_t k = std::size_t(j - j0) * vw + std::size_t(i - i0);
                out = snap[k];
                return bool(have[k]);
            },
            [](std::uint32_t& d, std::uint32_t s) { d = s; });
        return;
    }
    // Only the part with a source is written.
    RECT from = intersect(RECT{sx, sy, sx + w, sy + h}, RECT{0, 0, src.width(), src.height()});
    if (!valid(from))
        return;
    RECT target{rect.left + from.left - sx, rect.top + from.top - sy, rect.left + from.right - sx,
                rect.top + from.bottom - sy};
    const Surface* source = &src;
    int ox = sx - rect.left, oy = sy - rect.top; // source = target + offset
    std::unique_ptr<Surface> snapshot;
    // With more than one clip part on the same surface, an earlier part could overwrite pixels a
    // later part still reads, so the source area is copied first. A single part is handled by the
    // row order below instead.
    if (same && clip.rects().size() > 1) {
        snapshot = std::make_unique<Surface>(from.right - from.left, from.bottom - from.top);
        for (int y = from.top; y < from.bottom; ++y)
            std::memcpy(snapshot->row(y - from.top), src.row(y) + from.left,
                        std::size_t(from.right - from.left) * 4);
        source = snapshot.get();
        // The snapshot's origin is from's top-left corner, so the offsets are shifted to index
        // into it.
        ox -= from.left;
        oy -= from.top;
    }
    for_each_part(dst, target, clip, [&](const RECT& p) {
        std::size_t bytes = std::size_t(p.right - p.left) * 4;
        bool upward = oy < 0; // moving rows down: walk bottom to top
        for (int k = 0; k < p.bottom - p.top; ++k) {
            int y = upward ? p.bottom - 1 - k : p.top + k;
            // memmove handles rows that overlap sideways within one surface.
            std::memmove(dst.row(y) + p.left, source->row(y + oy) + p.left + ox, bytes);
        }
    });
}

void stretch(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
             const RECT& srect, Filter filter, Path path) {
    // An empty target or source rectangle writes nothing.
    if (!valid(rect) || !valid(srect))
        return;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    if (path == Path::reference) {
        ref_map(
            dst, rect, clip,
            [&](int i, int j, std::uint32_t& out) {
                // The sampler is chosen per pixel; box and nearest sampling share ref_map's clip
                // and bounds handling.
                return filter == Filter::box ? sample_box(src, srect, dw, dh, i, j, out)
                                             : sample_nearest(src, srect, dw, dh, i, j, out);
            },
            [](std::uint32_t& d, std::uint32_t s) { d = s; });
        return;
    }
    // An unscaled stretch between distinct surfaces is a copy offset by srect's corner;
    // same-surface ones go on to fast_box or fast_map.
    if (identity(rect, srect) && &dst != &src)
        return copy(dst, rect, clip, src, srect.left, srect.top, path);
    if (filter == Filter::box)
        return fast_box(dst, rect, clip, src, srect);
    // Nearest sampling replaces each destination pixel that has a source.
    fast_map(dst, rect, clip, src, srect, [](std::uint32_t& d, std::uint32_t s) { d = s; });
}

void blend(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
           const RECT& srect, std::uint8_t alpha, bool per_pixel, Path path) {
    if (!valid(rect) || !valid(srect))
        return;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    if (path == Path::reference) {
        ref_map(
            dst, rect, clip,
            [&](int i, int j, std::uint32_t& out) {
                return sample_nearest(src, srect, dw, dh, i, j, out);
            },
            [&](std::uint32_t& d, std::uint32_t s) { d = blend_pixel(s, d, alpha, per_pixel); });
        return;
    }
    // A constant alpha of 0 leaves every pixel as it was: blend_pixel would scale the source to
    // zero and keep ia at 255.
    if (alpha == 0)
        return;
    if (identity(rect, srect) && &dst != &src) {
        pixman_image_t* d = wrap(dst, true);
        // Without per_pixel, the source is wrapped as x8r8g8b8 so pixman ignores its alpha byte,
        // matching blend_pixel's forced opacity.
        pixman_image_t* s = wrap(src, per_pixel);
        pixman_image_t* m = nullptr;
        if (alpha != 255) {
            // A solid mask with alpha * 257 (255 becomes 65535, pixman's 16-bit full scale) scales
            // the source as the constant alpha does; alpha 255 needs no mask.
            pixman_color_t c{0, 0, 0, std::uint16_t(alpha * 257)};
            m = pixman_image_create_solid_fill(&c);
        }
        int ox = srect.left - rect.left, oy = srect.top - rect.top;
        // Only destination pixels whose source lies on the source surface are composited: target
        // is the clipped source moved back by the offset.
        RECT from = intersect(srect, RECT{0, 0, src.width(), src.height()});
        RECT target{from.left - ox, from.top - oy, from.right - ox, from.bottom - oy};
        for_each_part(dst, target, clip, [&](const RECT& p) {
            pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, p.left + ox, p.top + oy, 0, 0, p.left,
                                     p.top, p.right - p.left, p.bottom - p.top);
        });
        if (m)
            pixman_image_unref(m);
        pixman_image_unref(s);
        pixman_image_unref(d);
        return;
    }
    if (&dst != &src) {
        // Stretched: gather the sampled source pixels of each part into a
        // scratch image, then blend that unstretched with pixman.
        Tables t = nearest_tables(dst, rect, srect);
        pixman_image_t* d = wrap(dst, true);
        pixman_image_t* m = nullptr;
        if (alpha != 255) {
            pixman_color_t c{0, 0, 0, std::uint16_t(alpha * 257)};
            m = pixman_image_create_solid_fill(&c);
        }
        std::vector<std::uint32_t> scratch;
        for_each_part(dst, rect, clip, [&](const RECT& p) {
            int w = p.right - p.left, h = p.bottom - p.top;
            // One scratch image per part, with w * 4 bytes per row, holds the sampled pixels in
            // a8r8g8b8 form.
            scratch.assign(std::size_t(w) * h, 0);
            // Pixels without a source stay transparent black, which OVER
            // leaves untouched, as the reference does.
            for (int y = 0; y < h; ++y) {
                int sy = t.ys[p.top + y - t.y_first];
                std::uint32_t* out = scratch.data() + std::size_t(y) * w;
                if (sy < 0 || sy >= src.height())
                    continue;
                const std::uint32_t* srow = src.row(sy);
                const int* xs = t.xs.data() + (p.left - t.x_first);
                for (int x = 0; x < w; ++x) {
                    int sx = xs[x];
                    if (unsigned(sx) < unsigned(src.width()))
                        out[x] = per_pixel ? srow[sx] : (srow[sx] | 0xFF000000u);
                }
            }
            pixman_image_t* s_img =
                pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, w, h, scratch.data(), w * 4);
            pixman_image_composite32(PIXMAN_OP_OVER, s_img, m, d, 0, 0, 0, 0, p.left, p.top, w, h);
            pixman_image_unref(s_img);
        });
        if (m)
            pixman_image_unref(m);
        pixman_image_unref(d);
        return;
    }
    // Source and destination are the same surface here, so each pixel is blended in place through
    // fast_map.
    std::uint32_t a = alpha;
    if (per_pixel && a == 255) {
        fast_map(dst, rect, clip, src, srect, [](std::uint32_t& d, std::uint32_t s) {
            std::uint32_t sa = s >> 24;
            // Opaque pixels are copied and transparent black ones are skipped; both match what
            // blend_pixel gives at full constant alpha, so only partly transparent pixels pay for
            // the blend.
            if (sa == 255)
                d = s;
            else if (sa != 0 || (s & 0xFFFFFF))
                d = blend_pixel(s, d, 255, true);
        });
        return;
    }
    fast_map(dst, rect, clip, src, srect,
             [&](std::uint32_t& d, std::uint32_t s) { d = blend_pixel(s, d, a, per_pixel); });
}

void keyed(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
           const RECT& srect, std::uint32_t key, Path path) {
    if (!valid(rect) || !valid(srect))
        return;
    // Only colour bits take part: the key's top byte is dropped here, and the source's alpha is
    // masked off in write.
    key &= 0xFFFFFF;
    int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    auto write = [key](std::uint32_t& d, std::uint32_t s) {
        if ((s & 0xFFFFFF) != key)
            d = s;
    };
    if (path == Path::reference) {
        ref_map(
            dst, rect, clip,
            [&](int i, int j, std::uint32_t& out) {
                return sample_nearest(src, srect, dw, dh, i, j, out);
            },
            write);
        return;
    }
    // Keyed copies use nearest sampling in both branches.
    fast_map(dst, rect, clip, src, srect, write);
}

} // namespace tv::gfx::raster
