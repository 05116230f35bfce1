/*
 * Implements a dialog that paints itself. It fills the client area with the theme's panel colour
 * in a double buffer, lets DrawOther add drawing, then draws its hosted buttons on top. Mouse and
 * timer messages reach every button in m_controls before the dialog's default handling. A release
 * reports each clicked button to OnButtonClicked.
 */
#include "CommonPanel.h"

#include "button_host.h"
#include "mem_dc.h"
#include "skin_common.h"

#include "Hostkeep.h"

BEGIN_MESSAGE_MAP(CCommonPanel, CDialog)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCommonPanel::CCommonPanel(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CCommonPanel::~CCommonPanel() = default;

BOOL CCommonPanel::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

void CCommonPanel::Draw3DLine(CDC* dc, CPoint from, CPoint to) {
    COLORREF main = CHostkeep::Instance()->m_crMainColor;
    // For example, points at y=50 give a light line at y=49 and a dark line at y=48.
    CPen light(PS_SOLID, 1, tv::controls::LightShade(main));
    CPen dark(PS_SOLID, 1, tv::controls::DarkShade(main));
    CPen* old = dc->SelectObject(&light);
    dc->MoveTo(from.x, from.y - 1);
    dc->LineTo(to.x, to.y - 1);
    dc->SelectObject(&dark);
    dc->MoveTo(from.x, from.y - 2);
    dc->LineTo(to.x, to.y - 2);
    dc->SelectObject(old);
}

void CCommonPanel::OnPaint() {
    CPaintDC paint(this);
    // mem is destroyed before paint, so its copy back lands while the paint DC is still valid.
    CMemDC1 mem(&paint);
    CRect client;
    GetClientRect(&client);
    mem.FillSolidRect(&client, CHostkeep::Instance()->m_crPanelColor);
    DrawOther(&mem);
    tv::controls::DrawButtons(m_controls, &mem);
}

void CCommonPanel::OnLButtonDown(UINT flags, CPoint point) {
    tv::controls::PressButtons(m_controls, flags, point);
    CDialog::OnLButtonDown(flags, point);
}

// A quick second click arrives as a double click; the hosted buttons take it
// as the press it is, or every other click on them would be lost.
void CCommonPanel::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
}

void CCommonPanel::OnMouseMove(UINT flags, CPoint point) {
    tv::controls::MoveOverButtons(m_controls, flags, point);
    CDialog::OnMouseMove(flags, point);
}

void CCommonPanel::OnTimer(UINT_PTR id) {
    tv::controls::TickButtons(m_controls, UINT(id));
    CDialog::OnTimer(id);
}

void CCommonPanel::OnLButtonUp(UINT flags, CPoint point) {
    tv::controls::ReleaseButtons(m_controls, flags, point,
                                 [this](CButtonUtility* b) { OnButtonClicked(b); });
    CDialog::OnLButtonUp(flags, point);
}
