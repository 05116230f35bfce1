// An HICON's pixels as a GdkPixbuf: the icon image is premultiplied BGRA,
// a pixbuf straight RGBA.
#include "drivers/gtk/internal.h"

#include "gfx/objects.h"

namespace tv::gtk {

// Returns a new pixbuf or null when the handle names no icon or its image is empty. Each pixel is
// un-premultiplied: colour times 255 over alpha, rounded.
GdkPixbuf* icon_pixbuf(std::uintptr_t handle) {
    auto icon = gfx::find_icon(reinterpret_cast<HICON>(handle));
    if (!icon || !icon->image || icon->image->width() <= 0 || icon->image->height() <= 0)
        return nullptr;
    const gfx::Surface& s = *icon->image;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, s.width(), s.height());
    if (!pb)
        return nullptr;
    guchar* dst = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < s.height(); ++y) {
        const std::uint32_t* row = s.row(y);
        guchar* out = dst + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < s.width(); ++x, out += 4) {
            std::uint32_t p = row[x], a = p >> 24;
            auto un = [&](int shift) {
                std::uint32_t c = (p >> shift) & 0xFF;
                // E.g. c=64, a=128: (64*255+64)/128 = 128. The min clamps channels larger than
                // alpha to 255, and a fully transparent pixel gets 0 in every channel.
                return guchar(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            };
            // The surface keeps red in bits 16 to 23 and blue in the low byte; the pixbuf wants R,
            // G, B, A in byte order.
            out[0] = un(16);
            out[1] = un(8);
            out[2] = un(0);
            out[3] = guchar(a);
        }
    }
    return pb;
}

} // namespace tv::gtk
