// Icons (HICON) and image files loaded through LoadImageW.
#include "gfx/gdi.h"
#include "gfx/image_loader.h"
#include "gfx/objects.h"
#include "gfx/raster.h"

#include "base/path.h"

#include <atomic>
#include <cstring>

using namespace tv::gfx;

namespace {

// Size used when DI_DEFAULTSIZE or LR_DEFAULTSIZE asks for the default, and the .ico entry hint
// whenever cx is zero.
constexpr int kSystemIconSize = 32;

// Scales a premultiplied image by box averaging; averaging premultiplied
// pixels keeps edges free of dark fringes.
SurfacePtr scaled(const SurfacePtr& src, int w, int h) {
    // At the same size the very same surface is returned, not a copy, so writing into the result
    // also changes src.
    if (src->width() == w && src->height() == h)
        return src;
    auto out = std::make_shared<Surface>(w, h);
    out->set_has_alpha(true);
    // The clip region covers the whole target, so every output pixel is written from the full
    // source rectangle.
    raster::stretch(*out, RECT{0, 0, w, h}, Region(RECT{0, 0, w, h}), *src,
                    RECT{0, 0, src->width(), src->height()}, raster::Filter::box);
    return out;
}

// Wraps a surface in a new IconObject and registers it, so the handle is the object's address. It
// marks the passed surface as having alpha, which every other holder of that shared surface also
// sees.
HICON register_icon(SurfacePtr image) {
    auto icon = std::make_shared<IconObject>();
    image->set_has_alpha(true);
    icon->image = std::move(image);
    return static_cast<HICON>(register_object(icon));
}

// Makes a registered 32-bit DIB section of the same size and copies s into it row by row.
HBITMAP dib_from_surface(const Surface& s, bool has_alpha) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = s.width();
    bi.bmiHeader.biHeight = s.height(); // bottom-up, as bitmaps from files are
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return nullptr;
    // The new section's BitmapObject is found through its handle; its row(y) hides the bottom-up
    // storage, so copying row y to row y keeps the picture upright.
    auto object = find_bitmap(bmp);
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(object->surface->row(y), s.row(y), std::size_t(s.width()) * 4);
    // has_alpha only tags the surface; the pixels are copied unchanged.
    object->surface->set_has_alpha(has_alpha);
    return bmp;
}

HICON make_icon(LoadedImage image, int cx, int cy) {
    // Icons are at most 4096 pixels square; larger requests are refused.
    if (!image || cx > 4096 || cy > 4096)
        return nullptr;
    // Premultiplied before scaling, as scaled expects, and the icon keeps the premultiplied
    // pixels.
    premultiply(*image.surface);
    // A zero cx takes the image width; a zero cy takes cx when cx is set, else the image height.
    // Example: cx 48, cy 0 gives 48 x 48; cx 0, cy 24 gives the image width by 24.
    int w = cx ? cx : image.surface->width();
    int h = cy ? cy : (cx ? cx : image.surface->height());
    return register_icon(scaled(image.surface, w, h));
}

} // namespace

namespace tv::gfx {

HBITMAP bitmap_from_image_bytes(const std::string& bytes) {
    LoadedImage image = load_image_bytes(bytes);
    return image ? dib_from_surface(*image.surface, image.has_alpha) : nullptr;
}

// Negative sizes are refused; a zero cx makes 32 the .ico entry hint while the icon keeps the
// decoded width.
HICON icon_from_image_bytes(const std::string& bytes, int cx, int cy) {
    if (cx < 0 || cy < 0)
        return nullptr;
    return make_icon(load_image_bytes(bytes, cx ? cx : kSystemIconSize), cx, cy);
}

} // namespace tv::gfx

namespace {
// Atomic so the window layer can set the loader while other threads call LoadImageW; null means no
// resource loader is set.
std::atomic<tv::gfx::ResourceImageLoader> g_resource_loader{nullptr};
} // namespace

void tv::gfx::set_resource_image_loader(ResourceImageLoader loader) {
    g_resource_loader = loader;
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    // Module resources are kept by the window layer, which lends its loader.
    if (name && !(flags & LR_LOADFROMFILE) && cx >= 0 && cy >= 0)
        if (auto loader = g_resource_loader.load())
            return loader(module, name, type, cx, cy);
    if (!name || !(flags & LR_LOADFROMFILE) || cx < 0 || cy < 0)
        return nullptr;
    std::string path = tv::native_path(std::wstring_view(name));
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        // With LR_DEFAULTSIZE a zero dimension becomes 32; without it a zero keeps the image's own
        // size, though 32 still picks the .ico entry.
        if ((flags & LR_DEFAULTSIZE) && !cx)
            cx = kSystemIconSize;
        if ((flags & LR_DEFAULTSIZE) && !cy)
            cy = kSystemIconSize;
        return make_icon(load_image_file(path, cx ? cx : kSystemIconSize), cx, cy);
    }
    if (type == IMAGE_BITMAP) {
        LoadedImage image = load_image_file(path);
        if (!image)
            return nullptr;
        // Bitmaps are scaled only when a size is given, a zero dimension keeping the image's; they
        // are premultiplied first, as scaled expects.
        if (cx || cy) {
            premultiply(*image.surface);
            image.surface = scaled(image.surface, cx ? cx : image.surface->width(),
                                   cy ? cy : image.surface->height());
        }
        return dib_from_surface(*image.surface, image.has_alpha);
    }
    return nullptr;
}

