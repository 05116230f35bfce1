// Regions as sorted bands of non-overlapping rectangles (y-x banded), the form
// clipping, update areas and window shapes all use. Coordinates are pixels;
// rectangles are half-open (right and bottom excluded), as on Windows.
#pragma once

#include "base/types.h"

#include <vector>

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

namespace tv::gfx {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    static Region from_rects(const std::vector<RECT>& rects);

    bool empty() const { return rects_.empty(); }
    RECT bounds() const;
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
    const std::vector<RECT>& rects() const { return rects_; }

    Region& unite(const Region& other);
    Region& intersect(const Region& other);
    Region& subtract(const Region& other);
    Region& exclusive_or(const Region& other);
    Region& offset(int dx, int dy);

    bool operator==(const Region& other) const { return rects_ == other.rects_; }

private:
    std::vector<RECT> rects_; // banded, sorted by top then left
};

// The region an HRGN names, or nullptr when the handle is not a live region.
Region* region_from_handle(HRGN rgn);
HRGN make_region_handle(Region region);

} // namespace tv::gfx

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
