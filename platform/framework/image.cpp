/*
 * Gives CImage a 32-bit DIB section whose rows are reached through bits_ and a signed pitch_,
 * loaded by the image decoder and saved as PNG. Every live CImage counts as a decoder user; Load
 * starts the decoder and the destructor of the last image stops it. Each blit borrows a memory DC
 * from a shared cache through GetDC and ReleaseDC, which select and deselect the bitmap.
 */
#include "framework/image.h"

#include "base/path.h"
#include "gfx/image_loader.h"
#include "gfx/surface.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The live-image count behind the decoder's lifetime.
struct DecoderUsers {
    std::mutex lock;
    int count = 0;
};
DecoderUsers& users() {
    // Allocated once and never deleted, so images destroyed during exit still find the lock and
    // count.
    static auto* u = new DecoderUsers;
    return *u;
}

// Four memory DCs shared by every image's GetDC; taking and returning a DC is
// one atomic exchange, so no lock is needed.
class DcCache {
public:
    // Each slot is emptied by an atomic exchange, so two threads never get the same DC; with all
    // four empty a new memory DC is made.
    HDC take() {
        for (auto& slot : slots_)
            if (HDC dc = slot.exchange(nullptr))
                return dc;
        return ::CreateCompatibleDC(nullptr);
    }
    void give(HDC dc) {
        // A DC goes into the first empty slot; with all four full it is deleted, so at most four
        // idle DCs stay alive.
        for (auto& slot : slots_) {
            HDC empty = nullptr;
            if (slot.compare_exchange_strong(empty, dc))
                return;
        }
        ::DeleteDC(dc);
    }

private:
    std::atomic<HDC> slots_[4] = {};
};
DcCache& dc_cache() {
    static auto* c = new DcCache;
    return *c;
}

} // namespace

CImage::CImage() {
    std::lock_guard<std::mutex> guard(users().lock);
    ++users().count;
}

CImage::~CImage() {
    Destroy();
    std::lock_guard<std::mutex> guard(users().lock);
    // Only the last image to die stops the decoder; a later Load starts it again.
    if (--users().count == 0 && tv::gfx::image_decoder_running())
        tv::gfx::image_decoder_stop();
}

int CImage::LiveImageCount() {
    std::lock_guard<std::mutex> guard(users().lock);
    return users().count;
}

BOOL CImage::Create(int width, int height, int bpp, DWORD flags) {
    Destroy();
    // Only 32 bits per pixel, positive width and nonzero height; a negative height asks for a
    // top-down image, as in BITMAPINFOHEADER.
    if (width <= 0 || height == 0 || bpp != 32)
        return FALSE;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bpp);
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return FALSE;
    // Attach calls Destroy, which clears has_alpha_, so the flag is set only afterwards.
    Attach(bmp, height < 0 ? DIBOR_TOPDOWN : DIBOR_BOTTOMUP);
    has_alpha_ = (flags & createAlphaChannel) != 0;
    return TRUE;
}

void CImage::Attach(HBITMAP bitmap, DIBOrientation orientation) {
    Destroy();
    bitmap_ = bitmap;
    Update(orientation);
}

void CImage::Update(DIBOrientation orientation) {
    DIBSECTION ds{};
    int got = ::GetObjectW(bitmap_, sizeof ds, &ds);
    // Only a DIB section fills a whole DIBSECTION; any other bitmap falls through to the BITMAP
    // query below.
    if (got == int(sizeof(DIBSECTION))) {
        is_dib_ = true;
        width_ = ds.dsBm.bmWidth;
        height_ = ds.dsBm.bmHeight;
        bpp_ = ds.dsBm.bmBitsPixel;
        int pitch = ds.dsBm.bmWidthBytes;
        bool bottom_up =
            orientation == DIBOR_DEFAULT ? ds.dsBmih.biHeight > 0 : orientation == DIBOR_BOTTOMUP;
        // Bits point at the top row; a bottom-up image walks memory backwards.
        auto* first = static_cast<std::uint8_t*>(ds.dsBm.bmBits);
        if (bottom_up) {
            // Example: 3 rows at 40 bytes give bits_ = first + 80 and pitch_ = -40, so row 2 is at
            // first + 0 and row y is always bits_ + y * pitch_.
            bits_ = first + std::ptrdiff_t(height_ - 1) * pitch;
            pitch_ = -pitch;
        } else {
            bits_ = first;
            pitch_ = pitch;
        }
        return;
    }
    BITMAP bm{};
    // Here bits_ stays null, so the pixel calls and Save refuse the image; if both queries fail
    // the fields keep their earlier values.
    if (::GetObjectW(bitmap_, sizeof bm, &bm)) {
        is_dib_ = false;
        width_ = bm.bmWidth;
        height_ = bm.bmHeight;
        bpp_ = bm.bmBitsPixel;
        pitch_ = bm.bmWidthBytes;
        bits_ = nullptr;
    }
}

