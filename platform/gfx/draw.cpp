// Fills, frames, lines, pixels and blits on DCs.
#include "gfx/gdi.h"
#include "gfx/objects.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cstdlib>

using namespace tv::gfx;

namespace tv::gfx {

// A brush handle or, for the values 1 to 31, system colour (value - 1):
// window classes name their background that way.
std::optional<COLORREF> brush_color(HBRUSH brush) {
    // The pointer value is tested before any lookup, so the values 1 to 31 never reach find_as; a
    // value of 6 gives GetSysColor(5). Hollow or unknown brushes yield no colour, which makes
    // FillRect, FillRgn and FrameRect fail without drawing.
    auto v = reinterpret_cast<UINT_PTR>(brush);
    if (v >= 1 && v <= 31)
        return GetSysColor(int(v - 1));
    auto b = find_as<BrushObject>(brush, Kind::brush);
    if (!b || b->hollow)
        return std::nullopt;
    return b->color;
}

// Fills a logical rectangle with a colour through the DC's clip.
void fill_logical(DcObject& dc, int l, int t, int r, int b, COLORREF color) {
    if (!dc.surface)
        return;
    // Corners are ordered first, so either pair of opposite corners fills the same area.
    RECT s{dc.sx(std::min(l, r)), dc.sy(std::min(t, b)), dc.sx(std::max(l, r)),
           dc.sy(std::max(t, b))};
    raster::fill(*dc.surface, s, dc.clip(), opaque_pixel(color));
}

} // namespace tv::gfx

namespace {

void fill_surface_rect(DcObject& dc, const RECT& logical, COLORREF color) {
    // Empty or inverted logical rectangles draw nothing, unlike fill_logical, which reorders them.
    if (!dc.surface || logical.left >= logical.right || logical.top >= logical.bottom)
        return;
    RECT s{dc.sx(logical.left), dc.sy(logical.top), dc.sx(logical.right), dc.sy(logical.bottom)};
    raster::fill(*dc.surface, s, dc.clip(), opaque_pixel(color));
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out as GDI does.
template <class Plot> void line_points(int x0, int y0, int x1, int y1, Plot plot) {
    // An error-term walk with dy kept negative; the loop stops on reaching the end point, so that
    // point is never plotted and a zero-length line plots nothing. From (0, 0) to (3, 1) it plots
    // (0, 0), (1, 0) and (2, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += step_x;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += step_y;
        }
    }
}

std::shared_ptr<DcObject> source_dc(HDC src) {
    auto dc = find_dc(src);
    // Returns null when the handle is unknown or the DC has no surface, which every blit below
    // treats as failure.
    return dc && dc->surface ? dc : nullptr;
}

RECT source_rect(DcObject& dc, int x, int y, int w, int h) {
    return dc.surface_rect(x, y, w, h);
}

} // namespace

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    auto dc = find_dc(handle);
    auto color = brush_color(brush);
    // Returns 0 for a bad DC, rectangle or brush, a hollow one included; 1 otherwise, even when
    // nothing lands inside the clip.
    if (!dc || !rect || !color)
        return 0;
    fill_surface_rect(*dc, *rect, *color);
    return 1;
}

