// Off-screen DCs for flicker-free painting.
#pragma once

#include "controls_export.h"
#include "framework/dc.h"

// A memory DC with a bitmap of a given size, compatible with the screen. The
// owner copies the content out itself; destruction deselects the bitmap and
// deletes bitmap and DC.
class CONTROLS_API CMemDC : public CDC {
public:
    CMemDC(int width, int height);
    ~CMemDC() override;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Double buffering over a target DC: drawing goes to a bitmap of the
// target's clip box (same mapping mode, window origin at the box's corner),
// filled first with the target's background colour and copied back on
// destruction. Over a printer DC it draws straight into the target.
class CONTROLS_API CMemDC1 : public CDC {
public:
    explicit CMemDC1(CDC* target);
    ~CMemDC1() override;
    CMemDC1* operator->() { return this; }
    operator CMemDC1*() { return this; }
    bool IsMemoryDC() const { return m_bMemDC; }
    const CRect& GetRect() const { return m_rect; }

private:
    CDC* m_pDC = nullptr;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    CRect m_rect;
    bool m_bMemDC = false;
};