HBITMAP CImage::Detach() {
    HBITMAP bmp = bitmap_;
    bitmap_ = nullptr;
    width_ = height_ = bpp_ = pitch_ = 0;
    bits_ = nullptr;
    is_dib_ = has_alpha_ = false;
    transparent_index_ = -1;
    return bmp;
}

void CImage::Destroy() {
    // Every outstanding GetDC is undone first, so the bitmap is no longer selected into a cached
    // DC when it is deleted.
    while (dc_refs_ > 0)
        ReleaseDC();
    if (HBITMAP bmp = Detach())
        ::DeleteObject(bmp);
}

HRESULT CImage::Load(LPCTSTR path) {
    // The old image goes before any check, so a failed Load leaves the object empty.
    Destroy();
    if (!path)
        return E_FAIL;
    tv::gfx::image_decoder_start();
    tv::gfx::LoadedImage image = tv::gfx::load_image_file(tv::native_path(std::wstring_view(path)));
    if (!image)
        return E_FAIL;
    const tv::gfx::Surface& s = *image.surface;
    if (!Create(s.width(), s.height(), 32, image.has_alpha ? createAlphaChannel : 0))
        return E_FAIL;
    // Create made a bottom-up DIB, so pitch_ is negative and surface row y, copied to bits_ + y *
    // pitch_, keeps the decoded top row on top; each row is width * 4 bytes.
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(static_cast<std::uint8_t*>(bits_) + std::ptrdiff_t(y) * pitch_, s.row(y),
                    std::size_t(s.width()) * 4);
    return S_OK;
}

HRESULT CImage::Save(LPCTSTR path) const {
    if (IsNull() || !bits_ || !path)
        return E_FAIL;
    tv::gfx::Surface view(width_, height_, pitch_, static_cast<std::uint8_t*>(bits_), has_alpha_);
    return tv::gfx::save_png(view, tv::native_path(std::wstring_view(path)), false) ? S_OK : E_FAIL;
}

void* CImage::GetPixelAddress(int x, int y) {
    if (!bits_)
        return nullptr;
    // x and y are not checked here, so callers must keep them inside the image; bytes per pixel
    // are bpp_ / 8, 4 for 32 bits.
    return static_cast<std::uint8_t*>(bits_) + std::ptrdiff_t(y) * pitch_ + x * (bpp_ / 8);
}

COLORREF CImage::GetPixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    const auto* p = static_cast<const std::uint8_t*>(bits_) + std::ptrdiff_t(y) * pitch_ + x * 4;
    // Bytes are stored blue, green, red, alpha, so bytes 2, 1 and 0 make the COLORREF.
    return RGB(p[2], p[1], p[0]);
}

void CImage::SetPixel(int x, int y, COLORREF color) {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    auto* p = static_cast<std::uint8_t*>(GetPixelAddress(x, y));
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    p[3] = 0xFF;
}

// Only stores the index and returns the previous one; Draw does not read it.
LONG CImage::SetTransparentColor(LONG index) {
    LONG old = transparent_index_;
    transparent_index_ = index;
    return old;
}

HDC CImage::GetDC() const {
    if (IsNull())
        return nullptr;
    // Reference counted: only the first call takes a DC and selects the bitmap, later calls return
    // the same DC, and each call needs one ReleaseDC.
    if (++dc_refs_ == 1) {
        dc_ = dc_cache().take();
        old_bitmap_ = ::SelectObject(dc_, bitmap_);
    }
    return dc_;
}

void CImage::ReleaseDC() const {
    if (dc_refs_ <= 0)
        return;
    // The old bitmap goes back before the DC returns to the cache, so no cached DC keeps this
    // bitmap selected; a surplus release is ignored.
    if (--dc_refs_ == 0) {
        ::SelectObject(dc_, old_bitmap_);
        dc_cache().give(dc_);
        dc_ = nullptr;
        old_bitmap_ = nullptr;
    }
}

