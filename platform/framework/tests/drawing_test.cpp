/*
 * Tests the drawing wrappers on small memory DCs and images whose every pixel is known. It covers
 * rectangle arithmetic, solid fills and 3D edges read back pixel by pixel, fonts and clip regions
 * selected into a DC, and the temporary wrappers that FromHandle creates and DeleteTempMap frees.
 * The CImage tests cover loading files from the gfx test data folder, drawing, transparent and
 * stretched copies, and saving. They also check when the image decoder starts and stops, and how
 * many DCs the DC cache keeps.
 */
#include "framework/dc.h"
#include "framework/image.h"
#include "gfx/image_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::wstring data(const char* name) {
    // The path is widened byte by byte, which keeps the characters unchanged only for ASCII paths.
    std::string s = std::string(TV_SOURCE_DIR) + "/platform/gfx/tests/data/" + name;
    return std::wstring(s.begin(), s.end());
}

TEST(Geometry, RectMembers) {
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    // The centre of (10,20)-(30,60) is ((10+30)/2, (20+60)/2) = (20, 40).
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20))); // right edge excluded
    // TopLeft returns a reference into the rectangle, so assigning to it moves left and top while
    // right and bottom stay put.
    r.TopLeft() = CPoint(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 30, 60));
    r.DeflateRect(5, 5);
    EXPECT_EQ(r, CRect(5, 5, 25, 55));
    // InflateRect(l, t, r, b) grows each side by its own amount: (5-1, 5-2, 25+3, 55+4) = (4, 3,
    // 28, 59).
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(4, 3, 28, 59));
    r.OffsetRect(-4, -3);
    // Offsetting by (-4, -3) moves the bottom-right corner from (28, 59) to (24, 56).
    EXPECT_EQ(r.BottomRight(), CPoint(24, 56));
    CRect i;
    // The two rectangles only share the line x = 5, and right edges are excluded, so they do not
    // intersect and the result is emptied.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(5, 0, 9, 5)));
    EXPECT_TRUE(i.IsRectEmpty());
    CRect u;
    u.UnionRect(CRect(0, 0, 0, 0), CRect(2, 2, 4, 4)); // empty rectangles do not count
    EXPECT_EQ(u, CRect(2, 2, 4, 4));
    // The conversion to LPCRECT points at the CRect's own fields.
    LPCRECT p = u;
    EXPECT_EQ(p->left, 2);
}

// Gives each test an 8 x 8 white bitmap selected into a memory DC; TearDown selects the original
// bitmap back before the fixture's bitmap is destroyed.
class MemoryDc : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 8, 8));
        // old is the DC's default bitmap, kept so it can be restored in TearDown.
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    }
    void TearDown() override { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(MemoryDc, FillSolidRectLeavesTheBackgroundColourSet) {
    // The fill goes through the background colour and leaves it set; it covers (1,1) to (2,2) and
    // excludes the right and bottom edges, so (3,3) stays white.
    dc.FillSolidRect(CRect(1, 1, 3, 3), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
}

TEST_F(MemoryDc, Draw3dRectColoursItsEdges) {
    dc.Draw3dRect(CRect(0, 0, 4, 4), RGB(255, 0, 0), RGB(0, 0, 255));
    // The first colour draws the top and left edges and the second the bottom and right edges,
    // which also take the corners (3,0) and (0,3); the interior stays white.
    const char* expect[] = {"TTTB", "T..B", "T..B", "BBBB"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            COLORREF c = dc.GetPixel(x, y);
            char got = c == RGB(255, 0, 0) ? 'T' : c == RGB(0, 0, 255) ? 'B' : '.';
            EXPECT_EQ(got, expect[y][x]) << x << "," << y;
        }
}

TEST_F(MemoryDc, ObjectsAndHandles) {
    CFont font;
    // A height of -12 asks for a 12-pixel character height, and weight 700 is bold, which
    // GetLogFont reports back.
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"微软雅黑"));
    LOGFONTW lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 700);
    // SelectObject returns the previous font so it can be selected back before font is destroyed.
    CFont* prev = dc.SelectObject(&font);
    EXPECT_EQ(dc.GetCurrentFont()->m_hObject, font.m_hObject);
    EXPECT_EQ(dc.GetTextExtent(CString(L"中文")).cx, 26); // synthesised bold: 12 + 1 each
    dc.SelectObject(prev);

    // FromHandle gives the attached object; temporaries never delete the DC.
    EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
    HDC raw = CreateCompatibleDC(nullptr);
    // A handle no object is attached to gets a temporary wrapper; DeleteTempMap frees only that
    // wrapper, so DeleteDC on the raw handle still succeeds.
    CDC* temp = CDC::FromHandle(raw);
    EXPECT_EQ(temp->GetSafeHdc(), raw);
    CDC::DeleteTempMap();
    EXPECT_TRUE(DeleteDC(raw)); // still alive after the wrapper went
    CRgn a, b;
    a.CreateRectRgn(0, 0, 4, 4);
    // The 4 x 4 rounded corners cut off the corner pixels, so the intersection with the square is
    // a complex region that leaves out (0,0) and keeps (1,0).
    b.CreateRoundRectRgn(0, 0, 5, 5, 4, 4);
    CRgn both;
    // CombineRgn needs an existing destination region, so an empty one is made first.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), COMPLEXREGION);
    EXPECT_FALSE(both.PtInRegion(0, 0));
    EXPECT_TRUE(both.PtInRegion(1, 0));
    dc.SelectClipRgn(&both);
    // With the region selected, the black fill reaches only pixels inside it; (0,0) lies in the
    // cut-off corner and stays white.
    dc.FillSolidRect(0, 0, 8, 8, 0);
    dc.SelectClipRgn(nullptr);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(1, 1), 0u);
}

