// CImageList: a row of equally sized images, drawn one at a time. Masked
// lists make the pixels of the mask colour transparent when images are added.
#pragma once

#include "framework/dc.h"

#include <memory>
#include <vector>

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001

namespace tv::gfx {
class Surface;
}

class CImageList {
public:
    CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList();

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    // Cuts the bitmap into images of the list's width, left to right; with a
    // masked list, pixels of `mask` become transparent. Returns the index of
    // the first image added, or -1.
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon);
    int GetImageCount() const { return int(images_.size()); }
    BOOL GetIconSize(int* cx, int* cy) const;
    BOOL Draw(CDC* dc, int index, POINT at, UINT style) const;
    // A new icon of image `index`; the caller destroys it.
    HICON ExtractIcon(int index) const;
    operator bool() const { return created_; }

private:
    int cx_ = 0, cy_ = 0;
    bool masked_ = false;
    bool created_ = false;
    std::vector<std::shared_ptr<tv::gfx::Surface>> images_; // premultiplied
};
