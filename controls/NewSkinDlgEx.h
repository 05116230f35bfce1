// CNewSkinDlgEx: the dialog base of the client's windows. It drops the system
// caption and draws the whole frame itself from a theme file (title bar,
// borders, system and custom title buttons, title text), tinted with the
// user's colour; answers hit tests so the frameless window still moves and
// sizes; paints its client area flat and hosts windowless buttons.
#pragma once

#include "ButtonUtility.h"
#include "controls_export.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "framework/image.h"

#include <memory>
#include <vector>

class TiXmlElement;

// A title-bar button of the theme (Action 7). Its hit code is 27000 + index.
struct CONTROLS_API SkinTitleButton {
    CString strText;
    int nCommand = 0;
    CRect rect; // (XCoord - frame width, YCoord, XCoord, YCoord + height)
    std::unique_ptr<CImage> pImage;
};

class CONTROLS_API CNewSkinDlgEx : public CDialog {
public:
    static constexpr UINT kTitleButtonMessage = WM_USER + 209;
    static constexpr int kCustomHitBase = 27000;
    static constexpr UINT kHoverTimer = 1700;

    CNewSkinDlgEx(UINT templateId, int useThemeColor, CWnd* parent = nullptr);
    ~CNewSkinDlgEx() override;

    int LoadSkin(const wchar_t* path);
    void AddControl(CButtonUtility* button);
    int HitTestUtility(CPoint point);
    void CreateRegionFromBkgnd();
    void SetBkgndColor(COLORREF color) { m_clrBkgnd = color; }
    void Draw3DLine(CDC* dc, CPoint from, CPoint to);

    // Derived windows draw over the client area, the frame and the title bar
    // and learn of windowless-button clicks here.
    virtual void DrawOther(CDC*) {}
    virtual void DrawNcOther(CDC*) {}
    virtual void DrawTitleBarOther(CDC*) {}
    virtual void OnButtonClicked(CButtonUtility*) {}

    int m_bUseThemeColor;
    CString m_strThemeFile = L"theme.xml";
    COLORREF m_clrTitleText = RGB(255, 255, 255);
    COLORREF m_clrBkgnd = 0xE9E9E9;

    // Read by tests and derived windows.
    int GetHoverCode() const { return m_nHoverCode; }
    int GetPressedCode() const { return m_nPressedCode; }
    const std::vector<SkinTitleButton>& GetTitleButtons() const { return m_titleButtons; }
    // The frame's widths: left L, top T, right R, bottom B.
    CRect GetFrameInsets() const { return CRect(m_nLeft, m_nTop, m_nRight, m_nBottom); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange*) override {}

    void DrawColor(CDC* dc, CRect rect, COLORREF top, COLORREF bottom);
    CRect GetButtonRect(int button);
    int DrawButton(CDC* dc, int button, int state);
    CString GetAttribute(TiXmlElement* element, const char* name);
    CString GetPathName(const wchar_t* path);

    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnNcLButtonUp(UINT hit, CPoint point);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    BOOL OnNcActivate(BOOL active);
    DECLARE_MESSAGE_MAP()

    // The picture drawn at the left of the title bar when a derived window loads it.
    CImage m_imgTitle;

private:
    // The hit code under a window-relative point.
    int HitTestFrame(CPoint point);
    // Button rectangle in window coordinates; `image` receives the strip to draw.
    CRect ButtonWindowRect(int button, const CImage** image);
    bool IsBorderOrCaption(UINT hit) const;

    CFont m_fontBold;
    CFont m_fontNormal;
    CImage m_imgTop, m_imgLeft, m_imgRight, m_imgBottom;
    CBrush m_brushStatic;
    int m_nCapTop = 26;   // TopHeight: fixed top cap of the side images
    int m_nCapBottom = 8; // BottomHeight: fixed bottom cap of the side images
    int m_nTop = 0;       // T
    int m_nLeft = 0;      // L
    int m_nRight = 0;     // R
    int m_nBottom = 0;    // B
    int m_nTextShift = 0;
    int m_nTextShiftVert = 0;
    CImage m_imgClose, m_imgMax, m_imgRestore, m_imgMin;
    CRect m_rcClose, m_rcMax, m_rcRestore, m_rcMin;
    BOOL m_bMaxBox = FALSE;
    BOOL m_bMinBox = FALSE;
    BOOL m_bSizeBox = FALSE;
    std::vector<SkinTitleButton> m_titleButtons;
    int m_nHoverCode = 0;
    int m_nPressedCode = 0;
    int m_nLastHover = 0;
    std::vector<CButtonUtility*> m_controls;
};
