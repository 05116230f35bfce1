/*
 * Turns image bytes in global memory into a picture that can be drawn. CreateStreamOnHGlobal wraps
 * the memory in a GlobalStream, and OleLoadPicture reads it once. premultiplied_bitmap decodes the
 * bytes into a 32-bit DIB section and multiplies each colour by its alpha. Picture owns that
 * bitmap: it reports its size in HIMETRIC, and Render maps a HIMETRIC source rectangle back to
 * pixels before AlphaBlend draws it.
 */
#include "web/picture.h"

#include "web/com_object.h"

#include "gfx/gdi.h"
#include "gfx/image_loader.h"
#include "win/dialog.h"
#include "win/shell_ui.h"

#include <algorithm>
#include <cstring>
#include <string>

const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace tv::web {
namespace {

constexpr int kHimetricPerInch = 2540, kPixelsPerInch = 96;

// At 96 pixels per inch, 96 pixels give 2540, and 100 pixels give MulDiv(100, 2540, 96), which
// rounds 2645.83 to 2646.
LONG to_himetric(int pixels) {
    return LONG(::MulDiv(pixels, kHimetricPerInch, kPixelsPerInch));
}

class GlobalStream final : public IStream {
public:
    // owns_ decides whether the destructor frees the memory; position_ starts at the first byte.
    GlobalStream(HGLOBAL memory, bool owns) : memory_(memory), owns_(owns) {}
    TV_WEB_REFCOUNTED
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IStream)
            return E_NOINTERFACE;
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP Read(void* out, ULONG size, ULONG* read) override {
        const SIZE_T total = ::GlobalSize(memory_);
        // A position at or past the end, which Seek allows, reads nothing.
        const SIZE_T n = position_ < total ? std::min<SIZE_T>(size, total - position_) : 0;
        if (n && out) {
            const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(memory_));
            std::memcpy(out, bytes + position_, n);
            ::GlobalUnlock(memory_);
        }
        position_ += n;
        if (read)
            *read = ULONG(n);
        // A short read still succeeds but returns S_FALSE, with *read giving the byte count.
        return n == size ? S_OK : S_FALSE;
    }
    STDMETHODIMP Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
        // STREAM_SEEK_END, and any origin other than SET or CUR, counts from GlobalSize.
        const LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                              : origin == STREAM_SEEK_CUR ? LONGLONG(position_)
                                                          : LONGLONG(::GlobalSize(memory_));
        // Only a target before the start is refused; a target past the end is kept.
        if (base + move < 0)
            return E_INVALIDARG;
        position_ = SIZE_T(base + move);
        if (position)
            *position = position_;
        return S_OK;
    }

private:
    ~GlobalStream() {
        if (owns_)
            ::GlobalFree(memory_);
    }
    HGLOBAL memory_;
    bool owns_;
    SIZE_T position_ = 0;
};

// A decoded picture: premultiplied pixels in a DIB section, drawn with
// per-pixel alpha.
class Picture final : public IPicture {
public:
    explicit Picture(HBITMAP bitmap, int width, int height)
        : bitmap_(bitmap), width_(width), height_(height) {}
    TV_WEB_REFCOUNTED
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPicture)
            return E_NOINTERFACE;
        *out = static_cast<IPicture*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* width) override {
        if (!width)
            return E_POINTER;
        *width = to_himetric(width_);
        return S_OK;
    }
    STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* height) override {
        if (!height)
            return E_POINTER;
        *height = to_himetric(height_);
        return S_OK;
    }
    STDMETHODIMP Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                        OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                        OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
        // A zero source width or height is refused, but negative ones are allowed and flip the
        // direction.
        if (!dc || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0)
            return E_INVALIDARG;
        // HIMETRIC runs upwards from the bottom edge; pixels downwards from the top.
        const LONG hw = to_himetric(width_), hh = to_himetric(height_);
        // px and py undo to_himetric, and py also flips y so that HIMETRIC 0 is the bottom pixel
        // row.
        auto px = [&](LONG v) { return int(::MulDiv(v, width_, hw)); };
        auto py = [&](LONG v) { return int(::MulDiv(hh - v, height_, hh)); };
        // For a 100 by 50 picture, hw is 2646 and hh is 1323. The usual call xSrc=0, ySrc=1323,
        // cxSrc=2646, cySrc=-1323 gives left 0, right 100, top py(1323)=0 and bottom py(0)=50: the
        // whole picture, top down.
        const int left = px(std::min(xSrc, xSrc + cxSrc));
        const int right = px(std::max(xSrc, xSrc + cxSrc));
        const int top = py(std::max(ySrc, ySrc + cySrc));
        const int bottom = py(std::min(ySrc, ySrc + cySrc));
        HDC src = ::CreateCompatibleDC(dc);
        if (!src)
            return E_FAIL;
        HGDIOBJ old = ::SelectObject(src, bitmap_);
        // AC_SRC_ALPHA blends with per-pixel alpha over premultiplied colours, which
        // premultiplied_bitmap provides; a constant alpha of 255 leaves them unscaled.
        const BOOL ok = ::AlphaBlend(dc, x, y, cx, cy, src, left, top, right - left, bottom - top,
                                     BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        ::SelectObject(src, old);
        ::DeleteDC(src);
        return ok ? S_OK : E_FAIL;
    }

