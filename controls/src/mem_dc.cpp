/*
 * Two off-screen drawing surfaces. CMemDC is a standalone memory DC with a bitmap of a given size;
 * callers draw on it and copy it out themselves. CMemDC1 wraps a target DC, buffers the target's
 * clip box, and copies the result back in its destructor. When printing, it draws straight into
 * the target's handles instead.
 */
#include "mem_dc.h"

CMemDC::CMemDC(int width, int height) : m_nWidth(width), m_nHeight(height) {
    if (!CreateCompatibleDC(nullptr))
        return;
    if (m_bitmap.CreateCompatibleBitmap(this, width, height))
        m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap);
}

CMemDC::~CMemDC() {
    // The original bitmap is selected back first, because a bitmap still selected into a DC cannot
    // be deleted.
    if (m_hDC && m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

CMemDC1::CMemDC1(CDC* target) : m_pDC(target) {
    if (!target || !target->GetSafeHdc())
        return;
    // Only the clip box is buffered, so the bitmap covers just the area being repainted.
    target->GetClipBox(&m_rect);
    m_bMemDC = !target->IsPrinting();
    if (m_bMemDC) {
        CreateCompatibleDC(target);
        CRect device = m_rect;
        target->LPtoDP(&device);
        if (m_bitmap.CreateCompatibleBitmap(target, device.Width(), device.Height()))
            m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap);
        SetMapMode(target->GetMapMode());
        // Moving the origin to the clip box corner lets drawing in the target's logical
        // coordinates land correctly in the smaller bitmap.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        // Printing: draw straight into the target, which stays the target's.
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
    }
    // Starts from the target's background colour, so undrawn areas match the target.
    FillSolidRect(m_rect, target->GetBkColor());
}

CMemDC1::~CMemDC1() {
    if (!m_pDC || !m_hDC)
        return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                      m_rect.top, SRCCOPY);
        if (m_hOldBitmap)
            ::SelectObject(m_hDC, m_hOldBitmap);
        m_bitmap.DeleteObject();
        DeleteDC();
    } else {
        // Never delete the target's DC.
        m_hDC = m_hAttribDC = nullptr;
    }
}
