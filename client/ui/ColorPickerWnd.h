// CColorPickerWnd: the borderless pop-up with the 84 colours of the palette.
// A click on a cell makes that colour the window colour of the client and of
// the open launcher windows at once, and remembers it; a click outside hides
// the picker.
#pragma once

#include "framework/dialog.h"

// What the picker needs of the main window: repaint in a new colour and tell
// the launcher windows.
class CColorChangeHost {
public:
    virtual ~CColorChangeHost() = default;
    virtual void OnColorChanged(int index) = 0;
};

class CColorPickerWnd : public CDialog {
public:
    explicit CColorPickerWnd(CColorChangeHost* pMainWnd, CWnd* pParent = nullptr);

    // The cell under a client point: 0..83, or -1 outside the grid or on a line.
    static int CellAt(CPoint point);
    static CRect CellRect(int index);

    int GetHoverIndex() const { return m_nHover; }
    int GetChosenIndex() const { return m_nChosen; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void InvalidateCell(int index);

    CColorChangeHost* m_pMainWnd;
    CBitmap m_bmpPalette;
    int m_nHover = -1;
    int m_nChosen = -1;
};
