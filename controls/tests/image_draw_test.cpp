/*
 * Checks the image helpers and memory DCs against small picture files and an 8 x 8 white memory-DC
 * target. LoadPngX premultiplies colour by alpha, while LoadImagePlain keeps the file's values.
 * The draw helpers key, blend or average a strip onto the target. CMemDC1 buffers the clip box and
 * copies it back when it leaves scope. Each expected pixel is worked by hand from known source
 * colours.
 */
#include "image_draw.h"
#include "mem_dc.h"

#include "gfx/image_loader.h"

#include <gtest/gtest.h>

namespace {

// Widens one char per wchar_t, so only ASCII paths come through intact.
std::wstring data(const char* name) {
    std::string s = std::string(TV_SOURCE_DIR) + "/platform/gfx/tests/data/" + name;
    return std::wstring(s.begin(), s.end());
}

// A screen-like target: a memory DC over an 8 x 8 white bitmap.
class Target : public testing::Test {
protected:
    // The previous object is kept so TearDown can put it back, leaving the bitmap unselected when
    // it is destroyed.
    void SetUp() override {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 8, 8);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    }
    void TearDown() override { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST(ImageHelpers, LoadPngXPremultipliesInPlace) {
    CImage image;
    ASSERT_EQ(LoadPngX(data("alpha.png").c_str(), image), 1);
    ASSERT_LT(image.GetPitch(), 0);                  // bottom-up: rows walked through the pitch
    // Premultiplied red: 200 * 128 / 255 is about 100.4, which reads as 100.
    EXPECT_EQ(image.GetPixel(0, 0), RGB(100, 0, 0)); // red 200 at alpha 128
    // GetBits points at the top row even with a negative pitch, so bytes 0 to 3 are pixel (0, 0)
    // in B, G, R, A order and byte 7 is the alpha of pixel (1, 0).
    auto* px = static_cast<std::uint8_t*>(image.GetBits());
    EXPECT_EQ(px[3], 128);                         // alpha unchanged
    EXPECT_EQ(image.GetPixel(1, 0), RGB(0, 0, 0)); // fully transparent -> black
    EXPECT_EQ(px[7], 0);

    // Without alpha nothing is multiplied.
    CImage opaque;
    ASSERT_EQ(LoadPngX(data("opaque.bmp").c_str(), opaque), 1);
    EXPECT_EQ(opaque.GetPixel(0, 0), RGB(255, 0, 0));

    CImage missing;
    EXPECT_EQ(LoadPngX(L"/no/such.png", missing), 0);
    EXPECT_TRUE(missing.IsNull());
    CImage broken;
    EXPECT_FALSE(LoadImagePlain(data("broken.png").c_str(), broken));
    EXPECT_TRUE(broken.IsNull());
}

TEST(ImageHelpers, PlainLoaderStartsAndStopsTheDecoder) {
    // The count is read relative to the start, since earlier tests may have started the decoder
    // already.
    int starts = tv::gfx::image_decoder_start_count();
    {
        CImage* image = new CImage;
        ASSERT_TRUE(LoadImagePlain(data("alpha.png").c_str(), *image));
        EXPECT_EQ(image->GetPixel(0, 0), RGB(200, 0, 0)); // plain: not premultiplied
        EXPECT_TRUE(tv::gfx::image_decoder_running());
        delete image;
    }
    EXPECT_FALSE(tv::gfx::image_decoder_running());
    CImage again;
    ASSERT_TRUE(LoadImagePlain(data("alpha.png").c_str(), again));
    EXPECT_TRUE(tv::gfx::image_decoder_running());
    // Two loads give two starts because deleting the only live image stopped the decoder in
    // between.
    EXPECT_EQ(tv::gfx::image_decoder_start_count(), starts + 2);
}

TEST_F(Target, BlendKeyAndAlphaDraws) {
    CImage strip;
    ASSERT_TRUE(strip.Create(2, 1, 32, 0));
    strip.SetPixel(0, 0, RGB(255, 0, 255));
    strip.SetPixel(1, 0, RGB(255, 255, 255));

    dc.FillSolidRect(0, 0, 8, 8, 0x9BAA50);
    // The 2 x 1 strip is stretched to 4 x 2, so the white source pixel covers columns 2 and 3 of
    // both rows.
    EXPECT_TRUE(DrawImageKeyed(strip, dc, CRect(0, 0, 4, 2), CRect(0, 0, 2, 1)));
    EXPECT_EQ(dc.GetPixel(0, 0), 0x9BAA50u); // magenta left the theme colour
    EXPECT_EQ(dc.GetPixel(3, 1), RGB(255, 255, 255));

    dc.FillSolidRect(0, 0, 8, 8, 0x9BAA50);
    EXPECT_TRUE(BlendImage(strip, dc, CRect(0, 0, 1, 1), CRect(1, 0, 2, 1), 80));
    // Constant alpha 80 of 255 over 0x9BAA50 (red 0x50, green 0xAA, blue 0x9B): red 80 + 175 * 80
    // / 255 gives 0x87, green 170 + 85 * 80 / 255 gives 0xC5, blue 155 + 100 * 80 / 255 gives
    // 0xBA.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0x87, 0xC5, 0xBA)); // white at 80 over the theme

    CImage icon;
    ASSERT_EQ(LoadPngX(data("alpha.png").c_str(), icon), 1);
    dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    EXPECT_TRUE(DrawImageAlpha(icon, dc, CRect(0, 0, 2, 1), CRect(0, 0, 2, 1)));
    // Premultiplied red 100 at alpha 128 over white: each channel gains 255 * 127 / 255 = 127,
    // giving 227, 127, 127.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(227, 127, 127));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));

    CImage empty;
    EXPECT_FALSE(DrawImageAlpha(empty, dc, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)));
    // Shrinking both strip pixels into one averages them; green (0 + 255) / 2 = 127.5 shows as
    // 128.
    EXPECT_TRUE(DrawThumbnail(strip, dc, CRect(0, 0, 1, 1), CRect(0, 0, 2, 1)));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 128, 255)); // magenta and white averaged
}

