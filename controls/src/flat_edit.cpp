/*
 * Implements an edit control that paints its own frame over the default non-client frame, with
 * dark grey text on a white background.
 */
#include "FlatEditX.h"

#include "skin_common.h"

BEGIN_MESSAGE_MAP(CFlatEditX, CEdit)
ON_WM_NCPAINT()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CFlatEditX::CFlatEditX(UINT style) : m_nStyle(style) {}

CFlatEditX::~CFlatEditX() = default;

void CFlatEditX::OnNcPaint() {
    CEdit::OnNcPaint();
    CWindowDC dc(this);
    CRect r;
    GetWindowRect(&r);
    r.OffsetRect(-r.left, -r.top);
    CBrush frame(kFrameColor), white(RGB(255, 255, 255));
    // Style 0 draws an outer ring in the frame colour inside a white ring. Any other style draws
    // white rings and only a bottom line in the frame colour.
    if (m_nStyle == 0) {
        dc.FrameRect(&r, &frame);
        r.DeflateRect(1, 1);
        dc.FrameRect(&r, &white);
    } else {
        dc.FrameRect(&r, &white);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        dc.FrameRect(&inner, &white);
        dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, kFrameColor);
    }
}

HBRUSH CFlatEditX::CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(RGB(0x32, 0x32, 0x32));
    dc->SetBkColor(RGB(255, 255, 255));
    return tv::controls::WhiteBrush();
}