namespace {
// Runs one draw with the image selected into a cached DC.
template <class F> BOOL with_dc(const CImage& image, F f) {
    HDC src = image.GetDC();
    if (!src)
        return FALSE;
    // The DC is released whether or not the draw succeeds, and the draw's result is passed back.
    BOOL ok = f(src);
    image.ReleaseDC();
    return ok;
}
} // namespace

BOOL CImage::Draw(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh) const {
    // Images with alpha blend at full constant opacity, so each pixel's alpha decides coverage;
    // others are stretched or copied.
    if (has_alpha_)
        return AlphaBlend(dc, x, y, w, h, sx, sy, sw, sh, 0xFF, AC_SRC_OVER);
    // Without a colour table a transparent index names no colour, so the
    // image is copied as it is.
    return StretchBlt(dc, x, y, w, h, sx, sy, sw, sh, SRCCOPY);
}

BOOL CImage::Draw(HDC dc, const RECT& d, const RECT& s) const {
    return Draw(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
                s.right - s.left, s.bottom - s.top);
}
BOOL CImage::Draw(HDC dc, int x, int y) const {
    return Draw(dc, x, y, width_, height_, 0, 0, width_, height_);
}
BOOL CImage::Draw(HDC dc, int x, int y, int w, int h) const {
    return Draw(dc, x, y, w, h, 0, 0, width_, height_);
}
BOOL CImage::Draw(HDC dc, const RECT& d) const {
    return Draw(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, width_, height_);
}

BOOL CImage::AlphaBlend(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        BYTE alpha, BYTE op) const {
    // Fields in order are operation, flags (0), constant alpha and alpha format; AC_SRC_ALPHA
    // makes GDI apply each pixel's alpha as well as the constant.
    BLENDFUNCTION bf{op, 0, alpha, BYTE(has_alpha_ ? AC_SRC_ALPHA : 0)};
    return with_dc(*this,
                   [&](HDC src) { return ::AlphaBlend(dc, x, y, w, h, src, sx, sy, sw, sh, bf); });
}
BOOL CImage::AlphaBlend(HDC dc, int x, int y, BYTE alpha, BYTE op) const {
    return AlphaBlend(dc, x, y, width_, height_, 0, 0, width_, height_, alpha, op);
}
BOOL CImage::AlphaBlend(HDC dc, const RECT& d, const RECT& s, BYTE alpha, BYTE op) const {
    return AlphaBlend(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
                      s.right - s.left, s.bottom - s.top, alpha, op);
}

BOOL CImage::TransparentBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            UINT transparent) const {
    return with_dc(*this, [&](HDC src) {
        return ::TransparentBlt(dc, x, y, w, h, src, sx, sy, sw, sh, transparent);
    });
}
BOOL CImage::TransparentBlt(HDC dc, const RECT& d, const RECT& s, UINT transparent) const {
    return TransparentBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
                          s.right - s.left, s.bottom - s.top, transparent);
}
BOOL CImage::TransparentBlt(HDC dc, int x, int y, int w, int h, UINT transparent) const {
    return TransparentBlt(dc, x, y, w, h, 0, 0, width_, height_, transparent);
}

BOOL CImage::BitBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, DWORD rop) const {
    return with_dc(*this, [&](HDC src) { return ::BitBlt(dc, x, y, w, h, src, sx, sy, rop); });
}
BOOL CImage::BitBlt(HDC dc, int x, int y, DWORD rop) const {
    return BitBlt(dc, x, y, width_, height_, 0, 0, rop);
}

BOOL CImage::StretchBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        DWORD rop) const {
    return with_dc(*this,
                   [&](HDC src) { return ::StretchBlt(dc, x, y, w, h, src, sx, sy, sw, sh, rop); });
}
BOOL CImage::StretchBlt(HDC dc, int x, int y, int w, int h, DWORD rop) const {
    return StretchBlt(dc, x, y, w, h, 0, 0, width_, height_, rop);
}
BOOL CImage::StretchBlt(HDC dc, const RECT& d, const RECT& s, DWORD rop) const {
    return StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top,
                      s.right - s.left, s.bottom - s.top, rop);
}
BOOL CImage::StretchBlt(HDC dc, const RECT& d, DWORD rop) const {
    return StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, width_, height_,
                      rop);
}