private:
    // The picture owns the bitmap and deletes it with itself.
    ~Picture() { ::DeleteObject(bitmap_); }
    HBITMAP bitmap_;
    int width_, height_;
};

// The decoded bytes as a premultiplied DIB section.
HBITMAP premultiplied_bitmap(const std::string& bytes, int* width, int* height) {
    HBITMAP bitmap = gfx::bitmap_from_image_bytes(bytes);
    DIBSECTION dib{};
    // Only a DIB section with reachable bits at 32 bits per pixel is accepted; otherwise any
    // bitmap is deleted and null is returned.
    if (!bitmap || ::GetObjectW(bitmap, sizeof dib, &dib) != int(sizeof dib) ||
        !dib.dsBm.bmBits || dib.dsBm.bmBitsPixel != 32) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return nullptr;
    }
    auto* p = static_cast<unsigned char*>(dib.dsBm.bmBits);
    // The absolute height covers top-down DIBs, which have a negative height. Rows of 32-bit
    // pixels need no padding, so all the pixels lie in one run.
    const std::size_t n = std::size_t(dib.dsBm.bmWidth) * std::size_t(std::abs(dib.dsBm.bmHeight));
    // Pixels are stored blue, green, red, alpha. A channel of 200 with alpha 128 becomes
    // 200*128/255 = 100.
    for (std::size_t i = 0; i < n; ++i, p += 4)
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>(p[c] * p[3] / 255);
    *width = dib.dsBm.bmWidth;
    *height = std::abs(dib.dsBm.bmHeight);
    return bitmap;
}

} // namespace
} // namespace tv::web

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream) {
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    // A null handle gives no stream; *stream stays null.
    if (!memory)
        return E_INVALIDARG;
    *stream = new tv::web::GlobalStream(memory, delete_on_release != FALSE);
    (*stream)->AddRef();
    return S_OK;
}

HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL, REFIID riid, void** picture) {
    if (!picture)
        return E_POINTER;
    *picture = nullptr;
    if (!stream || size <= 0)
        return E_INVALIDARG;
    std::string bytes(std::size_t(size), '\0');
    ULONG read = 0;
    // The stream is read once; a short read is accepted and the buffer is cut to what arrived.
    if (FAILED(stream->Read(bytes.data(), ULONG(size), &read)) || read == 0)
        return E_FAIL;
    bytes.resize(read);
    int width = 0, height = 0;
    HBITMAP bitmap = tv::web::premultiplied_bitmap(bytes, &width, &height);
    if (!bitmap)
        return E_FAIL;
    // The caller's reference comes from QueryInterface, which answers only IUnknown and IPicture
    // and otherwise returns E_NOINTERFACE with a null *picture.
    auto holder = tv::web::ComPtr<IPicture>(new tv::web::Picture(bitmap, width, height));
    return holder->QueryInterface(riid, picture);
}
