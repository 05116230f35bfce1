/*
 * Draws a push button from a skin bitmap strip that the constructor loads from the Skins folder
 * beside the executable. PreSubclassWindow makes the control owner-draw, so painting reaches
 * DrawItem and then Draw. The mouse handlers keep m_bHover. Draw combines it with ODS_SELECTED
 * and, for toggles, m_nChecked into a frame state of 0, 1 or 2. Each paint is built in a memory
 * DC: the panel colour first, then the three-slice frame and icon from DrawButton, then the
 * caption, all copied out with one blit. DrawVertColor is a separate two-stage gradient fill that
 * Draw does not use.
 */
#include "OwnerDrawButton.h"

#include "image_draw.h"
#include "mem_dc.h"
#include "skin_common.h"

#include "Hostkeep.h"
#include "base/folders.h"

BEGIN_MESSAGE_MAP(COwnerDrawButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COwnerDrawButton::COwnerDrawButton(int toggle) : m_bToggle(toggle) {
    tv::controls::CreateSkinFont(m_font, FW_NORMAL);
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString path = exe;
    // Left(ReverseFind + 1) keeps the directory with its trailing backslash; with no backslash
    // ReverseFind gives -1, Left(0) is empty, and the path becomes relative.
    path = path.Left(path.ReverseFind(L'\\') + 1) + L"Skins\\CommonButton.bmp";
    // The result is ignored; if m_skin stays null, GetImageSize reports 0 x 0 and Draw skips the
    // frame, leaving only the panel colour and text.
    LoadImagePlain(path.GetString(), m_skin);
}

COwnerDrawButton::~COwnerDrawButton() = default;

void COwnerDrawButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // Clears the bits under mask 0x1F and sets BS_OWNERDRAW, so Windows sends WM_DRAWITEM and
    // DrawItem paints the button.
    ModifyStyle(0x1F, BS_OWNERDRAW);
}

void COwnerDrawButton::SetChecked(int checked) {
    // An unchanged value returns early, so a repeated call causes no repaint.
    if (checked == m_nChecked)
        return;
    m_nChecked = checked;
    // The handle check lets this be called before the control is subclassed; the new value simply
    // shows on the first paint.
    if (GetSafeHwnd())
        Invalidate();
}

void COwnerDrawButton::SetSkinStyle(int style) {
    m_nSkinStyle = style;
    if (GetSafeHwnd())
        Invalidate();
}

CSize COwnerDrawButton::GetImageSize() const {
    if (m_skin.IsNull())
        return CSize(0, 0);
    return CSize(m_skin.GetWidth() / 3, m_skin.GetHeight());
}

int COwnerDrawButton::LoadBtnBitmap(const wchar_t* path) {
    LoadImagePlain(path, m_skin);
    // Reports 1 whether or not the bitmap loaded.
    return 1;
}

int COwnerDrawButton::SetIconImage(const wchar_t* path, UINT align) {
    // The alignment is stored even when the icon fails to load.
    m_nTextAlign = int(align);
    return LoadPngX(path, m_icon);
}

// ---- Mouse tracking -------------------------------------------------------------------

void COwnerDrawButton::OnMouseMove(UINT flags, CPoint point) {
    // Arms hover and leave notifications only once per entry; m_bTracking holds TrackMouseEvent's
    // result, so a failed request is retried on the next move.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        // A 1 ms hover time makes WM_MOUSEHOVER arrive almost at once, so the hover look follows
        // entry with no visible delay.
        tme.dwHoverTime = 1;
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    CButton::OnMouseMove(flags, point);
}

void COwnerDrawButton::OnMouseHover(UINT, CPoint) {
    m_bHover = m_bTracking = TRUE;
    Invalidate();
}

void COwnerDrawButton::OnMouseLeave() {
    // Clearing m_bTracking lets the next OnMouseMove re-arm tracking after the cursor comes back.
    m_bHover = m_bTracking = FALSE;
    Invalidate();
}

// ---- Drawing --------------------------------------------------------------------------

void COwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    m_nItemState = dis->itemState;
    Draw(CDC::FromHandle(dis->hDC), CRect(dis->rcItem), dis->itemState);
}