HICON CreateIconIndirect(PICONINFO info) {
    if (!info || !info->hbmColor)
        return nullptr;
    auto color = find_bitmap(info->hbmColor);
    auto mask = find_bitmap(info->hbmMask);
    if (!color)
        return nullptr;
    const Surface& c = *color->surface;
    auto image = std::make_shared<Surface>(c.width(), c.height());
    bool any_alpha = false;
    // First pass: does any colour pixel carry a nonzero alpha byte? The outer loop stops after the
    // row where one is found.
    for (int y = 0; y < c.height() && !any_alpha; ++y)
        for (int x = 0; x < c.width(); ++x)
            any_alpha |= (c.pixel(x, y) >> 24) != 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            std::uint32_t p = c.pixel(x, y);
            if (!any_alpha) {
                // No alpha channel: the mask says what is transparent (white = see-through).
                bool clear = mask && y < mask->surface->height() && x < mask->surface->width() &&
                             (mask->surface->pixel(x, y) & 0xFFFFFF) != 0;
                // Masked pixels become 0; a missing mask, or a pixel outside a smaller mask,
                // counts as opaque.
                p = clear ? 0 : (p | 0xFF000000u);
            }
            image->row(y)[x] = p;
        }
    // Only bitmap alpha needs premultiplying: mask-derived pixels are either 0 or fully opaque,
    // which premultiply leaves unchanged.
    if (any_alpha)
        premultiply(*image);
    // The icon is looked up again to set its flag and hotspot; its address is the handle
    // register_icon returned.
    auto icon = find_icon(register_icon(image));
    icon->is_icon = info->fIcon;
    icon->hot_x = info->xHotspot;
    icon->hot_y = info->yHotspot;
    return static_cast<HICON>(static_cast<void*>(icon.get()));
}

BOOL GetIconInfo(HICON handle, PICONINFO info) {
    auto icon = find_icon(handle);
    if (!icon || !info)
        return FALSE;
    const Surface& s = *icon->image;
    Surface straight(s.width(), s.height());
    Surface mask(s.width(), s.height());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            std::uint32_t p = s.pixel(x, y), a = p >> 24;
            std::uint32_t out = p;
            // Undoes premultiplication with rounding, capped at 255; alpha 0 and 255 need no
            // change. Example: channel 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
            if (a && a < 255) {
                auto un = [&](int shift) {
                    return std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a)
                           << shift;
                };
                out = (a << 24) | un(16) | un(8) | un(0);
            }
            straight.row(y)[x] = out;
            // The mask is black wherever any alpha is present and white where the pixel is fully
            // transparent, the convention CreateIconIndirect reads.
            mask.row(y)[x] = a ? 0xFF000000u : 0xFFFFFFFFu;
        }
    info->fIcon = icon->is_icon;
    info->xHotspot = icon->hot_x;
    info->yHotspot = icon->hot_y;
    // Two new bitmaps are created on each call; TRUE only if both were made.
    info->hbmColor = dib_from_surface(straight, true);
    info->hbmMask = dib_from_surface(mask, false);
    return info->hbmColor && info->hbmMask;
}

HICON CopyIcon(HICON handle) {
    auto icon = find_icon(handle);
    if (!icon)
        return nullptr;
    // The pixels are copied into a new surface, so the copy is independent; is_icon and the
    // hotspot take the defaults of a new IconObject.
    auto copy = std::make_shared<Surface>(icon->image->width(), icon->image->height());
    for (int y = 0; y < copy->height(); ++y)
        std::memcpy(copy->row(y), icon->image->row(y), std::size_t(copy->width()) * 4);
    return register_icon(copy);
}

BOOL DestroyIcon(HICON handle) {
    // Checking the kind first keeps DestroyIcon from unregistering a bitmap, brush or DC handle;
    // DeleteObject refuses icons in turn.
    if (!find_icon(handle))
        return FALSE;
    return unregister_object(handle) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC dc_handle, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH flicker,
                UINT flags) {
    auto dc = find_dc(dc_handle);
    auto icon = find_icon(handle);
    if (!dc || !icon || !dc->surface)
        return FALSE;
    // A zero size takes 32 under DI_DEFAULTSIZE, else the icon's own size.
    if (!cx)
        cx = (flags & DI_DEFAULTSIZE) ? kSystemIconSize : icon->image->width();
    if (!cy)
        cy = (flags & DI_DEFAULTSIZE) ? kSystemIconSize : icon->image->height();
    if (cx < 0 || cy < 0 || cx > 4096 || cy > 4096)
        return FALSE;
    // The flicker brush fills the target rectangle before the icon is drawn over it.
    if (flicker) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(dc_handle, &r, flicker);
    }
    if (!(flags & DI_IMAGE))
        return TRUE; // a mask alone draws nothing visible on a colour surface
    // scaled returns the icon's own surface at its natural size; either way source and target are
    // cx by cy.
    SurfacePtr image = scaled(icon->image, cx, cy);
    RECT target = dc->surface_rect(x, y, cx, cy);
    RECT source{0, 0, cx, cy};
    // With both DI_IMAGE and DI_MASK (DI_NORMAL) the icon is blended; DI_IMAGE alone takes
    // raster::copy instead.
    if ((flags & DI_NORMAL) == DI_NORMAL)
        raster::blend(*dc->surface, target, dc->clip(), *image, source, 255, true);
    else
        raster::copy(*dc->surface, target, dc->clip(), *image, 0, 0);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    // Draws at 32 x 32 with blending.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