TEST_F(Target, MemDc1BuffersTheClipBox) {
    dc.IntersectClipRect(2, 2, 6, 5);
    dc.SetBkColor(RGB(0, 0, 255));
    {
        CMemDC1 mem(&dc);
        ASSERT_TRUE(mem.IsMemoryDC());
        EXPECT_NE(mem.GetSafeHdc(), dc.GetSafeHdc());
        EXPECT_EQ(mem.GetRect(), CRect(2, 2, 6, 5));
        // Same logical coordinates as the target; nothing shows before the copy.
        mem.FillSolidRect(3, 3, 1, 1, RGB(255, 0, 0));
        EXPECT_EQ(mem.GetPixel(2, 2), RGB(0, 0, 255)); // pre-filled with the bk colour
        EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
    }
    // The whole buffer is copied back, background fill included, so (2, 2) turns blue as well.
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
    dc.SelectClipRgn(nullptr);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255)); // outside the clip box: untouched
}

TEST_F(Target, MemDc1OverAPrinterDrawsStraight) {
    dc.m_bPrinting = TRUE;
    {
        CMemDC1 mem(&dc);
        EXPECT_FALSE(mem.IsMemoryDC());
        EXPECT_EQ(mem.GetSafeHdc(), dc.GetSafeHdc());
        mem.FillSolidRect(0, 0, 1, 1, RGB(0, 255, 0));
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 255, 0)); // no bitmap in between
    }
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 255, 0)); // the target DC survives
    dc.m_bPrinting = FALSE;
}

TEST(MemDc, SizedBitmapIsSelected) {
    CMemDC mem(5, 3);
    EXPECT_EQ(mem.GetWidth(), 5);
    BITMAP bm{};
    ASSERT_TRUE(mem.GetCurrentBitmap()->GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    mem.FillSolidRect(0, 0, 5, 3, RGB(9, 9, 9));
    EXPECT_EQ(mem.GetPixel(4, 2), RGB(9, 9, 9));
}

} // namespace
