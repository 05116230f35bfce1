// The one pixel surface of the drawing layer: 32-bit BGRA (byte order B, G, R,
// A in memory; 0xAARRGGBB as a little-endian word), premultiplied when it
// carries alpha, with an explicit stride in bytes. Top-level windows paint into
// one of these and the display driver presents it.
#pragma once

#include <cstdint>
#include <memory>

namespace tv::gfx {

class Surface {
public:
    // A new surface, cleared to 0 (transparent black). Sizes below 0 count as 0.
    Surface(int width, int height);
    // Wraps caller-owned pixels (a DIB section's bits); stride may be negative
    // for bottom-up images, in which case `pixels` points at the first row.
    Surface(int width, int height, int stride, std::uint8_t* pixels, bool has_alpha);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool has_alpha() const { return has_alpha_; }
    void set_has_alpha(bool v) { has_alpha_ = v; }

    std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(pixels_ + std::ptrdiff_t(y) * stride_); }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(pixels_ + std::ptrdiff_t(y) * stride_);
    }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    std::uint8_t* data() { return pixels_; }
    const std::uint8_t* data() const { return pixels_; }

    // Resizes an owned surface; existing pixels are kept where they overlap.
    void resize(int width, int height);

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    bool has_alpha_ = false;
    std::unique_ptr<std::uint8_t[]> owned_;
    std::uint8_t* pixels_ = nullptr;
};

using SurfacePtr = std::shared_ptr<Surface>;

} // namespace tv::gfx
