/*
 * A progress bar with no window of its own. It keeps a rectangle in parent coordinates, and the
 * parent's paint code calls Draw with its DC. Each setter invalidates that rectangle on the
 * parent, while MoveWindow only stores the new rectangle. Draw builds the bar in a memory bitmap:
 * the background, a fill proportional to the percentage, and the percentage label drawn twice with
 * different clip regions. The part over the fill uses the inverse of the fill colour and the rest
 * uses the DC's default text colour.
 */
#include "VirtualProgressCtrl.h"

#include "mem_dc.h"
#include "skin_common.h"

CVirtualProgressCtrl::CVirtualProgressCtrl(CWnd* parent) : m_pParent(parent) {}

void CVirtualProgressCtrl::Invalidate() {
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->InvalidateRect(&m_rect, TRUE);
}

void CVirtualProgressCtrl::SetPercent(unsigned percent) {
    m_nPercent = percent;
    Invalidate();
}

void CVirtualProgressCtrl::SetProgressColor(COLORREF color) {
    m_crProgress = color;
    Invalidate();
}

void CVirtualProgressCtrl::SetVisible(BOOL visible) {
    // Compares truthiness, so any two nonzero values count as equal and cause no repaint.
    if (!visible == !m_bVisible)
        return;
    m_bVisible = visible;
    Invalidate();
}

void CVirtualProgressCtrl::MoveWindow(int x, int y, int cx, int cy) {
    m_rect.SetRect(x, y, x + cx, y + cy);
}

void CVirtualProgressCtrl::Draw(CDC* dc) {
    if (!m_bVisible || !dc || m_rect.IsRectEmpty())
        return;
    // Composed in a bitmap of the bar's own size, so the label's clipping
    // never touches the caller's drawing around the bar.
    int w = m_rect.Width(), h = m_rect.Height();
    CMemDC mem(w, h);
    CRect r(0, 0, w, h);
    mem.FillSolidRect(&r, m_crBkgnd);
    CString text;
    // The label shows the raw value, so 150 reads "150%" even though the fill stops at full.
    text.Format(L"%d%%", int(m_nPercent));
    // Percentages above 100 would paint past the bar; they fill it.
    unsigned percent = m_nPercent > 100 ? 100 : m_nPercent;
    // With w = 200 and 40 percent, x = 80, and the fill covers columns 1 to 78 inside a one-pixel
    // border. No fill is drawn while x is 2 or less.
    int x = int(percent / 100.0 * w);
    if (x - 1 > 1)
        mem.FillSolidRect(1, 1, x - 2, h - 2, m_crProgress);

    CFont font;
    tv::controls::CreateSkinFont(font, FW_NORMAL);
    CFont* oldFont = mem.SelectObject(&font);
    mem.SetBkMode(TRANSPARENT);
    COLORREF ownColor = mem.GetTextColor();
    int saved = mem.SaveDC();
    // The first pass keeps only the filled part; the second pass, after RestoreDC, excludes that
    // part so each half of the label gets its own colour.
    mem.ExcludeClipRect(x + 1, 0, w, h);
    // Every channel is at most 255, so the subtraction never borrows and inverts per channel:
    // RGB(40, 120, 200) gives RGB(215, 135, 55).
    mem.SetTextColor(RGB(255, 255, 255) - m_crProgress);
    mem.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    mem.RestoreDC(saved);
    saved = mem.SaveDC();
    mem.ExcludeClipRect(0, 0, x, h);
    mem.SetTextColor(ownColor);
    mem.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    mem.RestoreDC(saved);
    mem.SelectObject(oldFont);
    dc->BitBlt(m_rect.left, m_rect.top, w, h, &mem, 0, 0, SRCCOPY);
}
