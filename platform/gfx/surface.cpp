/*
 * Allocates, wraps and resizes the pixel memory behind Surface. The owning constructor allocates
 * `width * 4 * height` zeroed bytes, and the wrapping constructor only records the caller's
 * pointer and stride. resize reallocates owned surfaces only, and keeps the old size when
 * allocation fails.
 */
#include "gfx/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tv::gfx {

Surface::Surface(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = width_ * 4;
    std::size_t bytes = std::size_t(stride_) * std::size_t(height_);
    // The `()` zero-fills the buffer. A 0 x 0 surface still gets 4 bytes, so `pixels_` is never
    // null even when nothing can be drawn.
    owned_.reset(new (std::nothrow) std::uint8_t[bytes ? bytes : 4]());
    if (!owned_) {
        // Out of memory: an empty surface rather than an exception.
        width_ = height_ = stride_ = 0;
        owned_.reset(new std::uint8_t[4]());
    }
    pixels_ = owned_.get();
}

Surface::Surface(int width, int height, int stride, std::uint8_t* pixels, bool has_alpha)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(stride),
      has_alpha_(has_alpha), pixels_(pixels) {}

void Surface::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A wrapped surface has no `owned_`, so it is never resized here; its memory belongs to the
    // caller.
    if (!owned_ || (width == width_ && height == height_))
        return;
    int stride = width * 4;
    std::size_t bytes = std::size_t(stride) * std::size_t(height);
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[bytes ? bytes : 4]());
    if (!fresh)
        return; // out of memory: the surface keeps its size
    // Only the overlap is copied. For example, 20 x 20 shrinking to 10 x 10 copies 10 rows of 40
    // bytes, and rows or columns that are added stay zero.
    int rows = std::min(height, height_);
    int cols = std::min(width, width_);
    for (int y = 0; y < rows; ++y)
        std::memcpy(fresh.get() + std::size_t(y) * stride, row(y), std::size_t(cols) * 4);
    owned_ = std::move(fresh);
    pixels_ = owned_.get();
    width_ = width;
    height_ = height;
    stride_ = stride;
}

} // namespace tv::gfx
