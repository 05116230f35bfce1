// Our DC operations next to pixman/cairo doing the same pixels.
#include "gfx/gdi.h"
#include "gfx/surface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <string>
#include <vector>

namespace {

constexpr int kSize = 512;

// A memory DC over a kSize x kSize DIB whose pixels pixman can see too.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
    pixman_image_t* image = nullptr;
    // A negative height makes the DIB top-down, so row 0 comes first in memory, as pixman expects;
    // at 32 bits per pixel the stride is exactly w * 4 with no padding.
    explicit Canvas(int w = kSize, int h = kSize) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        // The alpha steps by 7 and wraps at 256, and each colour channel is a fraction of it, so
        // every pixel is validly premultiplied; for example i = 1 gives a = 7 and the pixel
        // 0x07030201.
        for (int i = 0; i < w * h; ++i) {
            std::uint32_t a = (i * 7) & 0xFF;
            bits[i] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | (a / 4); // premultiplied
        }
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        // pixman wraps the same bits without copying, so the GDI calls and the pixman calls read
        // and write the same pixels.
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
    }
    // The pixman image is released and the old bitmap reselected before the DIB is deleted, since
    // deleting it frees the bits both views share.
    ~Canvas() {
        pixman_image_unref(image);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
};

// Counting pixels per iteration puts every pair on the same per-pixel rate in the report.
void pixels(benchmark::State& state, long per_iteration) {
    state.SetItemsProcessed(state.iterations() * per_iteration);
}

void BM_OursAlphaBlendConstant(benchmark::State& state) {
    Canvas dst, src;
    // Without AC_SRC_ALPHA only the constant 80 is used and the source's own alpha is ignored.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 80, 0};
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize, kSize, bf);
    pixels(state, kSize * kSize);
}
void BM_PixmanAlphaBlendConstant(benchmark::State& state) {
    Canvas dst, src;
    // The x8r8g8b8 view over the same bits ignores their alpha byte, matching the constant-alpha
    // blend; 80 * 257 = 20560 is 80/255 of 65535 on pixman's 16-bit colour scale.
    pixman_image_t* opaque =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kSize, kSize, src.bits, kSize * 4);
    pixman_color_t c{0, 0, 0, 80 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, opaque, mask, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
    pixman_image_unref(mask);
    pixman_image_unref(opaque);
    pixels(state, kSize * kSize);
}

void BM_OursAlphaBlendPerPixel(benchmark::State& state) {
    Canvas dst, src;
    // A constant of 255 with AC_SRC_ALPHA leaves only the per-pixel premultiplied alpha at work,
    // which is plain OVER of src.image.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize, kSize, bf);
    pixels(state, kSize * kSize);
}
void BM_PixmanAlphaBlendPerPixel(benchmark::State& state) {
    Canvas dst, src;
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 kSize, kSize);
    pixels(state, kSize * kSize);
}

// Stretched per-pixel blend (skin slices stretched over a border).
void BM_OursAlphaBlendStretched(benchmark::State& state) {
    Canvas dst, src;
    // Both alphas apply: per-pixel from the source and the constant 80, with a 256 x 256 source
    // region stretched to 512 x 512.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 80, AC_SRC_ALPHA};
    for (auto _ : state)
        AlphaBlend(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize / 2, kSize / 2, bf);
    pixels(state, kSize * kSize);
}
void BM_PixmanAlphaBlendStretched(benchmark::State& state) {
    Canvas dst, src;
    pixman_transform_t t;
    // pixman's transform maps destination to source coordinates, so a 0.5 scale reads source pixel
    // 128 for destination pixel 256, a 2x enlargement with the nearest filter.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src.image, &t);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_color_t c{0, 0, 0, 80 * 257};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, mask, dst.image, 0, 0, 0, 0, 0, 0,
                                 kSize, kSize);
    pixman_image_unref(mask);
    pixels(state, kSize * kSize);
}

constexpr int kThumbW = 95, kThumbH = 85;

void BM_OursStretchHalftone(benchmark::State& state) {
    Canvas dst(kThumbW, kThumbH), src;
    // HALFTONE averages the source pixels under each destination pixel, the counterpart of the box
    // filter below.
    SetStretchBltMode(dst.dc, HALFTONE);
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, kThumbW, kThumbH, src.dc, 0, 0, kSize, kSize, SRCCOPY);
    // The count is source pixels, since a shrink's work follows what is read, not the 95 x 85 it
    // writes.
    pixels(state, kSize * kSize);
}
void BM_PixmanStretchBox(benchmark::State& state) {
    Canvas dst(kThumbW, kThumbH), src;
    // The scales here are about 5.39 (512 / 95) and 6.02 (512 / 85) source pixels per destination
    // pixel.
    double sx = double(kSize) / kThumbW, sy = double(kSize) / kThumbH;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(src.image, &t);
    int n = 0;
    // Box kernels in both directions, with one subsample bit each; n receives the number of values
    // in the returned array.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 1, 1);
    // set_filter keeps its own copy of the parameters, which is why the array can be freed
    // straight after.
    pixman_image_set_filter(src.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 kThumbW, kThumbH);
    pixels(state, kSize * kSize);
}

void BM_OursTransparentBlt(benchmark::State& state) {
    Canvas dst, src;
    for (auto _ : state)
        TransparentBlt(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize, kSize, RGB(255, 0, 255));
    pixels(state, kSize * kSize);
}
// pixman has no colour key; the nearest work is a per-pixel OVER.
void BM_PixmanOverForKeyedCopy(benchmark::State& state) {
    Canvas dst, src;
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 kSize, kSize);
    pixels(state, kSize * kSize);
}

