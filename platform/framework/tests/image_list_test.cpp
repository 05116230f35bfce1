/*
 * Checks that CImageList cuts a masked bitmap strip into images of the list's size, draws an image
 * with its masked pixels left out, fails for an index past the end, and extracts an icon that
 * draws the same pixels.
 */
#include "framework/image_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageList, MaskedStripCutIntoImages) {
    // A 4 x 2 strip of two 2 x 2 images; magenta is the mask colour.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap strip;
    strip.CreateCompatibleBitmap(&mem, 4, 2);
    CBitmap* old = mem.SelectObject(&strip);
    mem.FillSolidRect(0, 0, 4, 2, RGB(255, 0, 255));
    mem.SetPixel(0, 0, RGB(10, 20, 30));
    mem.SetPixel(3, 1, RGB(40, 50, 60));
    // The strip is deselected before Add, since a bitmap still selected into a DC cannot be used
    // elsewhere.
    mem.SelectObject(old);

    CImageList list;
    ASSERT_TRUE(list.Create(2, 2, ILC_COLOR24 | ILC_MASK, 4, 1));
    // Add returns the index of the first image added, and a 4-wide strip with 2 x 2 images yields
    // two images.
    EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);

    CDC target;
    target.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&target, 4, 4);
    CBitmap* prev = target.SelectObject(&canvas);
    target.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
    EXPECT_TRUE(list.Draw(&target, 1, CPoint(1, 1), ILD_NORMAL));
    // Image 1 drawn at (1,1) puts its own pixel (1,1), which is strip pixel (3,1), at canvas
    // (2,2).
    EXPECT_EQ(target.GetPixel(2, 2), RGB(40, 50, 60));
    EXPECT_EQ(target.GetPixel(1, 1), RGB(255, 255, 255)); // masked pixel left the canvas
    // Index 2 is past the two images, so Draw fails.
    EXPECT_FALSE(list.Draw(&target, 2, CPoint(0, 0), ILD_NORMAL));

    HICON icon = list.ExtractIcon(0);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(DrawIconEx(target.GetSafeHdc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(target.GetPixel(0, 0), RGB(10, 20, 30));
    DestroyIcon(icon);
    target.SelectObject(prev);
}

} // namespace
