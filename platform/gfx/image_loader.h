// Image files to surfaces through gdk-pixbuf (PNG, JPEG, GIF first frame,
// BMP, ICO), and surfaces back to PNG files.
#pragma once

#include "base/types.h"
#include "gfx/surface.h"

#include <string>

namespace tv::gfx {

struct LoadedImage {
    SurfacePtr surface; // straight (not premultiplied) BGRA; alpha 255 without alpha
    bool has_alpha = false;
    explicit operator bool() const { return surface != nullptr; }
};

// `icon_size` picks the entry of an .ico file nearest that size (0 = the
// largest entry); other formats ignore it. A file that cannot be read or
// decoded gives an empty result.
LoadedImage load_image_file(const std::string& native_path, int icon_size = 0);
LoadedImage load_image_bytes(const std::string& bytes, int icon_size = 0);

// Multiplies colour channels by alpha in place (c * a / 255, truncated).
void premultiply(Surface& surface);

// Writes a PNG; `premultiplied` surfaces are converted back to straight alpha.
bool save_png(const Surface& surface, const std::string& native_path, bool premultiplied);

// Bitmaps and icons from image bytes held in memory, such as a module's
// embedded resources. A bitmap is a bottom-up 32-bit DIB section (straight
// pixels, opaque unless the image has alpha); an icon is scaled to cx x cy
// when they are given. nullptr when the bytes do not decode.
HBITMAP bitmap_from_image_bytes(const std::string& bytes);
HICON icon_from_image_bytes(const std::string& bytes, int cx, int cy);

// LoadImageW without LR_LOADFROMFILE asks this for a module's bitmap or icon
// resource; the window layer, which keeps the resources, sets it.
using ResourceImageLoader = HANDLE (*)(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy);
void set_resource_image_loader(ResourceImageLoader loader);

// The decoder's lifetime, driven by the count of live images (CImage): it is
// started by the first image and stopped when the last one goes.
void image_decoder_start();
void image_decoder_stop();
bool image_decoder_running();
int image_decoder_start_count();

} // namespace tv::gfx
