// CCJFlatComboBox: a flat drop-down list, owner drawn, with hot tracking and
// optional auto-completion of typed text. Tells its parent of a new
// selection with message 5698.
#pragma once

#include "controls_export.h"
#include "framework/controls.h"
#include "framework/gdi_objects.h"
#include "framework/image_list.h"

class CONTROLS_API CCJFlatComboBox : public CComboBox {
public:
    // Starts at 1; passed to DrawCombo and DrawArrow to choose the look.
    enum STATE { FC_NORMAL = 1, FC_RAISED = 2, FC_PRESSED = 3 };
    // Sent to the parent after a new selection.
    static constexpr UINT kSelChangeMessage = 5698;
    static constexpr UINT kHotTimer = 1;

    CCJFlatComboBox();
    ~CCJFlatComboBox() override;

    void EnableAutoCompletion(BOOL enable) { m_bAutoComp = enable; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void DrawCombo(CDC* dc, STATE state);
    void DrawArrow(CDC* dc, STATE state);
    void GetArrowRect(CRect* rect);

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnSetFocus();
    void OnKillFocus();
    void OnEditUpdate();
    void OnSelchange();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
    CImageList m_arrows;
    BOOL m_bLBtnDown = FALSE;
    // Whether the hot, raised look is currently painted.
    BOOL m_bPainted = FALSE; // hot
    BOOL m_bHasFocus = FALSE;
    BOOL m_bAutoComp = TRUE;
    COLORREF m_clrBtnHilite;
    COLORREF m_clrBtnShadow;
    // The same colour as m_clrDisabledBk: COLORREF stores 0x00BBGGRR, so this is RGB(239, 235,
    // 239).
    COLORREF m_clrBtnFace = 15723503; // 0xEFEBEF
    COLORREF m_clrArrow = 0;
    COLORREF m_clrEnabledBk = RGB(255, 255, 255);
    COLORREF m_clrDisabledBk = 0xEFEBEF;
};
