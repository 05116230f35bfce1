// Pixel operations on surfaces, each in two forms: a plain reference that
// computes every pixel on its own, and a fast path (row tables, pixman) that
// must give the same bytes. Rectangles are in surface coordinates; `clip`
// limits the pixels written; source pixels outside the source surface leave
// their destination pixels unchanged.
#pragma once

#include "gfx/region.h"
#include "gfx/surface.h"

#include <cstdint>

namespace tv::gfx::raster {

enum class Path { reference, fast };
enum class Filter { nearest, box };

// a * b / 255, rounded to nearest: the one multiply every blend uses.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Source index for destination index i when n_src pixels map onto n_dst:
// the source pixel under the destination pixel's centre.
inline int nearest_index(int i, int n_src, int n_dst) {
    return int((2LL * i + 1) * n_src / (2LL * n_dst));
}

void fill(Surface& dst, const RECT& rect, const Region& clip, std::uint32_t pixel,
          Path path = Path::fast);
void copy(Surface& dst, const RECT& rect, const Region& clip, const Surface& src, int sx, int sy,
          Path path = Path::fast);
void stretch(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
             const RECT& srect, Filter filter, Path path = Path::fast);
// Source over destination with constant alpha; `per_pixel` uses the source's
// own (premultiplied) alpha, otherwise the source counts as opaque.
void blend(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
           const RECT& srect, std::uint8_t alpha, bool per_pixel, Path path = Path::fast);
// Copies source pixels whose colour (alpha ignored) differs from `key`
// (0xRRGGBB).
void keyed(Surface& dst, const RECT& rect, const Region& clip, const Surface& src,
           const RECT& srect, std::uint32_t key, Path path = Path::fast);

} // namespace tv::gfx::raster
