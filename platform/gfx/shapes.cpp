// Polygons and the inverting operations.
#include "gfx/gdi.h"
#include "gfx/objects.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tv::gfx;

namespace {

// Maps the logical point to surface coordinates with `sx`/`sy` and calls `f` only when the DC has
// a surface and its clip (surface coordinates) contains that pixel, so callers can pass any
// logical point.
template <class F> void for_visible_pixel(DcObject& dc, int x, int y, F f) {
    int px = dc.sx(x), py = dc.sy(y);
    if (dc.surface && dc.clip().contains(px, py))
        f(dc.surface->row(py)[px]);
}

// Flips the three colour bytes and keeps the alpha byte, for example 0xFF0A141E becomes
// 0xFFF5EBE1. Applying it twice gives the pixel back.
void invert(std::uint32_t& p) {
    p = (p & 0xFF000000u) | (~p & 0xFFFFFF);
}

} // namespace

BOOL Polygon(HDC handle, const POINT* points, int count) {
    auto dc = find_dc(handle);
    if (!dc || !points || count < 2)
        return FALSE;
    // Filling needs a surface, a brush that is not hollow and at least three points. With two
    // points only the outline is drawn.
    if (dc->surface && !dc->state.brush->hollow && count >= 3) {
        std::uint32_t pixel = opaque_pixel(dc->state.brush->color);
        // The polygon's vertical extent is narrowed to the logical clip bounds, so huge
        // coordinates loop only over rows that can be visible.
        int top = points[0].y, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min<int>(top, points[i].y);
            bottom = std::max<int>(bottom, points[i].y);
        }
        RECT box = dc->logical_clip_bounds();
        top = std::max<int>(top, box.top);
        bottom = std::min<int>(bottom, box.bottom);
        std::vector<double> xs;
        for (int y = top; y < bottom; ++y) {
            // Each row is sampled at its pixel centre. The arrow triangle (0,1), (6,1), (3,4) at y
            // 1 has cy 1.5, with crossings at 5.5 and 0.5.
            double cy = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                // An edge counts only when its endpoints lie on opposite sides of cy, so
                // horizontal edges never add crossings. Vertices are integers and cy ends in .5,
                // so a vertex never sits exactly on the line.
                if ((a.y <= cy) == (b.y <= cy))
                    continue;
                xs.push_back(a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
            }
            // Sorted crossings are taken in pairs (even-odd rule): inside between the first and
            // second, the third and fourth, and so on.
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Pixels whose centres lie in [x0, x1).
                int x0 = DcObject::clamp_coord((long long)std::ceil(xs[k] - 0.5));
                // `ceil(x - 0.5)` is the first pixel whose centre is at or right of x. For the
                // crossings 0.5 and 5.5 this gives 0 and 5, which fills pixels 0 through 4.
                int x1 = DcObject::clamp_coord((long long)std::ceil(xs[k + 1] - 0.5));
                if (x0 < x1)
                    raster::fill(*dc->surface,
                                 RECT{dc->sx(x0), dc->sy(y), dc->sx(x1), dc->sy(y) + 1}, dc->clip(),
                                 pixel);
            }
        }
    }
    // The outline is drawn after the fill. With `i % count` the last LineTo returns to
    // `points[0]`, closing the shape. The current position is saved and restored, so Polygon
    // leaves it unchanged.
    if (dc->state.pen && dc->state.pen->style != PS_NULL) {
        POINT saved = dc->state.position;
        MoveToEx(handle, points[0].x, points[0].y, nullptr);
        for (int i = 1; i <= count; ++i)
            LineTo(handle, points[i % count].x, points[i % count].y);
        dc->state.position = saved;
    }
    return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* r) {
    auto dc = find_dc(handle);
    if (!dc || !r)
        return FALSE;
    RECT box = dc->logical_clip_bounds();
    // The loops cover only the part of `r` inside the logical clip box, so a rectangle spanning
    // the whole int range costs no more than the clip.
    for (int y = std::max(r->top, box.top); y < std::min(r->bottom, box.bottom); ++y)
        for (int x = std::max(r->left, box.left); x < std::min(r->right, box.right); ++x)
            for_visible_pixel(*dc, x, y, invert);
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* r) {
    auto dc = find_dc(handle);
    // Empty or inverted rectangles return FALSE before any pixel changes.
    if (!dc || !r || r->left >= r->right || r->top >= r->bottom)
        return FALSE;
    // Dotted: pixels whose x + y is even, once each (corners are shared).
    RECT box = dc->logical_clip_bounds();
    for (int y = std::max(r->top, box.top); y < std::min(r->bottom, box.bottom); ++y)
        for (int x = std::max(r->left, box.left); x < std::min(r->right, box.right); ++x) {
            bool edge = y == r->top || y == r->bottom - 1 || x == r->left || x == r->right - 1;
            // Each pixel is visited once, so a corner shared by two edges is inverted only once.
            // `0LL +` keeps `x + y` from overflowing int at extreme coordinates. With r {0,0,4,4},
            // (0,0) is inverted and (1,0) is not.
            if (edge && ((0LL + x + y) & 1) == 0)
                for_visible_pixel(*dc, x, y, invert);
        }
    return TRUE;
}