void COwnerDrawButton::Draw(CDC* dc, CRect rect, UINT itemState) {
    // Not hovering gives 0, hovering gives 1, and hovering with ODS_SELECTED gives 2; a pressed
    // look therefore needs the hover too.
    int state = !m_bHover ? 0 : (itemState & ODS_SELECTED) ? 2 : 1;
    // A checked toggle shows frame 2 even with the mouse elsewhere.
    if (m_bToggle && m_nChecked)
        state = 2;
    int w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0)
        return;
    CMemDC mem(w, h);
    CRect item(0, 0, w, h);
    // The panel colour shows wherever the keyed skin leaves pixels undrawn.
    mem.FillSolidRect(&item, CHostkeep::Instance()->m_crPanelColor);
    if (!m_skin.IsNull())
        DrawButton(&mem, item, state);

    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    CFont* old = mem.SelectObject(&m_font);
    mem.SetBkMode(TRANSPARENT);
    // Only the pressed state uses m_crText; the other states draw the caption in a fixed dark
    // grey.
    mem.SetTextColor(state == 2 ? m_crText : RGB(0x1E, 0x1E, 0x1E));
    m_nTextWidth = mem.GetTextExtent(text).cx;
    CRect textRect = item;
    // Pressed text moves one pixel right and down.
    if (state == 2)
        textRect.OffsetRect(1, 1);
    // Alignment 0 centres the caption and 2 left-aligns it after the icon; any other value draws
    // no caption.
    if (m_nTextAlign == 0) {
        mem.DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (m_nTextAlign == 2) {
        // With a 16-wide icon, which DrawButton places at x = 6, the text starts at 25; with no
        // icon it starts at 3.
        textRect.left += m_icon.IsNull() ? 3 : m_icon.GetWidth() + 9;
        mem.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    mem.SelectObject(old);
    dc->BitBlt(rect.left, rect.top, w, h, &mem, 0, 0, SRCCOPY);
}

void COwnerDrawButton::DrawButton(CDC* dc, CRect rect, int state) {
    const int ws = m_skin.GetWidth(), hs = m_skin.GetHeight();
    // The strip holds frames fw wide, and s is a third of a frame. For a 288-wide strip, fw = 72
    // and s = 24; state 2 reads from sx = 144. The left cap is 144..168, the stretched middle is
    // 168..192 and the right cap is 192..216.
    const int fw = ws / 4, s = ws / 12, sx = state * fw;
    const int w = rect.Width();
    if (s > 0 && !m_skin.IsNull()) {
        DrawImageKeyed(m_skin, *dc, CRect(rect.left, rect.top, rect.left + s, rect.bottom),
                       CRect(sx, 0, sx + s, hs));
        DrawImageKeyed(m_skin, *dc, CRect(rect.left + s, rect.top, rect.left + w - s, rect.bottom),
                       CRect(sx + s, 0, sx + 2 * s, hs));
        DrawImageKeyed(m_skin, *dc, CRect(rect.right - s, rect.top, rect.right, rect.bottom),
                       CRect(sx + fw - s, 0, sx + fw, hs));
    }
    if (!m_icon.IsNull()) {
        int iw = m_icon.GetWidth(), ih = m_icon.GetHeight();
        // Left-aligned icons sit at x = 6, centred on the skin height rather than the rect height;
        // otherwise the icon is centred within one frame width, shifted 2 left, at y = 2.
        CPoint at = m_nTextAlign == 2 ? CPoint(6, (hs - ih) / 2) : CPoint((fw - iw) / 2 - 2, 2);
        BlendImage(m_icon, *dc, CRect(at.x, at.y, at.x + iw, at.y + ih), CRect(0, 0, iw, ih),
                   m_nIconAlpha);
    }
}

void COwnerDrawButton::DrawVertColor(CDC* dc, CRect& rect, COLORREF middle, COLORREF top,
                                     COLORREF bottom) {
    int h = rect.Height();
    int half = h / 2;
    if (h <= 0)
        return;
    // Blends top to middle over the first half of the rows and middle to bottom over the rest.
    // With h = 5, half = 2: rows 0 and 1 step 0/2 and 1/2, and rows 2 to 4 step 0/3 to 2/3, so the
    // exact bottom colour is never painted.
    for (int i = 0; i < h; ++i) {
        COLORREF from = i < half ? top : middle;
        COLORREF to = i < half ? middle : bottom;
        int span = i < half ? half : h - half;
        int step = i < half ? i : i - half;
        auto mix = [&](int a, int b) { return span ? a + (b - a) * step / span : a; };
        COLORREF c = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                         mix(GetBValue(from), GetBValue(to)));
        // Each row creates and frees its own one-pixel-high brush.
        CBrush brush(c);
        CRect row(rect.left, rect.top + i, rect.right, rect.top + i + 1);
        dc->FillRect(&row, &brush);
    }
}