void BM_OursBitBlt(benchmark::State& state) {
    Canvas dst, src;
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, SRCCOPY);
    pixels(state, kSize * kSize);
}
void BM_PixmanCopy(benchmark::State& state) {
    Canvas dst, src;
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 kSize, kSize);
    pixels(state, kSize * kSize);
}

void BM_OursFillSolidRect(benchmark::State& state) {
    Canvas dst;
    RECT r{0, 0, kSize, kSize};
    for (auto _ : state) {
        // ExtTextOutW with ETO_OPAQUE and no text just fills r with the background colour;
        // COLORREF 0x9BAA50 is red 0x50, green 0xAA, blue 0x9B, the same opaque colour as pixman's
        // ARGB 0xFF50AA9B.
        SetBkColor(dst.dc, 0x9BAA50);
        ExtTextOutW(dst.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    pixels(state, kSize * kSize);
}
void BM_PixmanFill(benchmark::State& state) {
    Canvas dst;
    // pixman_fill takes its stride in 32-bit units, hence kSize and not kSize * 4.
    for (auto _ : state)
        pixman_fill(dst.bits, kSize, 32, 0, 0, kSize, kSize, 0xFF50AA9B);
    pixels(state, kSize * kSize);
}

// The 100 labels are built once and shared by both text benchmarks; each is two words, for example
// i = 1 gives words[1] + words[4].
const std::vector<std::wstring>& strings() {
    static std::vector<std::wstring> s = [] {
        const wchar_t* words[] = {L"推荐应用",     L"我的应用", L"快捷方式", L"应用宝库",
                                  L"增加快捷方式", L"游戏",     L"视频",     L"新闻",
                                  L"工具",         L"评分"};
        std::vector<std::wstring> v;
        for (int i = 0; i < 100; ++i)
            v.push_back(std::wstring(words[i % 10]) + words[(i * 3 + 1) % 10]);
        return v;
    }();
    return s;
}

void BM_OursDrawText100Chinese(benchmark::State& state) {
    Canvas dst;
    // A negative height asks for a 12-pixel character height, which matches cairo's font size of
    // 12 below.
    HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    SelectObject(dst.dc, font);
    SetBkMode(dst.dc, TRANSPARENT);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            // The labels fill 5 columns 100 pixels wide and 20 rows 24 pixels high; for example i
            // = 7 gets {200, 24, 300, 48}, and the last row ends at 480, inside the 512-pixel
            // canvas.
            RECT r{(i % 5) * 100, (i / 5) * 24, (i % 5) * 100 + 100, (i / 5) * 24 + 24};
            DrawTextW(dst.dc, strings()[i].c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    state.SetItemsProcessed(state.iterations() * 100);
    // The stock font is selected back in first, so the created font is no longer selected in the
    // DC when it is deleted.
    SelectObject(dst.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(font);
}
void BM_CairoShowText100Chinese(benchmark::State& state) {
    Canvas dst;
    // cairo draws onto the canvas's own bits, so both sides render into the same kind of 32-bit
    // premultiplied pixels.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(dst.bits), CAIRO_FORMAT_ARGB32, kSize, kSize, kSize * 4);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::vector<std::string> utf8;
    for (const auto& w : strings()) {
        std::string u;
        // The UTF-8 conversion is done by hand and only once, outside the timed loop; every
        // character in strings() is at or above 0x800, so each becomes three bytes.
        for (wchar_t c : w) {
            if (c < 0x800) {
                u += char(0xC0 | (c >> 6));
                u += char(0x80 | (c & 0x3F));
            } else {
                u += char(0xE0 | (c >> 12));
                u += char(0x80 | ((c >> 6) & 0x3F));
                u += char(0x80 | (c & 0x3F));
            }
        }
        utf8.push_back(u);
    }
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            // Centred like DT_CENTER | DT_VCENTER: measure, then draw.
            cairo_text_extents_t e;
            cairo_text_extents(cr, utf8[i].c_str(), &e);
            // x centres the advance width in a 100-pixel cell; y is the row top plus 16, a
            // baseline that roughly centres 12-pixel text in a 24-pixel row.
            cairo_move_to(cr, (i % 5) * 100 + (100 - e.x_advance) / 2, (i / 5) * 24 + 16);
            cairo_show_text(cr, utf8[i].c_str());
        }
    state.SetItemsProcessed(state.iterations() * 100);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// Each of our benchmarks is registered next to its pixman or cairo counterpart, so the pairs sit
// side by side in the output.
BENCHMARK(BM_OursAlphaBlendConstant);
BENCHMARK(BM_PixmanAlphaBlendConstant);
BENCHMARK(BM_OursAlphaBlendPerPixel);
BENCHMARK(BM_PixmanAlphaBlendPerPixel);
BENCHMARK(BM_OursAlphaBlendStretched);
BENCHMARK(BM_PixmanAlphaBlendStretched);
BENCHMARK(BM_OursStretchHalftone);
BENCHMARK(BM_PixmanStretchBox);
BENCHMARK(BM_OursTransparentBlt);
BENCHMARK(BM_PixmanOverForKeyedCopy);
BENCHMARK(BM_OursBitBlt);
BENCHMARK(BM_PixmanCopy);
BENCHMARK(BM_OursFillSolidRect);
BENCHMARK(BM_PixmanFill);
BENCHMARK(BM_OursDrawText100Chinese);
BENCHMARK(BM_CairoShowText100Chinese);

} // namespace

BENCHMARK_MAIN();
