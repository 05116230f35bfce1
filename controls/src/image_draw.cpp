#include "image_draw.h"

#include <cstdint>

BOOL LoadImagePlain(const wchar_t* path, CImage& image) {
    image.Destroy();
    if (!path || FAILED(image.Load(path))) {
        image.Destroy();
        return FALSE;
    }
    return TRUE;
}

int LoadPngX(const wchar_t* path, CImage& image) {
    if (!LoadImagePlain(path, image))
        return 0;
    // Only 32-bit pixels with an alpha channel are premultiplied: an image
    // without alpha would turn black (its alpha bytes are not coverage), and
    // one of another depth has no alpha bytes at all.
    if (image.GetBPP() != 32 || !image.HasAlphaChannel() || !image.GetBits())
        return 1;
    auto* top = static_cast<std::uint8_t*>(image.GetBits());
    int pitch = image.GetPitch(); // negative for bottom-up images
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::uint8_t* p = top + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < image.GetWidth(); ++x, p += 4) {
            unsigned a = p[3];
            p[0] = std::uint8_t(p[0] * a / 255);
            p[1] = std::uint8_t(p[1] * a / 255);
            p[2] = std::uint8_t(p[2] * a / 255);
        }
    }
    return 1;
}

namespace {
int width(const RECT& r) {
    return r.right - r.left;
}
int height(const RECT& r) {
    return r.bottom - r.top;
}
} // namespace

BOOL DrawImageAlpha(const CImage& image, HDC dc, const RECT& dst, const RECT& src) {
    if (image.IsNull())
        return FALSE;
    if (image.HasAlphaChannel())
        return image.AlphaBlend(dc, dst, src, 255, AC_SRC_OVER);
    return image.StretchBlt(dc, dst, src, SRCCOPY);
}

BOOL BlendImage(const CImage& image, HDC dc, const RECT& dst, const RECT& src, BYTE alpha) {
    if (image.IsNull())
        return FALSE;
    return image.AlphaBlend(dc, dst.left, dst.top, width(dst), height(dst), src.left, src.top,
                            width(src), height(src), alpha, AC_SRC_OVER);
}

BOOL DrawImageKeyed(const CImage& image, HDC dc, const RECT& dst, const RECT& src) {
    if (image.IsNull())
        return FALSE;
    return image.TransparentBlt(dc, dst, src, kSkinTransparentKey);
}

BOOL DrawThumbnail(const CImage& image, HDC dc, const RECT& dst, const RECT& src) {
    if (image.IsNull())
        return FALSE;
    // The destination keeps HALFTONE afterwards, as the grid expects.
    ::SetStretchBltMode(dc, HALFTONE);
    return image.StretchBlt(dc, dst, src, SRCCOPY);
}
