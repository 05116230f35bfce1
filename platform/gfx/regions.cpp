#include "gfx/gdi.h"
#include "gfx/objects.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {

Region* region_from_handle(HRGN rgn) {
    auto object = find_as<RegionObject>(rgn, Kind::region);
    return object ? &object->region : nullptr;
}

HRGN make_region_handle(Region region) {
    auto object = std::make_shared<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(register_object(object));
}

namespace {

// Region coordinates are kept within +-2^30 so that widths never overflow.
LONG bounded(int v) {
    return std::clamp(v, -(1 << 30), 1 << 30);
}

RECT ordered(int l, int t, int r, int b) {
    l = bounded(l), t = bounded(t), r = bounded(r), b = bounded(b);
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

int kind_of(const Region& r) {
    if (r.empty())
        return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// A rounded rectangle covering [l, r) x [t, b) with a corner ellipse of
// ew x eh: a corner pixel belongs to the region when its centre lies inside
// the ellipse.
Region round_rect(RECT box, int ew, int eh) {
    int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return Region();
    ew = int(std::min<long long>(std::llabs(ew), w));
    eh = int(std::min<long long>(std::llabs(eh), h));
    if (ew < 2 || eh < 2)
        return Region(box);
    // Rows only where the corners curve; the middle is one rectangle. Corner
    // ellipses beyond 8192 pixels (no window has them) are capped there.
    ew = std::min(ew, 8192);
    eh = std::min(eh, 8192);
    double a = ew / 2.0, b = eh / 2.0;
    int band = (eh + 1) / 2;
    std::vector<RECT> rows;
    auto inset_of = [&](int from_edge) {
        double dy = b - (from_edge + 0.5);
        double half = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
        // Pixels whose centre x + 0.5 lies within a - half of the edge are out.
        return std::clamp(int(std::ceil(a - half - 0.5)), 0, w / 2);
    };
    for (int i = 0; i < band && i < h; ++i) {
        int inset = inset_of(i);
        rows.push_back(RECT{box.left + inset, box.top + i, box.right - inset, box.top + i + 1});
        if (h - 1 - i > i)
            rows.push_back(
                RECT{box.left + inset, box.bottom - 1 - i, box.right - inset, box.bottom - i});
    }
    if (h > 2 * band)
        rows.push_back(RECT{box.left, box.top + band, box.right, box.bottom - band});
    return Region::from_rects(rows);
}

} // namespace
} // namespace tv::gfx

using namespace tv::gfx;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return make_region_handle(Region(ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    // Like Windows, the shape leaves out the right column and bottom row of
    // the rectangle given, which is why callers pass size + 1.
    RECT box = ordered(left, top, right, bottom);
    box.right -= 1;
    box.bottom -= 1;
    return make_region_handle(round_rect(box, width, height));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    RECT box = ordered(left, top, right, bottom);
    box.right -= 1;
    box.bottom -= 1;
    return make_region_handle(round_rect(box, box.right - box.left, box.bottom - box.top));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    Region* d = region_from_handle(dst);
    Region* a = region_from_handle(src1);
    Region* b = region_from_handle(src2);
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    Region result = *a;
    switch (mode) {
    case RGN_COPY:
        break;
    case RGN_AND:
        result.intersect(*b);
        break;
    case RGN_OR:
        result.unite(*b);
        break;
    case RGN_DIFF:
        result.subtract(*b);
        break;
    case RGN_XOR:
        result.exclusive_or(*b);
        break;
    default:
        return ERROR;
    }
    *d = std::move(result);
    return kind_of(*d);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    Region* r = region_from_handle(rgn);
    return r && r->contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
    Region* r = region_from_handle(rgn);
    return r && rect && r->intersects(*rect);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Region* r = region_from_handle(rgn);
    if (!r)
        return ERROR;
    r->offset(dx, dy);
    return kind_of(*r);
}

int GetRgnBox(HRGN rgn, LPRECT out) {
    Region* r = region_from_handle(rgn);
    if (!r || !out)
        return ERROR;
    *out = r->bounds();
    return kind_of(*r);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    Region* r = region_from_handle(rgn);
    if (!r)
        return FALSE;
    *r = Region(ordered(left, top, right, bottom));
    return TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = region_from_handle(a);
    Region* rb = region_from_handle(b);
    return ra && rb && *ra == *rb;
}
