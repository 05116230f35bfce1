/*
 * Paints the frame shared by the launcher and the rating window. The title and bottom bands are
 * filled with the theme colour and then overlaid, at alpha 80, with bitmaps cut into three slices.
 * Each side edge is a one-pixel theme strip blended with its bitmap. Buttons are stretched into
 * their rectangles with a transparent colour key. Each bitmap is measured first and skipped when
 * it is missing or empty.
 */
#include "frame_paint.h"

namespace {

constexpr BYTE kFrameAlpha = 80;
constexpr COLORREF kTransparent = 0xFF00FF;

// Source and destination in a memory DC holding the bitmap.
struct BitmapDC {
    // Puts the DC's previous bitmap back when leaving scope, so the frame bitmap is not left
    // selected when the DC is deleted.
    CDC dc;
    CBitmap* old = nullptr;
    BitmapDC(CDC* target, CBitmap& bitmap) {
        dc.CreateCompatibleDC(target);
        old = dc.SelectObject(&bitmap);
    }
    ~BitmapDC() {
        if (old)
            dc.SelectObject(old);
    }
};

SIZE size_of(CBitmap& bitmap) {
    BITMAP bm{};
    if (!bitmap.m_hObject || !bitmap.GetBitmap(&bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

void blend(CDC* dc, const CRect& to, HDC src, int sx, int sy, int sw, int sh) {
    // Empty targets draw nothing.
    if (to.Width() <= 0 || to.Height() <= 0)
        return;
    ::AlphaBlend(dc->m_hDC, to.left, to.top, to.Width(), to.Height(), src, sx, sy, sw, sh,
                 BLENDFUNCTION{AC_SRC_OVER, 0, kFrameAlpha, 0});
}

// A bitmap of three equal slices: the ends at their size, the middle
// stretched between them, over the rows of `band`.
void blend_slices(CDC* dc, CBitmap& bitmap, const CRect& band) {
    const SIZE s = size_of(bitmap);
    if (s.cx < 3 || s.cy <= 0)
        return;
    // A 90-wide bitmap gives 30-pixel slices: 0..30 for the left end, 60..90 for the right end,
    // and 30..60 stretched across the middle. Columns past 3*slice go unused.
    const int slice = s.cx / 3;
    BitmapDC src(dc, bitmap);
    blend(dc, CRect(band.left, band.top, band.left + slice, band.bottom), src.dc.m_hDC, 0, 0, slice,
          s.cy);
    blend(dc, CRect(band.right - slice, band.top, band.right, band.bottom), src.dc.m_hDC, 2 * slice,
          0, slice, s.cy);
    blend(dc, CRect(band.left + slice, band.top, band.right - slice, band.bottom), src.dc.m_hDC,
          slice, 0, slice, s.cy);
}

void blend_edge(CDC* dc, CBitmap& bitmap, const CRect& edge, COLORREF theme) {
    dc->FillSolidRect(&edge, theme);
    const SIZE s = size_of(bitmap);
    if (s.cx <= 0 || s.cy <= 0)
        return;
    BitmapDC src(dc, bitmap);
    blend(dc, edge, src.dc.m_hDC, 0, 0, s.cx, s.cy);
}

} // namespace

int BitmapHeight(CBitmap& bitmap) {
    return int(size_of(bitmap).cy);
}

void PaintLauncherFrame(CDC* dc, int W, int H, int T, COLORREF theme, const FrameBitmaps& b) {
    dc->FillSolidRect(0, 0, W, T, theme);
    dc->FillSolidRect(0, H - 3, W, 3, theme);
    blend_slices(dc, *b.title, CRect(0, 0, W, T));
    blend_slices(dc, *b.bottom, CRect(0, H - 4, W, H));
    blend_edge(dc, *b.left, CRect(0, T, 1, H - 3), theme);
    blend_edge(dc, *b.right, CRect(W - 1, T, W, H - 3), theme);
}

void DrawButtonBitmap(CDC* dc, CBitmap& bitmap, const CRect& at) {
    const SIZE s = size_of(bitmap);
    if (s.cx <= 0 || s.cy <= 0)
        return;
    BitmapDC src(dc, bitmap);
    ::TransparentBlt(dc->m_hDC, at.left, at.top, at.Width(), at.Height(), src.dc.m_hDC, 0, 0, s.cx,
                     s.cy, kTransparent);
}
