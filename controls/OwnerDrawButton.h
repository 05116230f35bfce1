// COwnerDrawButton: a push button of a dialog template painted from a skin
// strip (Skins\CommonButton.bmp by default) over the panel colour, with an
// optional icon; in toggle mode a checked button keeps the pressed look.
#pragma once

#include "controls_export.h"
#include "framework/controls.h"
#include "framework/gdi_objects.h"
#include "framework/image.h"
#include "image_draw.h"

class CONTROLS_API COwnerDrawButton : public CButton {
public:
    // toggle is kept in m_bToggle; when it is non-zero, a checked button draws pressed.
    explicit COwnerDrawButton(int toggle);
    ~COwnerDrawButton() override;

    void SetTitle(const wchar_t* title) { m_strTitle = title ? title : L""; }
    // Sets only m_nCheck; m_nChecked is changed only through SetChecked, and GetChecked reads that
    // one.
    void SetCheck(int check) { m_nCheck = check; }
    int GetCheck() const { return m_nCheck; }
    void SetChecked(int checked);
    int GetChecked() const { return m_nChecked; }
    void SetBkgndColor(COLORREF color) { m_crBkgnd = color; }
    void SetTextColor(COLORREF color) { m_crText = color; }
    void SetTextAlign(int align) { m_nTextAlign = align; }
    // Returns the measured text width, not a character count.
    int GetTextLen() const { return m_nTextWidth; }
    void SetSkinStyle(int style);
    CSize GetImageSize() const;
    int LoadBtnBitmap(const wchar_t* path);
    // Drops the skin strip; LoadBtnBitmap loads a new one.
    void SetImageNull() { m_skin.Destroy(); }
    int SetIconImage(const wchar_t* path, UINT align);
    BOOL IsValidIcon() const { return !m_icon.IsNull(); }
    // Accepts the text and does nothing with it.
    void SetToolTipText(const wchar_t*, int) {}
    // 255, the default, draws the icon opaque.
    void SetIconAlpha(BYTE alpha) { m_nIconAlpha = alpha; }

    // The library's premultiplying loader (image_draw.h), offered here too.
    static int LoadPngX(const wchar_t* path, CImage& image) { return ::LoadPngX(path, image); }

    void Draw(CDC* dc, CRect rect, UINT itemState);
    void DrawButton(CDC* dc, CRect rect, int state);
    void DrawVertColor(CDC* dc, CRect& rect, COLORREF middle, COLORREF top, COLORREF bottom);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    CString m_strTitle;
    CFont m_font;
    BOOL m_bHover = FALSE;
    BOOL m_bTracking = FALSE;
    UINT m_nItemState = 0;
    CImage m_skin;
    // Defaults to 1 until SetSkinStyle changes it.
    int m_nSkinStyle = 1;
    BYTE m_nIconAlpha = 255;
    int m_bToggle = 0;
    int m_nChecked = 0;
    int m_nCheck = 0;
    COLORREF m_crBkgnd = RGB(255, 255, 255);
    COLORREF m_crText = 0;
    int m_nTextAlign = 0;
    int m_nTextWidth = 0;
    CImage m_icon;
};
