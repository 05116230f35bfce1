/*
 * Keeps the drawing state of GDI-style device contexts and answers the Win32 calls that create,
 * delete, query and change them. Each DC is a registered DcObject with a surface, an origin on
 * that surface, an optional base region, a current DcState and a stack of saved states; SaveDC and
 * RestoreDC copy whole DcState values on and off that stack. The effective clip is built lazily by
 * DcObject::clip() from the surface size, the base region and the user clip in state.clip, so each
 * call here that changes the user clip or the surface of an existing DC calls clip_changed()
 * before the clip is read again. Bitmap selection keeps a selected_in mark on each non-stock
 * bitmap so it sits in one memory DC at a time.
 */
#include "gfx/gdi.h"
#include "gfx/objects.h"
#include "gfx/surface_dc.h"

namespace tv::gfx {

// Returns the cached region while it is still valid for the current surface size; otherwise
// rebuilds it as the surface bounds, then the base region, then the user clip shifted by origin. A
// missing surface counts as 0 by 0, which yields an empty clip.
const Region& DcObject::clip() {
    int w = surface ? surface->width() : 0;
    int h = surface ? surface->height() : 0;
    // A window's surface may have been resized since: the cache must not
    // reach past its pixels.
    if (clip_valid_ && w == clip_width_ && h == clip_height_)
        return clip_cache_;
    clip_width_ = w;
    clip_height_ = h;
    // The region is in surface pixels; starting from the full surface keeps every result inside
    // it.
    clip_cache_ = Region(RECT{0, 0, w, h});
    if (base)
        clip_cache_.intersect(*base);
    if (state.clip) {
        // The user clip is kept relative to origin, so a copy is shifted onto the surface: with
        // origin (10, 20) a user rectangle (0, 0, 5, 5) becomes (10, 20, 15, 25). The stored clip
        // itself stays unshifted.
        Region user = *state.clip;
        user.offset(origin.x, origin.y);
        clip_cache_.intersect(user);
    }
    clip_valid_ = true;
    return clip_cache_;
}

namespace {

// Every new DC starts with the stock white brush, black pen and stock font; the other DcState
// fields keep whatever defaults DcState gives them.
std::shared_ptr<DcObject> new_dc() {
    auto dc = std::make_shared<DcObject>();
    dc->state.brush = stock_brush(WHITE_BRUSH);
    dc->state.pen = stock_pen(BLACK_PEN);
    dc->state.font = stock_font();
    return dc;
}

// Maps a region to the GDI result codes: no rectangles is NULLREGION, exactly one is SIMPLEREGION,
// more than one is COMPLEXREGION.
int region_kind(const Region& r) {
    if (r.empty())
        return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip region in device coordinates as the user sees it: the user clip,
// or the whole device when there is none.
Region device_clip(DcObject& dc) {
    Region r = dc.clip();
    // Undoes the origin shift that clip() gives the user clip, so the result is in the same
    // coordinates as state.clip and can be combined with it.
    r.offset(-dc.origin.x, -dc.origin.y);
    return r;
}

} // namespace

// Wraps a window surface in a DC; the window flag makes DeleteDC refuse it, and clip becomes the
// base region that every later effective clip is intersected with.
HDC create_surface_dc(SurfacePtr surface, POINT origin, const Region& clip) {
    auto dc = new_dc();
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->base = clip;
    dc->window = true;
    return static_cast<HDC>(register_object(dc));
}

// Unknown or already removed handles are ignored.
void destroy_surface_dc(HDC handle) {
    if (find_dc(handle))
        unregister_object(handle);
}

} // namespace tv::gfx

using namespace tv::gfx;

// The argument is not used. A memory DC starts on the stock bitmap and draws onto that bitmap's
// surface until another bitmap is selected.
HDC CreateCompatibleDC(HDC) {
    auto dc = new_dc();
    dc->memory = true;
    dc->state.bitmap = stock_bitmap();
    dc->surface = dc->state.bitmap->surface;
    return static_cast<HDC>(register_object(dc));
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
    // Only the display: a DC that measures and is compatible, with nothing to draw on.
    if (!driver || std::wstring_view(driver) != L"DISPLAY")
        return nullptr;
    // A 0 by 0 surface gives an empty clip and 0 for HORZRES and VERTRES.
    auto dc = new_dc();
    dc->info_only = true;
    dc->surface = std::make_shared<Surface>(0, 0);
    return static_cast<HDC>(register_object(dc));
}

BOOL DeleteDC(HDC handle) {
    auto dc = find_dc(handle);
    // A window's DC goes back through the window layer, never through DeleteDC.
    if (!dc || dc->window)
        return FALSE;
    // Clears the ownership mark only where it names this DC, so the bitmap can be selected into
    // another memory DC afterwards; saved states are scanned too because they may hold bitmaps
    // whose mark still names this DC.
    auto release = [&](DcState& st) {
        if (st.bitmap && st.bitmap->selected_in == handle)
            st.bitmap->selected_in = nullptr;
    };
    release(dc->state);
    for (auto& st : dc->saved)
        release(st);
    return unregister_object(handle) ? TRUE : FALSE;
}

// Reports a fixed 32-bit, single-plane raster display at 96 dots per inch; only the resolution
// depends on the DC's surface, and unknown indexes return 0.
int GetDeviceCaps(HDC handle, int index) {
    auto dc = find_dc(handle);
    if (!dc)
        return 0;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return dc->surface ? dc->surface->width() : 0;
    case VERTRES:
        return dc->surface ? dc->surface->height() : 0;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// Returns the previously selected object of the same kind, or null when the DC, the object or the
// selection is refused; the DC keeps a shared reference to whatever it selects.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    auto dc = find_dc(handle);
    auto obj = find_object(object);
    if (!dc || !obj)
        return nullptr;
    DcState& st = dc->state;
    switch (obj->kind) {
    case Kind::brush: {
        HGDIOBJ old = st.brush.get();
        st.brush = std::static_pointer_cast<BrushObject>(obj);
        return old;
    }
    case Kind::pen: {
        HGDIOBJ old = st.pen.get();
        st.pen = std::static_pointer_cast<PenObject>(obj);
        return old;
    }
    case Kind::font: {
        HGDIOBJ old = st.font.get();
        st.font = std::static_pointer_cast<FontObject>(obj);
        return old;
    }
    case Kind::bitmap: {
        auto bitmap = std::static_pointer_cast<BitmapObject>(obj);
        // Only memory DCs accept bitmaps. A bitmap marked for another DC is refused only while
        // that DC still exists, so a mark left by a vanished DC does not block it; stock bitmaps
        // carry no mark and may sit in many DCs.
        if (!dc->memory)
            return nullptr;
        // A bitmap lives in one DC at a time, as on Windows.
        if (!bitmap->stock && bitmap->selected_in && bitmap->selected_in != handle &&
            find_dc(bitmap->selected_in))
            return nullptr;
        HGDIOBJ old = st.bitmap.get();
        // The old mark is cleared before the new one is set, so reselecting the bitmap already in
        // this DC leaves it marked.
        if (st.bitmap && st.bitmap->selected_in == handle)
            st.bitmap->selected_in = nullptr;
        st.bitmap = bitmap;
        if (!bitmap->stock)
            bitmap->selected_in = handle;
        // Drawing now goes to the new bitmap's surface, whose size can differ, so the cached clip
        // is invalidated.
        dc->surface = bitmap->surface;
        dc->clip_changed();
        return old;
    }
    // A region is not held as a selected object: it becomes the clip, and the region kind from
    // SelectClipRgn comes back in place of a handle.
    case Kind::region:
        return reinterpret_cast<HGDIOBJ>(
            static_cast<INT_PTR>(SelectClipRgn(handle, static_cast<HRGN>(object))));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    auto dc = find_dc(handle);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BRUSH:
        return dc->state.brush.get();
    case OBJ_PEN:
        return dc->state.pen.get();
    case OBJ_FONT:
        return dc->state.font.get();
    case OBJ_BITMAP:
        return dc->state.bitmap.get();
    default:
        return nullptr;
    }
}

// Pushes a copy of the whole state and returns the new depth, counting from 1.
int SaveDC(HDC handle) {
    auto dc = find_dc(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    int count = int(dc->saved.size());
    // A negative value counts back from the newest save: with 3 saves, -1 gives level 3 and -3
    // gives level 1; 0 and anything out of range fail.
    int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count)
        return FALSE;
    auto old_bitmap = dc->state.bitmap;
    dc->state = dc->saved[level - 1];
    // That level is consumed together with every save above it.
    dc->saved.resize(level - 1);
    // The restored state may hold another bitmap, so the marks and the surface follow the same
    // rules as in SelectObject.
    if (dc->memory && dc->state.bitmap != old_bitmap) {
        if (old_bitmap && old_bitmap->selected_in == handle)
            old_bitmap->selected_in = nullptr;
        if (!dc->state.bitmap->stock)
            dc->state.bitmap->selected_in = handle;
        dc->surface = dc->state.bitmap->surface;
    }
    // The restored state carries its own user clip, so the cache must be rebuilt.
    dc->clip_changed();
    return TRUE;
}

namespace {
// Runs f on the DC behind handle and reports FALSE only for an unknown handle.
template <class F> BOOL with_dc(HDC handle, F f) {
    auto dc = find_dc(handle);
    if (!dc)
        return FALSE;
    f(*dc);
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC handle, int x, int y, LPPOINT old) {
    return with_dc(handle, [&](DcObject& dc) {
        if (old)
            *old = dc.state.window_org;
        dc.state.window_org = POINT{x, y};
    });
}

BOOL GetWindowOrgEx(HDC handle, LPPOINT out) {
    return with_dc(handle, [&](DcObject& dc) {
        if (out)
            *out = dc.state.window_org;
    });
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT old) {
    return with_dc(handle, [&](DcObject& dc) {
        if (old)
            *old = dc.state.viewport_org;
        dc.state.viewport_org = POINT{x, y};
    });
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT out) {
    return with_dc(handle, [&](DcObject& dc) {
        if (out)
            *out = dc.state.viewport_org;
    });
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT old) {
    return with_dc(handle, [&](DcObject& dc) {
        if (old)
            *old = dc.state.viewport_org;
        dc.state.viewport_org.x += dx;
        dc.state.viewport_org.y += dy;
    });
}

// Nothing is stored: MM_TEXT is echoed back and any other mode returns 0.
int SetMapMode(HDC handle, int mode) {
    // Every DC here maps one logical unit to one pixel.
    return find_dc(handle) && mode == MM_TEXT ? MM_TEXT : 0;
}

int GetMapMode(HDC handle) {
    return find_dc(handle) ? MM_TEXT : 0;
}

BOOL LPtoDP(HDC handle, LPPOINT points, int count) {
    return with_dc(handle, [&](DcObject& dc) {
        for (int i = 0; i < count; ++i)
            points[i] = POINT{dc.dx(points[i].x), dc.dy(points[i].y)};
    });
}

BOOL DPtoLP(HDC handle, LPPOINT points, int count) {
    return with_dc(handle, [&](DcObject& dc) {
        for (int i = 0; i < count; ++i) {
            // Adds window_org minus viewport_org; the DC origin plays no part. With window_org
            // (100, 0) and viewport_org (0, 0), device x 5 becomes logical 105.
            points[i].x += dc.state.window_org.x - dc.state.viewport_org.x;
            points[i].y += dc.state.window_org.y - dc.state.viewport_org.y;
        }
    });
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    // CLR_INVALID comes back when the handle is unknown, otherwise the previous colour; the high
    // byte of the new colour is dropped.
    COLORREF old = CLR_INVALID;
    with_dc(handle, [&](DcObject& dc) {
        old = dc.state.text_color;
        dc.state.text_color = color & 0xFFFFFF;
    });
    return old;
}

COLORREF GetTextColor(HDC handle) {
    auto dc = find_dc(handle);
    return dc ? dc->state.text_color : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    COLORREF old = CLR_INVALID;
    with_dc(handle, [&](DcObject& dc) {
        old = dc.state.bk_color;
        dc.state.bk_color = color & 0xFFFFFF;
    });
    return old;
}

COLORREF GetBkColor(HDC handle) {
    auto dc = find_dc(handle);
    return dc ? dc->state.bk_color : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode) {
    auto dc = find_dc(handle);
    // Any mode other than TRANSPARENT or OPAQUE fails with 0 and leaves the mode as it was.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->state.bk_mode;
    dc->state.bk_mode = mode;
    return old;
}

int GetBkMode(HDC handle) {
    auto dc = find_dc(handle);
    return dc ? dc->state.bk_mode : 0;
}

int SetStretchBltMode(HDC handle, int mode) {
    auto dc = find_dc(handle);
    // Only the range BLACKONWHITE to HALFTONE is accepted; StretchBlt reads the stored mode to
    // choose its filter.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = dc->state.stretch_mode;
    dc->state.stretch_mode = mode;
    return old;
}

int GetStretchBltMode(HDC handle) {
    auto dc = find_dc(handle);
    return dc ? dc->state.stretch_mode : 0;
}

BOOL SetBrushOrgEx(HDC handle, int, int, LPPOINT old) {
    // Solid brushes only, so the brush origin changes nothing.
    return with_dc(handle, [&](DcObject&) {
        if (old)
            *old = POINT{0, 0};
    });
}

// --- Clipping ----------------------------------------------------------------

int SelectClipRgn(HDC handle, HRGN rgn) {
    return ExtSelectClipRgn(handle, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC handle, HRGN rgn, int mode) {
    auto dc = find_dc(handle);
    if (!dc)
        return ERROR;
    Region* r = region_from_handle(rgn);
    // A null region only works with RGN_COPY, where it removes the user clip; an unknown non-null
    // handle fails.
    if (!r) {
        if (rgn || mode != RGN_COPY)
            return ERROR;
        dc->state.clip.reset();
    } else {
        // Other modes combine with the current user clip, or with the whole device when there is
        // none, so RGN_AND without a clip yields the region cut to the device.
        Region current = dc->state.clip ? *dc->state.clip : device_clip(*dc);
        switch (mode) {
        case RGN_COPY:
            current = *r;
            break;
        case RGN_AND:
            current.intersect(*r);
            break;
        case RGN_OR:
            current.unite(*r);
            break;
        case RGN_DIFF:
            current.subtract(*r);
            break;
        case RGN_XOR:
            current.exclusive_or(*r);
            break;
        default:
            return ERROR;
        }
        dc->state.clip = std::move(current);
    }
    dc->clip_changed();
    // The kind is that of the effective clip, which includes the surface bounds and the base
    // region, not just the stored user clip.
    return region_kind(dc->clip());
}

namespace {
// Follows the ExtSelectClipRgn rules: the rectangle is subtracted from or intersected with the
// user clip, or with the device area when no user clip is set.
int clip_with_rect(HDC handle, int l, int t, int r, int b, bool exclude) {
    auto dc = find_dc(handle);
    if (!dc)
        return ERROR;
    Region current = dc->state.clip ? *dc->state.clip : device_clip(*dc);
    // The rectangle is logical; clip regions live in device space.
    Region rect(RECT{dc->dx(l), dc->dy(t), dc->dx(r), dc->dy(b)});
    if (exclude)
        current.subtract(rect);
    else
        current.intersect(rect);
    dc->state.clip = std::move(current);
    dc->clip_changed();
    return region_kind(dc->clip());
}
} // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return clip_with_rect(dc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return clip_with_rect(dc, left, top, right, bottom, true);
}

int OffsetClipRgn(HDC handle, int dx, int dy) {
    auto dc = find_dc(handle);
    if (!dc)
        return ERROR;
    // With no user clip there is nothing to move and only the kind is reported.
    if (dc->state.clip) {
        dc->state.clip->offset(dx, dy);
        dc->clip_changed();
    }
    return region_kind(dc->clip());
}

int GetClipBox(HDC handle, LPRECT out) {
    auto dc = find_dc(handle);
    if (!dc || !out)
        return ERROR;
    RECT b = dc->clip().bounds();
    // Back to logical coordinates.
    int ox = dc->origin.x + dc->state.viewport_org.x - dc->state.window_org.x;
    int oy = dc->origin.y + dc->state.viewport_org.y - dc->state.window_org.y;
    *out = RECT{b.left - ox, b.top - oy, b.right - ox, b.bottom - oy};
    // An empty clip reports an all-zero box rather than its shifted bounds.
    if (dc->clip().empty())
        *out = RECT{0, 0, 0, 0};
    return region_kind(dc->clip());
}

int GetClipRgn(HDC handle, HRGN out) {
    auto dc = find_dc(handle);
    Region* r = region_from_handle(out);
    if (!dc || !r)
        return -1;
    // Returns 0 with the out region untouched when no user clip is set, -1 for a bad DC or region,
    // and otherwise 1 with a copy in its stored, origin-relative coordinates.
    if (!dc->state.clip)
        return 0;
    *r = *dc->state.clip;
    return 1;
}

BOOL PtVisible(HDC handle, int x, int y) {
    auto dc = find_dc(handle);
    // The effective clip lies inside the surface, so points off the surface are never visible.
    return dc && dc->clip().contains(dc->sx(x), dc->sy(y));
}

BOOL RectVisible(HDC handle, const RECT* rect) {
    auto dc = find_dc(handle);
    if (!dc || !rect)
        return FALSE;
    // A rectangle counts as visible when any part of it meets the effective clip.
    return dc->clip().intersects(
        RECT{dc->sx(rect->left), dc->sy(rect->top), dc->sx(rect->right), dc->sy(rect->bottom)});
}
