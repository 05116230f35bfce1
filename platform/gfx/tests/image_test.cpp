/*
 * Checks the image loader and the icon and bitmap handles built on it, using small fixtures in
 * tests/data and files written to the test temp directory. A loaded image comes back as a
 * LoadedImage whose surface holds straight, not premultiplied, pixels read as 0xAARRGGBB, with
 * has_alpha saying whether the source had alpha. premultiply and save_png are checked as a round
 * trip through a file. The Icons tests go through LoadImageW, GetIconInfo, DrawIconEx and the
 * resource-byte helpers, and release the handles they create.
 */
#include "gfx/gdi.h"
#include "gfx/image_loader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace tv::gfx;

namespace {

// Path of a fixture file; TV_SOURCE_DIR must be defined at build time.
std::string data(const char* name) {
    return std::string(TV_SOURCE_DIR) + "/platform/gfx/tests/data/" + name;
}

TEST(ImageLoader, FormatsGiveStraightBgraWithTheAlphaFlag) {
    LoadedImage png = load_image_file(data("alpha.png"));
    ASSERT_TRUE(png);
    EXPECT_TRUE(png.has_alpha);
    EXPECT_EQ(png.surface->pixel(0, 0), 0x80C80000u); // straight: red 200, alpha 128
    // A fully transparent pixel keeps its colour bytes, which shows the loader does not
    // premultiply.
    EXPECT_EQ(png.surface->pixel(1, 0), 0x005A3C1Eu);

    LoadedImage bmp = load_image_file(data("opaque.bmp"));
    ASSERT_TRUE(bmp);
    EXPECT_FALSE(bmp.has_alpha);
    // The BMP is stored bottom-up, but pixel(x, 0) is still the top row.
    EXPECT_EQ(bmp.surface->pixel(0, 0), 0xFFFF0000u); // top row red
    EXPECT_EQ(bmp.surface->pixel(2, 1), 0xFF0000FFu); // bottom row blue

    LoadedImage gif = load_image_file(data("two_frames.gif"));
    ASSERT_TRUE(gif);
    // Only the first GIF frame is decoded.
    EXPECT_EQ(gif.surface->pixel(0, 0) & 0xFFFFFF, 0xFF0000u); // first frame, not the second
    EXPECT_EQ(gif.surface->pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);

    // Each failure converts to false: corrupt data, an absent file and an empty byte string.
    EXPECT_FALSE(load_image_file(data("broken.png")));
    EXPECT_FALSE(load_image_file(data("missing.png")));
    EXPECT_FALSE(load_image_bytes(std::string()));
}

TEST(ImageLoader, JpegDecodesWithoutAlpha) {
    // An 8 x 8 RGB pixbuf without alpha; gdk_pixbuf_fill takes 0xRRGGBBAA, so red 0x30, green
    // 0x80, blue 0xC0.
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
    gdk_pixbuf_fill(p, 0x3080C0FF);
    std::string path = testing::TempDir() + "/gray.jpg";
    // Quality 100 keeps JPEG loss small, and the tolerance of 3 in the checks below absorbs what
    // remains.
    ASSERT_TRUE(gdk_pixbuf_save(p, path.c_str(), "jpeg", nullptr, "quality", "100", nullptr));
    g_object_unref(p);
    LoadedImage jpg = load_image_file(path);
    ASSERT_TRUE(jpg);
    EXPECT_FALSE(jpg.has_alpha);
    std::uint32_t px = jpg.surface->pixel(4, 4);
    // Alpha reads 255 even though the file carries no alpha.
    EXPECT_EQ(px >> 24, 255u);
    EXPECT_NEAR(int((px >> 16) & 0xFF), 0x30, 3);
    EXPECT_NEAR(int(px & 0xFF), 0xC0, 3);
    std::remove(path.c_str());
}

// sizes.ico has 16, 32 and 48 entries, red, blue and green as the cases show. A wish of 40 takes
// the 48 entry rather than 32, and 0 takes the largest.
TEST(ImageLoader, IcoEntryChosenBySize) {
    struct Case {
        int want, size;
        std::uint32_t color;
    } cases[] = {
        {48, 48, 0xFF00FF00u}, {16, 16, 0xFFFF0000u},
        {32, 32, 0xFF0000FFu}, {40, 48, 0xFF00FF00u}, // the nearest larger entry scales down best
        {0, 48, 0xFF00FF00u},                         // no wish: the largest
    };
    for (const Case& c : cases) {
        LoadedImage ico = load_image_file(data("sizes.ico"), c.want);
        ASSERT_TRUE(ico) << c.want;
        EXPECT_EQ(ico.surface->width(), c.size) << c.want;
        EXPECT_EQ(ico.surface->pixel(0, 0), c.color) << c.want;
    }
}

TEST(ImageLoader, PremultiplyAndPngRoundTrip) {
    LoadedImage png = load_image_file(data("alpha.png"));
    ASSERT_TRUE(png);
    // Works in place, scaling each colour channel by alpha / 255: 200 * 128 / 255 is about 100.4,
    // giving 100.
    premultiply(*png.surface);
    EXPECT_EQ(png.surface->pixel(0, 0), 0x80640000u); // red 200 at alpha 128 -> 100
    EXPECT_EQ(png.surface->pixel(1, 0), 0u);          // transparent becomes black
    std::string path = testing::TempDir() + "/round.png";
    // The reload shows the file holds straight colour again, 199 rather than the premultiplied
    // 100.
    ASSERT_TRUE(save_png(*png.surface, path, true));
    LoadedImage back = load_image_file(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.surface->pixel(0, 0), 0x80C70000u); // 100 * 255 / 128: 199, truncation lost one
    std::remove(path.c_str());
}

TEST(Icons, LoadImageAndDrawIconEx) {
    // Each byte becomes one wide character, which matches the path only for ASCII.
    std::wstring path = L"";
    for (char c : data("sizes.ico"))
        path += wchar_t(c);
    HICON icon =
        static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 48, 48, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    // The width of the colour bitmap shows which entry was chosen; GetIconInfo hands back bitmaps
    // the caller deletes below.
    GetObject(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 48);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 60, 60);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The green 48 entry is scaled to 16 x 16 at (5, 5), covering pixels 5 to 20, so (21, 21)
    // keeps the bitmap's black.
    EXPECT_TRUE(DrawIconEx(dc, 5, 5, icon, 16, 16, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 21, 21), RGB(0, 0, 0));
    EXPECT_TRUE(DestroyIcon(icon));
    // A destroyed handle no longer draws.
    EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL)); // destroyed

    // An icon with alpha: the transparent pixel keeps the background.
    std::wstring alpha_path;
    for (char c : data("alpha.png"))
        alpha_path += wchar_t(c);
    HICON half = static_cast<HICON>(
        LoadImageW(nullptr, alpha_path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(half, nullptr);
    RECT all{0, 0, 60, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, half, 0, 0, 0, nullptr, DI_NORMAL);
    // 100 + 255 * 127 / 255 = 227 red; green and blue 127.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(227, 127, 127));
    // The fully transparent pixel leaves the white background.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    DestroyIcon(half);
    EXPECT_EQ(LoadImageW(nullptr, L"/nonexistent/logo.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE),
              nullptr);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

} // namespace

namespace {

// Reads the file in 4 KB chunks; a file that cannot be opened yields an empty string, not an
// error.
std::string read_all(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string out;
    char buf[4096];
    std::size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    if (f)
        std::fclose(f);
    return out;
}

TEST(Icons, BitmapsAndIconsFromResourceBytes) {
    HBITMAP bmp = bitmap_from_image_bytes(read_all(data("opaque.bmp")));
    ASSERT_NE(bmp, nullptr);
    DIBSECTION ds{};
    // GetObject fills the full DIBSECTION size only for a DIB section, so this checks the handle's
    // kind.
    ASSERT_EQ(GetObject(bmp, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    // The first word in memory is the bottom-left pixel, the blue row that pixel(2, 1) shows in
    // the loader test.
    EXPECT_GT(ds.dsBmih.biHeight, 0); // bottom-up like a bitmap file
    // Bottom row first in memory: blue.
    EXPECT_EQ(static_cast<std::uint32_t*>(ds.dsBm.bmBits)[0], 0xFF0000FFu);
    DeleteObject(bmp);

    // Asking for 16 x 16 takes the red entry.
    HICON icon = icon_from_image_bytes(read_all(data("sizes.ico")), 16, 16);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObject(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(static_cast<std::uint32_t*>(bm.bmBits)[0], 0xFFFF0000u); // the red 16 x 16 entry
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    EXPECT_EQ(bitmap_from_image_bytes("not an image"), nullptr);
}

} // namespace

namespace {

// Widens one byte per character, so it only suits ASCII paths.
std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

TEST(Icons, LoadImageSizesAndBitmaps) {
    struct Case {
        int cx, cy;
        UINT flags;
        int width;
        COLORREF top_left;
        const char* why;
    } cases[] = {
        {0, 0, LR_LOADFROMFILE, 32, RGB(0, 0, 255), "no size: the system icon size entry, as is"},
        {48, 48, LR_LOADFROMFILE, 48, RGB(0, 255, 0), "app icons take the 48 entry"},
        {24, 24, LR_LOADFROMFILE, 24, RGB(0, 0, 255), "scaled down from the nearest larger"},
        {0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE, 32, RGB(0, 0, 255), "default size"},
    };
    for (const Case& c : cases) {
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, wide(data("sizes.ico")).c_str(), IMAGE_ICON, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr) << c.why;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObject(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width) << c.why;
        std::uint32_t px = static_cast<std::uint32_t*>(bm.bmBits)[0];
        // COLORREF is 0x00BBGGRR and the bitmap word is 0xAARRGGBB, so red and blue swap: RGB(0,
        // 0, 255) = 0xFF0000 becomes 0x0000FF.
        EXPECT_EQ(px & 0xFFFFFF,
                  ((c.top_left & 0xFF) << 16) | (c.top_left & 0xFF00) | ((c.top_left >> 16) & 0xFF))
            << c.why;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // Without LR_LOADFROMFILE a name is a module resource, which is not ours.
    EXPECT_EQ(LoadImageW(nullptr, wide(data("sizes.ico")).c_str(), IMAGE_ICON, 0, 0, 0), nullptr);

    HBITMAP bmp = static_cast<HBITMAP>(
        LoadImageW(nullptr, wide(data("opaque.bmp")).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The BMP's top row is red and its bottom row blue, as in the loader test.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

} // namespace
