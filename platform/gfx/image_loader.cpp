/*
 * Decodes image bytes through gdk-pixbuf into 0xAARRGGBB surfaces with straight alpha, first
 * cutting a single entry out of .ico data so the decoder sees only the wanted size.
 * load_image_file only reads the file into memory and hands it to load_image_bytes. premultiply
 * and save_png convert between straight alpha and the premultiplied form that icons and scaling
 * use. Two atomics record whether the decoder is marked running and how many times it was started.
 */
#include "gfx/image_loader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tv::gfx {
namespace {

// Little-endian reads with no bounds check; callers make sure the bytes exist first.
std::uint16_t le16(const std::string& b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(le16(b, at)) | (std::uint32_t(le16(b, at + 2)) << 16);
}

// Tests for the eight-byte PNG signature, which PNG-compressed .ico entries carry.
bool is_png(const std::string& b) {
    return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// Cuts the entry of an .ico nearest `want` (0: largest; ties: deepest colour)
// out as a file of its own: a PNG stream, or a one-entry .ico.
std::string pick_icon_entry(const std::string& b, int want) {
    // A reserved word of 0 and type 1 (icon) or 2 (cursor) are required; any other data, including
    // other image formats, passes through unchanged.
    if (b.size() < 6 || le16(b, 0) != 0 || (le16(b, 2) != 1 && le16(b, 2) != 2))
        return b;
    int count = le16(b, 4);
    // The 16-byte-per-entry directory must fit; an empty or truncated directory also passes
    // through.
    if (count == 0 || b.size() < 6 + std::size_t(count) * 16)
        return b;
    int best = -1;
    long best_score = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t e = 6 + std::size_t(i) * 16;
        // A width byte of 0 stands for 256; only the width is scored.
        int w = std::uint8_t(b[e]) ? std::uint8_t(b[e]) : 256;
        int bpp = le16(b, e + 6);
        std::uint32_t size = le32(b, e + 8), offset = le32(b, e + 12);
        // Entries whose data would run past the end are skipped; if all are, the empty result
        // makes load_image_bytes fail.
        if (offset > b.size() || size > b.size() - offset || size == 0)
            continue;
        // Smaller is better: distance to the wanted size (larger entries
        // preferred over smaller ones at equal distance), then depth.
        long distance = want ? (w >= want ? (w - want) * 2 : (want - w) * 2 + 1) : 1000 - w;
        // Depth is capped at 63 so it only breaks ties of equal distance. With want 32, a 48-pixel
        // 32-bit entry scores (16 * 2) * 64 - 32 = 2016 and a 16-pixel one (16 * 2 + 1) * 64 - 32
        // = 2080, so the 48 wins.
        long score = distance * 64 - std::min(bpp, 63);
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    if (best < 0)
        return std::string();
    std::size_t e = 6 + std::size_t(best) * 16;
    std::uint32_t size = le32(b, e + 8), offset = le32(b, e + 12);
    std::string data = b.substr(offset, size);
    // PNG entries are returned as bare PNG streams.
    if (is_png(data))
        return data;
    // Otherwise a one-entry .ico is rebuilt: the header with count 1, the chosen directory entry
    // with its offset set to 22 (6 header plus 16 entry bytes), then the entry's data.
    std::string one = b.substr(0, 6);
    one[4] = 1;
    one[5] = 0;
    std::string entry = b.substr(e, 16);
    entry[12] = 22;
    entry[13] = entry[14] = entry[15] = 0;
    return one + entry + data;
}

std::atomic<bool> g_running{false};
std::atomic<int> g_starts{0};

} // namespace

LoadedImage load_image_bytes(const std::string& input, int icon_size) {
    std::string bytes = pick_icon_entry(input, icon_size);
    if (bytes.empty())
        return {};
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                      bytes.size(), &error);
    // The GError is reset to null before close reuses it; the decode counts only if both write and
    // close succeed, and close runs even after a failed write.
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error)
        g_error_free(error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    LoadedImage out;
    // Only 8-bit RGB pixbufs with 3 or 4 channels are converted; other layouts give an empty
    // result.
    if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        int channels = gdk_pixbuf_get_n_channels(pixbuf);
        int stride = gdk_pixbuf_get_rowstride(pixbuf);
        bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) && channels == 4;
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        if (w > 0 && h > 0 && (channels == 3 || channels == 4)) {
            out.surface = std::make_shared<Surface>(w, h);
            out.has_alpha = alpha;
            out.surface->set_has_alpha(alpha);
            for (int y = 0; y < h; ++y) {
                // Rows are addressed by rowstride, which may exceed width times channels.
                const guchar* src = pixels + std::ptrdiff_t(y) * stride;
                std::uint32_t* row = out.surface->row(y);
                // R, G, B and optional A bytes become 0xAARRGGBB; without alpha the alpha byte is
                // 255.
                for (int x = 0; x < w; ++x, src += channels)
                    row[x] = (std::uint32_t(alpha ? src[3] : 255) << 24) |
                             (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
            }
        }
    }
    // The pixbuf belongs to the loader and was not referenced separately, so unreffing the loader
    // releases both.
    g_object_unref(loader);
    return out;
}

LoadedImage load_image_file(const std::string& path, int icon_size) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return load_image_bytes(bytes, icon_size);
}

void premultiply(Surface& s) {
    for (int y = 0; y < s.height(); ++y) {
        std::uint32_t* row = s.row(y);
        for (int x = 0; x < s.width(); ++x) {
            std::uint32_t p = row[x], a = p >> 24;
            // Each channel becomes c * a / 255, truncated: channel 200 at alpha 128 gives 100
            // (25600 / 255 = 100.39). Alpha 0 zeroes the colour.
            row[x] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
                     ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
        }
    }
}

bool save_png(const Surface& s, const std::string& path, bool premultiplied) {
    if (s.width() <= 0 || s.height() <= 0)
        return false;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, s.width(), s.height());
    if (!pixbuf)
        return false;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < s.height(); ++y) {
        guchar* dst = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < s.width(); ++x, dst += 4) {
            std::uint32_t p = s.pixel(x, y), a = p >> 24;
            std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // A surface without alpha is written opaque unless it is marked premultiplied.
            if (!s.has_alpha() && !premultiplied)
                a = 255;
            // Premultiplied pixels are converted back with rounding, capped at 255; at alpha 0 and
            // 255 the stored colour is kept.
            if (premultiplied && a && a < 255) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
            dst[0] = guchar(r);
            dst[1] = guchar(g);
            dst[2] = guchar(b);
            dst[3] = guchar(a);
        }
    }
    GError* error = nullptr;
    bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    if (error)
        g_error_free(error);
    g_object_unref(pixbuf);
    return ok;
}

void image_decoder_start() {
    // exchange returns the old flag, so only a stopped-to-running change counts as a start, even
    // when several threads call at once; calls while running do nothing.
    if (!g_running.exchange(true)) {
        ++g_starts;
        // Loading the format table once makes the first decode cheap.
        GSList* formats = gdk_pixbuf_get_formats();
        g_slist_free(formats);
    }
}

void image_decoder_stop() {
    // Stopping only clears the flag; the next start counts again.
    g_running = false;
}
bool image_decoder_running() {
    return g_running;
}
int image_decoder_start_count() {
    return g_starts;
}

} // namespace tv::gfx
