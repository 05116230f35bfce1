// CVirtualProgressCtrl: a progress bar without a window. The parent places it,
// sets its colours and visibility and calls Draw from its own paint code.
#pragma once

#include "controls_export.h"
#include "framework/wnd.h"

class CONTROLS_API CVirtualProgressCtrl {
public:
    explicit CVirtualProgressCtrl(CWnd* parent);
    CVirtualProgressCtrl(const CVirtualProgressCtrl&) = default;
    CVirtualProgressCtrl& operator=(const CVirtualProgressCtrl&) = default;
    ~CVirtualProgressCtrl() = default;

    void SetPercent(unsigned percent);
    unsigned GetPercent() const { return m_nPercent; }
    void SetProgressColor(COLORREF color);
    void SetVisible(BOOL visible);
    BOOL IsVisible() const { return m_bVisible; }
    void SetBkgndColor(COLORREF color) { m_crBkgnd = color; }
    void MoveWindow(int x, int y, int cx, int cy);
    void MoveWindow(CRect rect) { m_rect = rect; }
    CRect GetRect() const { return m_rect; }

    // Draws the bar over its rectangle of `dc`; what lies outside stays.
    void Draw(CDC* dc);

private:
    void Invalidate();

    COLORREF m_crBkgnd = RGB(255, 255, 255);
    COLORREF m_crProgress = 0;
    BOOL m_bVisible = FALSE;
    unsigned m_nPercent = 50;
    CRect m_rect;
    CWnd* m_pParent = nullptr;
};