BOOL FillRgn(HDC handle, HRGN rgn, HBRUSH brush) {
    auto dc = find_dc(handle);
    Region* r = region_from_handle(rgn);
    auto color = brush_color(brush);
    if (!dc || !r || !color || !dc->surface)
        return FALSE;
    // The copy keeps the caller's region unmoved.
    Region area = *r; // logical coordinates
    area.offset(dc->sx(0), dc->sy(0));
    area.intersect(dc->clip());
    // Each part is filled with the combined area as its clip, so no part spills beyond the region
    // cut to the DC's clip.
    for (const RECT& part : area.rects())
        raster::fill(*dc->surface, part, area, opaque_pixel(*color));
    return TRUE;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    auto dc = find_dc(handle);
    auto color = brush_color(brush);
    if (!dc || !rect || !color)
        return 0;
    const RECT& r = *rect;
    // An empty rectangle succeeds without drawing; otherwise the border is four one-pixel fills,
    // each inside the rectangle.
    if (r.left >= r.right || r.top >= r.bottom)
        return 1;
    fill_surface_rect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *color);
    fill_surface_rect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *color);
    fill_surface_rect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, *color);
    fill_surface_rect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, *color);
    return 1;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    // Corners are reordered; with a pen the brush fills one pixel in from each edge and the pen
    // draws a one-pixel outline, while a PS_NULL pen leaves the brush the whole rectangle.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    bool pen = dc->state.pen && dc->state.pen->style != PS_NULL;
    if (!dc->state.brush->hollow) {
        RECT inner = r;
        if (pen)
            inner = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        fill_surface_rect(*dc, inner, dc->state.brush->color);
    }
    if (pen) {
        COLORREF c = dc->state.pen->color;
        fill_surface_rect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, c);
        fill_surface_rect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
        fill_surface_rect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
        fill_surface_rect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
    }
    return TRUE;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    // A negative width or height extends left or up from x or y.
    RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
           std::max(y, y + height)};
    // Only three raster operations are handled; any other returns FALSE without drawing, and a
    // hollow brush makes PATCOPY succeed without drawing.
    switch (rop) {
    case PATCOPY:
        if (!dc->state.brush->hollow)
            fill_surface_rect(*dc, r, dc->state.brush->color);
        return TRUE;
    case BLACKNESS:
        fill_surface_rect(*dc, r, 0x000000);
        return TRUE;
    case WHITENESS:
        fill_surface_rect(*dc, r, 0xFFFFFF);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT old) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, LPPOINT out) {
    auto dc = find_dc(handle);
    if (!dc || !out)
        return FALSE;
    *out = dc->state.position;
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    POINT from = dc->state.position;
    // The current position moves to the end point even when nothing is drawn.
    dc->state.position = POINT{x, y};
    if (!dc->surface || !dc->state.pen || dc->state.pen->style == PS_NULL)
        return TRUE;
    std::uint32_t pixel = opaque_pixel(dc->state.pen->color);
    Surface& s = *dc->surface;
    const Region& clip = dc->clip();
    int x0 = dc->sx(from.x), y0 = dc->sy(from.y), x1 = dc->sx(x), y1 = dc->sy(y);
    // The end point is left out as in line_points: from x 2 to 5 the fill covers 2 to 4, and from
    // 5 to 2 it covers 3 to 5.
    if (y0 == y1 || x0 == x1) {
        // Straight lines are rectangles: one fill through the clip.
        RECT r = y0 == y1 ? RECT{std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1}
                          : RECT{x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1)};
        if (x0 == x1 && y0 == y1)
            return TRUE;
        raster::fill(s, r, clip, pixel);
        return TRUE;
    }
    // Each pixel is checked against the surface as well as the clip before it is written.
    auto plot = [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < s.width() && py < s.height() && clip.contains(px, py))
            s.row(py)[px] = pixel;
    };
    // The step count is taken in 64 bits so the difference of two extreme ints cannot overflow.
    long long steps = std::max(std::llabs(0LL + x1 - x0), std::llabs(0LL + y1 - y0));
    if (steps <= (1 << 16)) {
        line_points(x0, y0, x1, y1, plot);
        return TRUE;
    }
    // Absurdly long lines: only the steps that can land on the surface,
    // each pixel rounded from the exact line (no Bresenham walk of 2^30
    // steps for a few visible pixels).
    bool x_major = std::llabs(0LL + x1 - x0) >= std::llabs(0LL + y1 - y0);
    long long start = x_major ? x0 : y0, end = x_major ? x1 : y1;
    long long lo = 0, hi = x_major ? s.width() : s.height();
    long long dir = end > start ? 1 : -1;
    // first and last are the step numbers whose major coordinate falls inside 0 to the surface
    // size minus 1: a line from x -1000000 across a 640-wide surface gets first 1000000 and last
    // 1000639, capped at steps - 1. A line missing the surface leaves last below first.
    long long first = std::clamp(dir > 0 ? lo - start : start - (hi - 1), 0LL, steps);
    long long last = std::clamp(dir > 0 ? hi - 1 - start : start - lo, -1LL, steps - 1);
    for (long long k = first; k <= last; ++k) {
        long long major = start + dir * k;
        long long minor_from = x_major ? y0 : x0, minor_to = x_major ? y1 : x1;
        // The minor coordinate is rounded from the exact line by adding half a step before
        // dividing: a rise of 1 over 2 steps at k 1 gives (2 + 2) / 4 = 1. Since k stops at steps
        // - 1, the end point stays left out as on the short path.
        long long minor = minor_from + ((minor_to - minor_from) * k * 2 + steps) / (2 * steps);
        if (x_major)
            plot(int(major), int(minor));
        else
            plot(int(minor), int(major));
    }
    return TRUE;
}