TEST(GdiObjects, TemporaryWrappersNeverDeleteWhatTheyWrap) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    CBrush* wrapper = CBrush::FromHandle(brush);
    // FromHandle hands back the same wrapper for a handle until the temp map is cleared, and
    // clearing it leaves the brush alive, as the type check and DeleteObject show.
    EXPECT_EQ(wrapper, CBrush::FromHandle(brush));
    CGdiObject::DeleteTempMap(); // no temporary pointer is held past this
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    {
        // A brush built from a colour owns its handle; after Detach its destructor leaves the
        // handle alone, so the DeleteObject below deletes it once.
        CBrush owned(RGB(4, 5, 6));
        HGDIOBJ h = owned.m_hObject;
        EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BRUSH));
        EXPECT_EQ(owned.Detach(), h); // detached: the caller owns it now
        EXPECT_TRUE(DeleteObject(h));
    }
}

TEST(Image, LoadIsBottomUpStraightAndKeepsTheAlphaFlag) {
    CImage image;
    EXPECT_TRUE(image.IsNull());
    ASSERT_EQ(image.Load(data("alpha.png").c_str()), S_OK);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(image.GetBPP(), 32);
    EXPECT_TRUE(image.HasAlphaChannel());
    // The loaded 2 x 1 PNG becomes a 32 bpp bottom-up bitmap, hence the negative pitch.
    EXPECT_LT(image.GetPitch(), 0);
    auto* px = static_cast<std::uint8_t*>(image.GetBits());
    // Bytes are in blue, green, red, alpha order and are not premultiplied, so red stays 200
    // beside an alpha of 128.
    EXPECT_EQ(px[2], 200); // straight red
    EXPECT_EQ(px[3], 128);

    CImage bmp;
    ASSERT_EQ(bmp.Load(data("opaque.bmp").c_str()), S_OK);
    EXPECT_FALSE(bmp.HasAlphaChannel());
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(255, 0, 0));
    // GetPixel counts y from the top whatever the storage order.
    EXPECT_EQ(bmp.GetPixel(0, 1), RGB(0, 0, 255));
    // GetBits + y * pitch walks rows from the top in both orientations.
    auto* row1 = static_cast<std::uint8_t*>(bmp.GetBits()) + bmp.GetPitch();
    EXPECT_EQ(row1[0], 255); // blue byte of the bottom row

    CImage missing;
    // A failed load returns an error and leaves the image null.
    EXPECT_NE(missing.Load(L"/nonexistent.png"), S_OK);
    EXPECT_TRUE(missing.IsNull());
}

