/*
 * Builds and draws lists of equal-sized images, each kept as a shared 32-bit Surface with an alpha
 * channel. Create fixes the cell size and whether a mask colour applies, and both Add overloads
 * return -1 until it has run. Add cuts cells from a bitmap or scales an icon into one cell,
 * appending to images_. Draw blends one cell onto the surface behind a DC, and ExtractIcon copies
 * one cell into a new DIB and builds an icon from it. DeleteImageList empties the list and clears
 * the created flag.
 */
#include "framework/image_list.h"

#include "gfx/objects.h"
#include "gfx/raster.h"
#include "gfx/surface.h"

#include <cstring>

using tv::gfx::Surface;

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

// Rejects non-positive sizes and a negative initial count, and ignores the last argument. Calling
// Create on a live list discards its images and takes the new size and mask flag.
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
    if (cx <= 0 || cy <= 0 || initial < 0)
        return FALSE;
    cx_ = cx;
    cy_ = cy;
    // Only ILC_MASK is read from flags; the colour-depth flags change nothing.
    masked_ = (flags & ILC_MASK) != 0;
    images_.clear();
    // initial only reserves capacity, so the list still starts empty.
    images_.reserve(std::size_t(initial));
    created_ = true;
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!created_)
        return FALSE;
    images_.clear();
    created_ = false;
    return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
    if (!created_ || !cx || !cy)
        return FALSE;
    *cx = cx_;
    *cy = cy_;
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
    if (!created_ || !bitmap)
        return -1;
    // Only bitmaps known to the gfx layer can be added; for any other handle find_bitmap finds
    // nothing and the result is -1.
    auto object = tv::gfx::find_bitmap(bitmap->m_hObject);
    if (!object)
        return -1;
    const Surface& s = *object->surface;
    // Only the low 24 bits are compared, so alpha in the key or in a source pixel never affects
    // the match.
    std::uint32_t key = tv::gfx::opaque_pixel(mask) & 0xFFFFFF;
    int first = int(images_.size());
    // Only whole cells are cut. A bitmap 50 wide with cx_ 16 gives cells at 0, 16 and 32, and its
    // last 2 columns are dropped; a bitmap narrower than cx_ adds nothing.
    for (int left = 0; left + cx_ <= s.width(); left += cx_) {
        auto image = std::make_shared<Surface>(cx_, cy_);
        image->set_has_alpha(true);
        // When the bitmap is shorter than cy_, the rows below it are not written.
        for (int y = 0; y < cy_ && y < s.height(); ++y)
            for (int x = 0; x < cx_; ++x) {
                std::uint32_t p = s.pixel(left + x, y);
                // Bitmaps without alpha count as opaque; the key colour is see-through.
                bool clear = masked_ && (p & 0xFFFFFF) == key;
                // A matching pixel becomes 0, fully transparent in both straight and premultiplied
                // form. Every other pixel gets alpha 255, where straight and premultiplied colour
                // are the same.
                image->row(y)[x] = clear ? 0 : (p | 0xFF000000u);
            }
        images_.push_back(image);
    }
    // Gives the index of the first new cell, or -1 when not even one cell fit.
    return int(images_.size()) > first ? first : -1;
}

int CImageList::Add(HICON icon) {
    auto object = tv::gfx::find_icon(icon);
    if (!created_ || !object)
        return -1;
    auto image = std::make_shared<Surface>(cx_, cy_);
    image->set_has_alpha(true);
    // The whole icon image is box-filtered into a single cx_ by cy_ cell, whatever the icon's own
    // size.
    tv::gfx::raster::stretch(
        *image, RECT{0, 0, cx_, cy_}, tv::gfx::Region(RECT{0, 0, cx_, cy_}), *object->image,
        RECT{0, 0, object->image->width(), object->image->height()}, tv::gfx::raster::Filter::box);
    images_.push_back(image);
    return int(images_.size()) - 1;
}

// The style argument is ignored, and every cell is blended at full opacity.
BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT) const {
    if (!dc || index < 0 || index >= int(images_.size()))
        return FALSE;
    auto target = tv::gfx::find_dc(dc->GetSafeHdc());
    if (!target || !target->surface)
        return FALSE;
    // sx and sy map the point onto the DC's surface. The cell's width and height are added
    // unscaled, so the cell keeps its pixel size.
    RECT r{target->sx(at.x), target->sy(at.y), target->sx(at.x) + cx_, target->sy(at.y) + cy_};
    tv::gfx::raster::blend(*target->surface, r, target->clip(), *images_[index],
                           RECT{0, 0, cx_, cy_}, 255, true);
    return TRUE;
}

HICON CImageList::ExtractIcon(int index) const {
    if (index < 0 || index >= int(images_.size()))
        return nullptr;
    // Icons hold straight colour in GetIconInfo terms; go through a DIB.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx_;
    // A negative height makes the DIB top-down, so cell row y starts at out[y * cx_]. A 32-bit row
    // needs no padding.
    bi.bmiHeader.biHeight = -cy_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color)
        return nullptr;
    const Surface& s = *images_[index];
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < cy_; ++y)
        for (int x = 0; x < cx_; ++x) {
            std::uint32_t p = s.pixel(x, y), a = p >> 24;
            // Cells are stored premultiplied, so partial alpha is divided back out with rounding.
            // For a = 128 and a channel of 64: (64*255 + 64) / 128 = 128. The clamp keeps a
            // channel above its alpha within 255. Pixels with alpha 0 or 255 are copied unchanged.
            if (a && a < 255) {
                auto un = [&](int shift) {
                    return std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a)
                           << shift;
                };
                p = (a << 24) | un(16) | un(8) | un(0);
            }
            out[std::size_t(y) * cx_ + x] = p;
        }
    // The icon is built from the colour bitmap alone. CreateIconIndirect keeps its own copies of
    // the bitmaps, so the DIB section is deleted right after; a failed call returns nullptr.
    ICONINFO info{TRUE, 0, 0, nullptr, color};
    HICON icon = CreateIconIndirect(&info);
    ::DeleteObject(color);
    return icon;
}