// Points outside the effective clip return CLR_INVALID, as do DCs without a surface.
COLORREF GetPixel(HDC handle, int x, int y) {
    auto dc = find_dc(handle);
    if (!dc || !dc->surface)
        return CLR_INVALID;
    int px = dc->sx(x), py = dc->sy(y);
    if (!dc->clip().contains(px, py))
        return CLR_INVALID;
    return pixel_to_colorref(dc->surface->pixel(px, py));
}

// The value returned is the requested colour with its high byte dropped, not a read-back of the
// pixel written.
COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
    auto dc = find_dc(handle);
    if (!dc || !dc->surface)
        return CLR_INVALID;
    int px = dc->sx(x), py = dc->sy(y);
    if (!dc->clip().contains(px, py))
        return CLR_INVALID;
    dc->surface->row(py)[px] = opaque_pixel(color);
    return color & 0xFFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID;
}

// Only the two rectangle modes are supported. Each mesh entry names two vertices; an index past
// count fails the call, after any earlier entries have already been drawn.
BOOL GradientFill(HDC handle, TRIVERTEX* v, ULONG count, void* mesh, ULONG mesh_count, ULONG mode) {
    auto dc = find_dc(handle);
    if (!dc || !v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < mesh_count; ++m) {
        if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count)
            return FALSE;
        const TRIVERTEX& a = v[rects[m].UpperLeft];
        const TRIVERTEX& b = v[rects[m].LowerRight];
        long long l = std::min(a.x, b.x), r = std::max(a.x, b.x);
        long long t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
        bool vertical = mode == GRADIENT_FILL_RECT_V;
        // n is the number of rows or columns across the gradient; a zero-size rectangle gives n 0,
        // first and last meet and the loop does not run, so no division by zero occurs.
        long long n = vertical ? btm - t : r - l;
        // Only the rows (or columns) inside the clip are worked out.
        RECT box = dc->logical_clip_bounds();
        long long first = std::max(0LL, vertical ? box.top - t : box.left - l);
        long long last = std::min(n, vertical ? box.bottom - t : box.right - l);
        auto coord = [](long long v) { return DcObject::clamp_coord(v); };
        for (long long i = first; i < last; ++i) {
            auto lerp = [&](COLOR16 c0, COLOR16 c1) {
                // Interpolates each 16-bit channel and keeps its high byte: from 0 to 0xFF00 with
                // n 4, step i 2 gives 0x7F80, which becomes 0x7F. The last step is n - 1, so the
                // end colour itself is never drawn.
                return BYTE((c0 + (long long)(c1 - c0) * i / n) >> 8);
            };
            COLORREF c = RGB(lerp(a.Red, b.Red), lerp(a.Green, b.Green), lerp(a.Blue, b.Blue));
            if (vertical)
                fill_surface_rect(*dc, RECT{coord(l), coord(t + i), coord(r), coord(t + i + 1)}, c);
            else
                fill_surface_rect(*dc, RECT{coord(l + i), coord(t), coord(l + i + 1), coord(btm)},
                                  c);
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    auto d = find_dc(dst);
    if (!d || !d->surface)
        return FALSE;
    // Any raster operation other than SRCCOPY ignores the source and goes to PatBlt, so only
    // PATCOPY, BLACKNESS and WHITENESS succeed there.
    if (rop != SRCCOPY)
        return PatBlt(dst, x, y, width, height, rop);
    auto s = source_dc(src);
    if (!s || width < 0 || height < 0)
        return FALSE;
    RECT target = d->surface_rect(x, y, width, height);
    raster::copy(*d->surface, target, d->clip(), *s->surface, s->sx(sx), s->sy(sy));
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                int sh, DWORD rop) {
    auto d = find_dc(dst);
    auto s = source_dc(src);
    if (!d || !d->surface || !s || rop != SRCCOPY)
        return FALSE;
    // HALFTONE selects box filtering; every other stretch mode samples the nearest pixel.
    auto filter = d->state.stretch_mode == HALFTONE ? raster::Filter::box : raster::Filter::nearest;
    // A negative size runs from its origin pixel backwards (x + w + 1 .. x);
    // when source and destination signs differ the picture is mirrored.
    bool flip_x = (width < 0) != (sw < 0), flip_y = (height < 0) != (sh < 0);
    // Turns a signed size into a start and a positive size: origin 10 with size -4 gives start 7
    // and size 4, covering 7 to 10.
    auto span = [](int origin, int size) {
        return size < 0 ? std::pair<int, int>{origin + size + 1, -size} : std::pair{origin, size};
    };
    auto [dx, dw] = span(x, width);
    auto [dy, dh] = span(y, height);
    auto [ux, uw] = span(sx, sw);
    auto [uy, uh] = span(sy, sh);
    RECT target = d->surface_rect(dx, dy, dw, dh);
    RECT source = source_rect(*s, ux, uy, uw, uh);
    // Matching signs on both axes need no mirrored copy.
    if (!flip_x && !flip_y) {
        raster::stretch(*d->surface, target, d->clip(), *s->surface, source, filter);
        return TRUE;
    }
    // Mirrored: copy the source area turned round, then stretch that. The
    // area must lie inside the source bitmap.
    if (source.left < 0 || source.top < 0 || source.right > s->surface->width() ||
        source.bottom > s->surface->height())
        return FALSE;
    // turned holds the source area mirrored on the flipped axes, then stands in as a whole source
    // for the stretch.
    Surface turned(uw, uh);
    const Surface& from = *s->surface;
    for (int j = 0; j < uh; ++j)
        for (int i = 0; i < uw; ++i) {
            // With uw 4 and flip_x set, column 0 reads source.left + 3 and column 3 reads
            // source.left.
            int fx = source.left + (flip_x ? uw - 1 - i : i);
            int fy = source.top + (flip_y ? uh - 1 - j : j);
            if (fx >= 0 && fy >= 0 && fx < from.width() && fy < from.height())
                turned.row(j)[i] = from.pixel(fx, fy);
        }
    raster::stretch(*d->surface, target, d->clip(), turned, RECT{0, 0, uw, uh}, filter);
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                int sh, BLENDFUNCTION blend) {
    auto d = find_dc(dst);
    auto s = source_dc(src);
    if (!d || !d->surface || !s || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 ||
        sw < 0 || sh < 0)
        return FALSE;
    // Negative sizes and any blend operation other than AC_SRC_OVER have already failed above.
    RECT srect = source_rect(*s, sx, sy, sw, sh);
    // Windows refuses a source rectangle outside the source bitmap.
    if (srect.left < 0 || srect.top < 0 || srect.right > s->surface->width() ||
        srect.bottom > s->surface->height())
        return FALSE;
    RECT target = d->surface_rect(x, y, width, height);
    // The constant alpha applies to the whole blit; the AC_SRC_ALPHA flag tells raster::blend
    // whether to take the source pixels' own alpha into account.
    raster::blend(*d->surface, target, d->clip(), *s->surface, srect, blend.SourceConstantAlpha,
                  (blend.AlphaFormat & AC_SRC_ALPHA) != 0);
    return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                    int sh, UINT transparent) {
    auto d = find_dc(dst);
    auto s = source_dc(src);
    if (!d || !d->surface || !s || width < 0 || height < 0 || sw < 0 || sh < 0)
        return FALSE;
    RECT target = d->surface_rect(x, y, width, height);
    // Only the low 24 bits of opaque_pixel's result form the key, so the top byte of the packed
    // pixel plays no part in it.
    std::uint32_t key = opaque_pixel(transparent) & 0xFFFFFF;
    raster::keyed(*d->surface, target, d->clip(), *s->surface, source_rect(*s, sx, sy, sw, sh),
                  key);
    return TRUE;
}