TEST(Image, DrawsThroughCachedDcs) {
    CImage src;
    // A negative height makes a top-down image.
    ASSERT_TRUE(src.Create(4, -4, 32, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, x < 2 ? RGB(255, 0, 255) : RGB(0, 200, 0));
    CImage dst;
    ASSERT_TRUE(dst.Create(4, 4, 32, 0));
    HDC d = dst.GetDC();
    HDC again = dst.GetDC(); // nested GetDC returns the same DC
    EXPECT_EQ(d, again);
    // Each GetDC needs its own ReleaseDC; after this release one GetDC is still outstanding, so d
    // stays valid until the second release at the end.
    dst.ReleaseDC();
    PatBlt(d, 0, 0, 4, 4, WHITENESS);
    // Magenta is the transparent colour, so the left half keeps the white background and only the
    // green right half is copied.
    EXPECT_TRUE(src.TransparentBlt(d, 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(GetPixel(d, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d, 3, 3), RGB(0, 200, 0));
    EXPECT_TRUE(src.Draw(d, 0, 0, 2, 2, 0, 0, 4, 4)); // no alpha: a stretched copy
    // Shrinking 4 x 4 to 2 x 2 maps destination column 1 to source column 2, which is green.
    EXPECT_EQ(GetPixel(d, 1, 0), RGB(0, 200, 0));
    dst.ReleaseDC();

    std::string path = testing::TempDir() + "/cimage.png";
    // The file is saved by its extension and loaded back to check a pixel, then removed.
    EXPECT_EQ(dst.Save(std::wstring(path.begin(), path.end()).c_str()), S_OK);
    CImage back;
    ASSERT_EQ(back.Load(std::wstring(path.begin(), path.end()).c_str()), S_OK);
    EXPECT_EQ(back.GetPixel(3, 3), RGB(0, 200, 0));
    std::remove(path.c_str());
}

TEST(Image, DecoderRunsWhileImagesLive) {
    // Counts are compared with the value at the start, so images from earlier tests do not matter.
    int starts = tv::gfx::image_decoder_start_count();
    {
        CImage a;
        ASSERT_EQ(a.Load(data("alpha.png").c_str()), S_OK);
        // The decoder runs while any image lives; it stops when the last image is destroyed and
        // starts again on the next load.
        EXPECT_TRUE(tv::gfx::image_decoder_running());
        EXPECT_EQ(tv::gfx::image_decoder_start_count(), starts + 1);
    }
    EXPECT_EQ(CImage::LiveImageCount(), 0);
    EXPECT_FALSE(tv::gfx::image_decoder_running()); // the last image stopped it
    CImage b;
    ASSERT_EQ(b.Load(data("alpha.png").c_str()), S_OK);
    EXPECT_EQ(tv::gfx::image_decoder_start_count(), starts + 2); // loading starts it again
}

} // namespace

namespace {

TEST(Image, DcCacheKeepsFourDcs) {
    // Six images drawn at once need six DCs; four go back to the cache and
    // are handed out again, the other two are deleted.
    std::vector<std::unique_ptr<CImage>> images;
    std::vector<HDC> first;
    for (int i = 0; i < 6; ++i) {
        images.push_back(std::make_unique<CImage>());
        ASSERT_TRUE(images.back()->Create(2, 2, 32, 0));
        // All six DCs are held at the same time, so each image gets a DC of its own.
        first.push_back(images.back()->GetDC());
    }
    for (auto& image : images)
        image->ReleaseDC();
    int live = 0;
    for (HDC dc : first)
        live += GetObjectType(dc) == OBJ_MEMDC;
    EXPECT_EQ(live, 4); // the cache's four; the other two were deleted
    int reused = 0;
    for (auto& image : images) {
        HDC dc = image->GetDC();
        reused += std::count(first.begin(), first.end(), dc) > 0;
    }
    // GE rather than EQ: a newly made DC may also match a handle in first.
    EXPECT_GE(reused, 4);
    for (auto& image : images)
        image->ReleaseDC();
}

} // namespace
