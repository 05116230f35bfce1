// Internal: the live GDI objects behind the handles. A handle is the address
// of its object; the registry says which addresses are live, so a stale or
// foreign handle is rejected instead of being dereferenced. DCs hold shared
// references to what is selected into them, so deleting a selected pen or
// font never leaves a DC pointing at freed memory.
#pragma once

#include "gfx/gdi_types.h"
#include "gfx/surface.h"

#include <memory>
#include <optional>
#include <vector>

namespace tv::gfx {

class FontFace;

enum class Kind { bitmap, brush, pen, font, region, dc, icon };

struct GdiObject {
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(Kind::bitmap) {}
    SurfacePtr surface;
    int bpp = 32;
    bool dib = false;       // made by CreateDIBSection
    bool bottom_up = false; // positive height in the BITMAPINFOHEADER
    std::unique_ptr<std::uint8_t[]> storage;
    HDC selected_in = nullptr;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(Kind::brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(Kind::pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(Kind::font) {}
    LOGFONTW logfont{};
    std::shared_ptr<FontFace> face;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(Kind::region) {}
    Region region;
};

struct IconObject : GdiObject {
    IconObject() : GdiObject(Kind::icon) {}
    SurfacePtr image; // premultiplied, with alpha
    bool is_icon = true;
    DWORD hot_x = 0, hot_y = 0;
};

struct DcState {
    POINT window_org{0, 0};
    POINT viewport_org{0, 0};
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int stretch_mode = BLACKONWHITE;
    POINT position{0, 0};
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    std::optional<Region> clip; // device coordinates; none = no clip region
};

struct DcObject : GdiObject {
    DcObject() : GdiObject(Kind::dc) {}
    bool memory = false;
    bool info_only = false;
    bool window = false;        // made by create_surface_dc: destroyed only there
    SurfacePtr surface;         // what drawing lands on
    POINT origin{0, 0};         // device (0, 0) on the surface
    std::optional<Region> base; // surface coordinates (window DCs)
    DcState state;
    std::vector<DcState> saved;

    // The clip in surface coordinates: base, user clip and surface bounds.
    const Region& clip();
    void clip_changed() { clip_valid_ = false; }
    // Logical to surface coordinates, held within +-2^29 so that sums of a
    // few coordinates and sizes never overflow.
    int sx(int x) const {
        return clamp_coord(0LL + x - state.window_org.x + state.viewport_org.x + origin.x);
    }
    int sy(int y) const {
        return clamp_coord(0LL + y - state.window_org.y + state.viewport_org.y + origin.y);
    }
    // Logical to device coordinates.
    int dx(int x) const { return clamp_coord(0LL + x - state.window_org.x + state.viewport_org.x); }
    int dy(int y) const { return clamp_coord(0LL + y - state.window_org.y + state.viewport_org.y); }
    // A logical origin and size as a surface rectangle.
    RECT surface_rect(int x, int y, long long w, long long h) const {
        int l = sx(x), t = sy(y);
        return RECT{l, t, clamp_coord(l + w), clamp_coord(t + h)};
    }
    // The clip's bounding box in logical coordinates: loops over logical
    // pixels stay inside it.
    RECT logical_clip_bounds() {
        RECT b = clip().bounds();
        long long ox = 0LL + origin.x + state.viewport_org.x - state.window_org.x;
        long long oy = 0LL + origin.y + state.viewport_org.y - state.window_org.y;
        return RECT{clamp_coord(b.left - ox), clamp_coord(b.top - oy), clamp_coord(b.right - ox),
                    clamp_coord(b.bottom - oy)};
    }
    static int clamp_coord(long long v) {
        constexpr long long limit = 1LL << 29;
        return int(v < -limit ? -limit : v > limit ? limit : v);
    }

private:
    Region clip_cache_;
    bool clip_valid_ = false;
    int clip_width_ = 0, clip_height_ = 0; // surface size the cache was made for
};

// Registry of live objects.
void* register_object(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> find_object(const void* handle);
bool unregister_object(const void* handle);

template <class T> std::shared_ptr<T> find_as(const void* handle, Kind kind) {
    auto object = find_object(handle);
    if (!object || object->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}
inline std::shared_ptr<DcObject> find_dc(HDC dc) {
    return find_as<DcObject>(dc, Kind::dc);
}
inline std::shared_ptr<BitmapObject> find_bitmap(const void* h) {
    return find_as<BitmapObject>(h, Kind::bitmap);
}
inline std::shared_ptr<IconObject> find_icon(HICON h) {
    return find_as<IconObject>(h, Kind::icon);
}

std::shared_ptr<BrushObject> stock_brush(int which);
std::shared_ptr<PenObject> stock_pen(int which);
std::shared_ptr<FontObject> stock_font();
std::shared_ptr<BitmapObject> stock_bitmap();

// A bitmap object over a fresh owned surface (a compatible bitmap).
std::shared_ptr<BitmapObject> make_bitmap(int width, int height);
// Registers a bitmap made around an existing surface and returns its handle.
HBITMAP register_bitmap(std::shared_ptr<BitmapObject> bitmap);

// Colour conversions: COLORREF is 0x00BBGGRR, pixels are 0xAARRGGBB.
inline std::uint32_t opaque_pixel(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF pixel_to_colorref(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

} // namespace tv::gfx
