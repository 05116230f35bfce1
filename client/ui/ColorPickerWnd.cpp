/*
 * Shows a popup palette: a bitmap stretched over a rounded window, overlaid by a grid of 12 by 7
 * cells. Mouse moves track a hovered cell. A release on a cell makes it the chosen one, stores its
 * palette colour in CHostkeep and tells the host. A press outside the window hides it, and each
 * change repaints only the affected cells, which OnPaint frames in white.
 */
#include "ColorPickerWnd.h"

#include "resource.h"

#include "Hostkeep.h"
#include "palette.h"

namespace {

constexpr int kLeft = 7, kTop = 15, kCellW = 17, kCellH = 18, kColumns = 12, kRows = 7;
constexpr int kRight = kLeft + kColumns * kCellW, kBottom = kTop + kRows * kCellH; // 211, 141
constexpr int kWidth = 219, kHeight = 156;

} // namespace

BEGIN_MESSAGE_MAP(CColorPickerWnd, CDialog)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColorPickerWnd::CColorPickerWnd(CColorChangeHost* pMainWnd, CWnd* pParent)
    : CDialog(IDD_COLOR_PICKER, pParent), m_pMainWnd(pMainWnd) {}

// Points on the outer edges or on the lines between cells give -1. For (30, 40), 23 % 17 = 6 and
// 25 % 18 = 7 are off the lines; row 25 / 18 = 1 and column 23 / 17 = 1, so the cell is 1 * 12 + 1
// = 13.
int CColorPickerWnd::CellAt(CPoint p) {
    if (p.x <= kLeft || p.y <= kTop || p.x >= kRight || p.y >= kBottom)
        return -1;
    if ((p.x - kLeft) % kCellW == 0 || (p.y - kTop) % kCellH == 0)
        return -1; // on a line between cells
    return (p.y - kTop) / kCellH * kColumns + (p.x - kLeft) / kCellW;
}

CRect CColorPickerWnd::CellRect(int index) {
    // Cell 13 is column 1, row 1: left 7 + 17 = 24, top 15 + 18 = 33.
    const int left = kLeft + index % kColumns * kCellW, top = kTop + index / kColumns * kCellH;
    return CRect(left, top, left + kCellW, top + kCellH);
}

BOOL CColorPickerWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    // -1 marks no hovered and no chosen cell.
    m_nHover = m_nChosen = -1;
    m_bmpPalette.LoadBitmap(IDB_PALETTE);
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    CRgn region;
    region.CreateRoundRectRgn(0, 0, kWidth, kHeight, 5, 5);
    // Detach passes the region to the window, which owns it once SetWindowRgn succeeds.
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    return TRUE;
}

BOOL CColorPickerWnd::OnEraseBkgnd(CDC*) {
    // OnPaint covers the whole client with the bitmap, so skipping the erase avoids a flash of
    // background.
    return TRUE;
}

void CColorPickerWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    BITMAP bm{};
    if (m_bmpPalette.m_hObject && m_bmpPalette.GetBitmap(&bm)) {
        CDC src;
        src.CreateCompatibleDC(&dc);
        CBitmap* old = src.SelectObject(&m_bmpPalette);
        ::StretchBlt(dc.m_hDC, 0, 0, client.Width(), client.Height(), src.m_hDC, 0, 0, bm.bmWidth,
                     bm.bmHeight, SRCCOPY);
        src.SelectObject(old);
    }
    for (const int index : {m_nHover, m_nChosen})
        if (index != -1) {
            CRect cell = CellRect(index);
            dc.Draw3dRect(&cell, RGB(255, 255, 255), RGB(255, 255, 255));
        }
}

void CColorPickerWnd::InvalidateCell(int index) {
    if (index == -1)
        return;
    CRect cell = CellRect(index);
    // FALSE leaves the background alone; OnPaint redraws the cell.
    InvalidateRect(&cell, FALSE);
}

void CColorPickerWnd::OnMouseMove(UINT nFlags, CPoint point) {
    const bool outside =
        point.x <= kLeft || point.y <= kTop || point.x >= kRight || point.y >= kBottom;
    const int cell = CellAt(point);
    if (outside) {
        InvalidateCell(m_nHover);
        m_nHover = -1;
    } else if (cell == -1) {
        InvalidateCell(m_nHover); // on a line: nothing else changes
    } else if (cell != m_nHover && cell != m_nChosen) {
        InvalidateCell(m_nHover);
        m_nHover = cell;
        InvalidateCell(m_nHover);
    }
    CDialog::OnMouseMove(nFlags, point);
}

// The picker holds the mouse while it is open: a press outside it closes it
// and goes no further.
void CColorPickerWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    if (IsWindowVisible()) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CRect window;
        GetWindowRect(&window);
        if (!window.PtInRect(screen)) {
            ::ReleaseCapture();
            ShowWindow(SW_HIDE);
            return;
        }
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CColorPickerWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    const int cell = CellAt(point);
    // Only indices inside the palette are taken, and releasing on the chosen cell again does
    // nothing.
    if (cell >= 0 && cell < hostkeep::palette_size && cell != m_nChosen) {
        InvalidateCell(m_nChosen);
        m_nChosen = cell;
        InvalidateCell(m_nChosen);
        CHostkeep* keep = CHostkeep::Instance();
        keep->m_crMainColor = hostkeep::palette[cell];
        // The colour and its index are both stored before the host is told of the change.
        keep->SaveMaskColor(cell);
        if (m_pMainWnd)
            m_pMainWnd->OnColorChanged(cell);
    }
    CDialog::OnLButtonUp(nFlags, point);
}
