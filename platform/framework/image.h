// CImage: a picture held in a DIB section. Loading goes through the image
// decoder, which runs while any CImage exists (started by the first load,
// stopped when the last image object is destroyed). GetDC takes a memory DC
// from a small process-wide cache.
#pragma once

#include "base/cstring.h"
#include "base/hresult.h"
#include "framework/geometry.h"
#include "gfx/gdi.h"

class CImage {
public:
    enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage();

    // A positive height makes a bottom-up image (negative pitch).
    BOOL Create(int width, int height, int bpp, DWORD flags = 0);
    void Attach(HBITMAP bitmap, DIBOrientation orientation = DIBOR_DEFAULT);
    HBITMAP Detach();
    void Destroy();
    // Any format the decoder reads; 32 bits per pixel, with the alpha flag
    // when the format has alpha (pixels stay straight, not premultiplied).
    // E_FAIL when the file cannot be read or decoded.
    HRESULT Load(LPCTSTR path);
    // Writes a PNG (whatever the extension).
    HRESULT Save(LPCTSTR path) const;

    bool IsNull() const { return bitmap_ == nullptr; }
    bool IsDIBSection() const { return is_dib_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBPP() const { return bpp_; }
    int GetPitch() const { return pitch_; }
    void* GetBits() { return bits_; }
    const void* GetBits() const { return bits_; }
    void* GetPixelAddress(int x, int y);
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    operator HBITMAP() const { return bitmap_; }

    // The alpha-channel flag decides how Draw and AlphaBlend treat pixels.
    bool HasAlphaChannel() const { return has_alpha_; }
    void SetHasAlphaChannel(bool value) { has_alpha_ = value; }
    // Index into the colour table of the transparent colour; -1 for none.
    // Images here carry no colour table, so an index only matters for
    // TransparentBlt calls that pass their own colour.
    LONG SetTransparentColor(LONG index);
    LONG GetTransparentColor() const { return transparent_index_; }

    HDC GetDC() const;
    void ReleaseDC() const;

    BOOL Draw(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh) const;
    BOOL Draw(HDC dc, const RECT& dest, const RECT& src) const;
    BOOL Draw(HDC dc, int x, int y) const;
    BOOL Draw(HDC dc, POINT p) const { return Draw(dc, p.x, p.y); }
    BOOL Draw(HDC dc, int x, int y, int w, int h) const;
    BOOL Draw(HDC dc, const RECT& dest) const;

    BOOL AlphaBlend(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL AlphaBlend(HDC dc, int x, int y, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL AlphaBlend(HDC dc, POINT p, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const {
        return AlphaBlend(dc, p.x, p.y, alpha, op);
    }
    BOOL AlphaBlend(HDC dc, const RECT& dest, const RECT& src, BYTE alpha = 0xFF,
                    BYTE op = AC_SRC_OVER) const;

    BOOL TransparentBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        UINT transparent) const;
    BOOL TransparentBlt(HDC dc, const RECT& dest, const RECT& src, UINT transparent) const;
    BOOL TransparentBlt(HDC dc, int x, int y, int w, int h, UINT transparent) const;

    BOOL BitBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, DWORD rop = SRCCOPY) const;
    BOOL BitBlt(HDC dc, int x, int y, DWORD rop = SRCCOPY) const;
    BOOL BitBlt(HDC dc, POINT p, DWORD rop = SRCCOPY) const { return BitBlt(dc, p.x, p.y, rop); }

    BOOL StretchBlt(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dc, int x, int y, int w, int h, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dc, const RECT& dest, const RECT& src, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dc, const RECT& dest, DWORD rop = SRCCOPY) const;

    // Live image objects and decoder state, for tests and diagnostics.
    static int LiveImageCount();

private:
    void Update(DIBOrientation orientation);

    HBITMAP bitmap_ = nullptr;
    int width_ = 0, height_ = 0, bpp_ = 0, pitch_ = 0;
    void* bits_ = nullptr;
    bool is_dib_ = false;
    bool has_alpha_ = false;
    LONG transparent_index_ = -1;
    mutable HDC dc_ = nullptr;
    mutable HGDIOBJ old_bitmap_ = nullptr;
    mutable int dc_refs_ = 0;
};
