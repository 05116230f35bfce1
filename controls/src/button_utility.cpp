/*
 * Implements a windowless button that lives inside its parent's client area. The parent forwards
 * paint, mouse and timer messages to it, and the button repaints by invalidating its own rectangle
 * in the parent. One object covers three looks: push buttons drawn from a four-frame image strip,
 * check boxes and radio buttons drawn from a two-cell image, and text links or labels with an
 * optional icon. The mouse handlers move m_nState between normal, hover and pressed. A 200 ms
 * parent timer polls the cursor so that the state falls back to normal. Images may be owned or
 * borrowed, and only owned ones are freed.
 */
#include "ButtonUtility.h"

#include "image_draw.h"
#include "skin_common.h"

#include "Hostkeep.h"

using tv::controls::CreateSkinFont;

// Fonts are created at once so that SetTitle can measure text before any style call.
CButtonUtility::CButtonUtility(CWnd* parent, int hoverOnly)
    : m_pParent(parent), m_bHoverOnly(hoverOnly) {
    CreateFonts();
}

// Passing null releases the current image, and it is deleted only when it is owned; the icon is
// always owned.
CButtonUtility::~CButtonUtility() {
    SetButtonImage(nullptr, false);
    SetCheckImage(nullptr, false);
    delete m_pIcon;
}

// Both fonts share the weight. DrawTextLink uses the second one whenever the state is not normal.
// SetStrongText calls this again so that a weight change takes effect.
void CButtonUtility::CreateFonts() {
    int weight = m_bStrongText ? FW_BOLD : FW_NORMAL;
    CreateSkinFont(m_font, weight);
    CreateSkinFont(m_fontUnderline, weight, 1, FF_SWISS);
}

// Before the parent has a window, state changes are only stored and show up at its first paint.
void CButtonUtility::Invalidate() {
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->InvalidateRect(&m_rect, TRUE);
}

// m_bTimerRunning keeps each hover or press from re-arming the timer. The timer belongs to the
// parent, so the parent must pass its WM_TIMER on to OnTimer.
void CButtonUtility::StartTimer() {
    if (m_bTimerRunning || !m_pParent || !m_pParent->GetSafeHwnd())
        return;
    m_pParent->SetTimer(kTimerId, 200);
    m_bTimerRunning = TRUE;
}

void CButtonUtility::StopTimer() {
    // The flag is cleared even without a window, so a later StartTimer can arm the timer again.
    m_bTimerRunning = FALSE;
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->KillTimer(kTimerId);
}

// ---- Geometry ---------------------------------------------------------------------

void CButtonUtility::MoveWnd(int x, int y, int cx, int cy) {
    // Converts width and height to right and bottom: MoveWnd(10, 20, 80, 24) gives
    // (10,20)-(90,44).
    m_rect.SetRect(x, y, x + cx, y + cy);
}

void CButtonUtility::MoveWnd(CRect rect) {
    m_rect = rect;
}

BOOL CButtonUtility::HitTest(CPoint point) const {
    // A disabled or hidden button is never hit. PtInRect excludes the right and bottom edges.
    return m_bEnabled && m_bVisible && m_rect.PtInRect(point);
}

// Text widths come from SetTitle. For example, text 60 wide with a 16-pixel icon at position 7
// gives 80, which matches the 4-pixel gap DrawTextLink leaves after the icon.
int CButtonUtility::CalcOccWidth() const {
    switch (m_nStyle) {
    case kPush:
        return m_nFrameWidth;
    case kCheckBox:
    case kRadio:
        return m_nTextWidth + 19;
    default:
        if (m_nIconPos == 7 && m_pIcon)
            return m_nTextWidth + m_pIcon->GetWidth() + 4;
        return m_nTextWidth;
    }
}

// ---- Style and images -------------------------------------------------------------

void CButtonUtility::SetCheckButtonStyle() {
    m_nStyle = kCheckBox;
    // The default image is loaded only when none is set, so a check image loaded earlier survives
    // the style change.
    if (!m_pCheckImage)
        LoadDefaultCheckImage();
}

void CButtonUtility::SetRadioButtonStyle() {
    m_nStyle = kRadio;
    if (!m_pCheckImage)
        LoadDefaultRadioImage();
}

void CButtonUtility::SetTextLinkStyle(const wchar_t* iconPath) {
    m_nStyle = kTextLink;
    // A null path keeps the current icon and position.
    if (iconPath)
        SetButtonIcon(7, iconPath);
}

void CButtonUtility::SetTextLabelStyle(const wchar_t* iconPath) {
    m_nStyle = kTextLabel;
    if (iconPath)
        SetButtonIcon(7, iconPath);
}

void CButtonUtility::SetButtonImage(CImage* image, bool owned) {
    // The image is not deleted when the same pointer is set again. Each frame is a quarter of the
    // strip: a strip 320 pixels wide gives 80-pixel frames that are as tall as the image. Null
    // resets both sizes to 0.
    if (m_bOwnButtonImage && m_pButtonImage != image)
        delete m_pButtonImage;
    m_pButtonImage = image;
    m_bOwnButtonImage = owned;
    m_nFrameWidth = image ? image->GetWidth() / 4 : 0;
    m_nFrameHeight = image ? image->GetHeight() : 0;
}

void CButtonUtility::SetCheckImage(CImage* image, bool owned) {
    if (m_bOwnCheckImage && m_pCheckImage != image)
        delete m_pCheckImage;
    m_pCheckImage = image;
    m_bOwnCheckImage = owned;
}

namespace {
// A new image loaded from a file, or null when it cannot be read.
CImage* LoadOwned(const wchar_t* path, int plain) {
    auto* image = new CImage;
    // A nonzero plain keeps straight alpha. Zero premultiplies the image through LoadPngX.
    BOOL ok = plain ? LoadImagePlain(path, *image) : LoadPngX(path, *image);
    if (!ok) {
        delete image;
        return nullptr;
    }
    return image;
}
} // namespace

void CButtonUtility::LoadButtonImage(CImage* image, int) {
    // The int is ignored, and the caller keeps ownership.
    SetButtonImage(image, false);
}

void CButtonUtility::LoadButtonImage(const wchar_t* path, int plain) {
    CImage* image = LoadOwned(path, plain);
    // A failed load sets no image, so it also frees the previous owned one.
    SetButtonImage(image, image != nullptr);
}

void CButtonUtility::LoadCheckImage(CImage* image, int) {
    SetCheckImage(image, false);
}

void CButtonUtility::LoadCheckImage(const wchar_t* path, int plain) {
    CImage* image = LoadOwned(path, plain);
    SetCheckImage(image, image != nullptr);
}

void CButtonUtility::LoadDefaultCheckImage() {
    auto* image = new CImage;
    // On failure the check image stays null, and DrawCheckBox then draws nothing.
    if (!tv::controls::LoadLibraryBitmap(6000, *image)) {
        delete image;
        image = nullptr;
    }
    SetCheckImage(image, image != nullptr);
}

void CButtonUtility::LoadDefaultRadioImage() {
    auto* image = new CImage;
    if (!tv::controls::LoadLibraryBitmap(6003, *image)) {
        delete image;
        image = nullptr;
    }
    SetCheckImage(image, image != nullptr);
}

void CButtonUtility::SetIcon(const wchar_t* path) {
    // The old icon is always deleted first. A null path or a failed load leaves no icon.
    delete m_pIcon;
    m_pIcon = new CImage;
    if (!path || !LoadPngX(path, *m_pIcon)) {
        delete m_pIcon;
        m_pIcon = nullptr;
    }
}

void CButtonUtility::SetButtonIcon(int position, const wchar_t* path) {
    SetIcon(path);
    // The position is stored even when the icon failed to load.
    m_nIconPos = position;
}

// ---- Text, colour, state -----------------------------------------------------------

void CButtonUtility::SetTitle(const wchar_t* title) {
    // A null title becomes empty. The size is measured with m_font; without a parent window the
    // old sizes stay.
    m_strTitle = title ? title : L"";
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        CClientDC dc(m_pParent);
        CFont* old = dc.SelectObject(&m_font);
        CSize size = dc.GetTextExtent(m_strTitle);
        dc.SelectObject(old);
        m_nTextWidth = size.cx;
        m_nTextHeight = size.cy;
    }
    Invalidate();
}

void CButtonUtility::SetStrongText(BOOL strong) {
    // Values are compared as truth values, so any nonzero value counts as the same as TRUE and the
    // fonts are not rebuilt.
    if (!strong == !m_bStrongText)
        return;
    m_bStrongText = strong;
    CreateFonts();
}

void CButtonUtility::SetChangeColor(COLORREF color, BOOL change) {
    m_crChangeColor = color;
    m_bChangeColor = change;
    Invalidate();
}

void CButtonUtility::SetButtonBkColor(COLORREF color, BOOL use) {
    m_crBkgnd = color;
    // This does not invalidate, so it shows at the next paint.
    m_bUseBkColor = use;
}

void CButtonUtility::EnableWindow(BOOL enable) {
    m_bEnabled = enable;
    Invalidate();
}

void CButtonUtility::SetVisible(BOOL visible) {
    if (!visible == !m_bVisible)
        return;
    m_bVisible = visible;
    Invalidate();
}

void CButtonUtility::SetCheck(int check) {
    if (check == m_nCheck)
        return;
    m_nCheck = check;
    Invalidate();
}

// ---- Mouse --------------------------------------------------------------------------

bool CButtonUtility::ReactsToMouse() const {
    // Labels never react, and neither do disabled or hidden buttons.
    return m_nStyle != kTextLabel && m_bEnabled && m_bVisible;
}

void CButtonUtility::OnMouseMove(int flags, CPoint point) {
    if (!ReactsToMouse())
        return;
    // Moving without the left button clears m_bMouseDown, so a press released elsewhere cannot
    // count as a click later in ReleaseButtons.
    if (!(flags & MK_LBUTTON))
        m_bMouseDown = FALSE;
    if (m_rect.PtInRect(point)) {
        // Only the move from normal to hover happens here; a pressed button stays pressed while
        // the cursor is inside.
        if (m_nState == kNormal) {
            m_nState = kHover;
            Invalidate();
            StartTimer();
        }
    } else if (m_nState != kNormal) {
        m_nState = kNormal;
        Invalidate();
    }
}

void CButtonUtility::OnLButtonDown(int, CPoint point) {
    if (!ReactsToMouse() || !m_rect.PtInRect(point))
        return;
    m_nState = kPressed;
    Invalidate();
    StartTimer();
    // ReleaseButtons reads this after OnLButtonUp to decide a click, and OnLButtonUp does not
    // clear it.
    m_bMouseDown = TRUE;
}

void CButtonUtility::OnLButtonUp(int, CPoint point) {
    if (!ReactsToMouse() || !m_rect.PtInRect(point))
        return;
    // The toggle happens only if the press lasted until release, because leaving the rectangle
    // resets the state to normal. Radio buttons never toggle here, so their check is set through
    // SetCheck.
    if (m_nState == kPressed && (m_nStyle == kCheckBox || (m_nStyle == kPush && m_nCheckStyle)))
        m_nCheck = !m_nCheck;
    m_nState = kNormal;
    Invalidate();
}

void CButtonUtility::OnTimer(UINT id) {
    if (id != kTimerId || !m_pParent || !m_pParent->GetSafeHwnd())
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    m_pParent->ScreenToClient(&cursor);
    if (!m_bEnabled || !m_bVisible || !m_rect.PtInRect(cursor) || m_nState == kNormal) {
        m_nState = kNormal;
        m_bMouseDown = FALSE;
        StopTimer();
        Invalidate();
    }
}

// ---- Drawing --------------------------------------------------------------------------

void CButtonUtility::Draw(CDC* dc) {
    if (!m_bVisible || !dc)
        return;
    // Text links and labels share DrawTextLink.
    switch (m_nStyle) {
    case kPush:
        DrawButton(dc, m_rect);
        break;
    case kCheckBox:
    case kRadio:
        DrawCheckBox(dc, m_rect);
        break;
    default:
        DrawTextLink(dc, m_rect);
        break;
    }
}

void CButtonUtility::DrawButton(CDC* dc, CRect rect) {
    // The fill stays 1 pixel inside the rectangle. The grey frame is drawn only while hovered or
    // pressed.
    if (m_bUseBkColor) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(&inner, m_crBkgnd);
        if (m_nState != kNormal) {
            CBrush frame(RGB(100, 100, 100));
            dc->FrameRect(&rect, &frame);
        }
    }
    if (!m_pButtonImage)
        return;

    bool checkedLook = m_nCheckStyle && m_nCheck;
    // The state value picks the frame, and a disabled button uses frame 3. A checked look forces
    // frame 2 even when the button is disabled.
    int frame = m_bEnabled ? m_nState : 3;
    if (checkedLook)
        frame = 2;
    const CImage& image = *m_pButtonImage;
    // Three slices: the left and right caps keep their width s, and the middle slice is stretched.
    // For example, frame width 91 gives s=30; frame 2 starts at 182, so the sources are 182-212,
    // 212-242 and 243-273. A 200-wide button gives destinations 30, 140 and 30 wide.
    int s = m_nFrameWidth / 3;
    int sx = frame * m_nFrameWidth;
    int h = image.GetHeight();
    CRect left(rect.left, rect.top, rect.left + s, rect.bottom);
    CRect middle(rect.left + s, rect.top, rect.right - s, rect.bottom);
    CRect right(rect.right - s, rect.top, rect.right, rect.bottom);
    CRect srcLeft(sx, 0, sx + s, h), srcMiddle(sx + s, 0, sx + 2 * s, h);
    CRect srcRight(sx + m_nFrameWidth - s, 0, sx + m_nFrameWidth, h);
    if (!m_bChangeColor) {
        DrawImageKeyed(image, *dc, left, srcLeft);
        DrawImageKeyed(image, *dc, middle, srcMiddle);
        DrawImageKeyed(image, *dc, right, srcRight);
    } else if (m_nCheck || m_nState != kNormal || !m_bHoverOnly) {
        dc->FillSolidRect(&rect, CHostkeep::Instance()->m_crMainColor);
        BlendImage(image, *dc, left, srcLeft, 80);
        BlendImage(image, *dc, middle, srcMiddle, 80);
        BlendImage(image, *dc, right, srcRight, 80);
    }

    int iconWidth = 0;
    if (m_pIcon) {
        const CImage& icon = *m_pIcon;
        iconWidth = icon.GetWidth();
        // Position 2 puts the icon 6 pixels from the left, centred on the frame height rather than
        // the rectangle's. Other positions centre it horizontally 6 pixels below the top.
        int x = m_nIconPos == 2 ? rect.left + 6 : rect.left + (rect.Width() - iconWidth) / 2;
        int y = m_nIconPos == 2 ? rect.top + (m_nFrameHeight - icon.GetHeight()) / 2 : rect.top + 6;
        BlendImage(icon, *dc, CRect(x, y, x + iconWidth, y + icon.GetHeight()),
                   CRect(0, 0, iconWidth, icon.GetHeight()), 255);
    }

    COLORREF color = checkedLook ? m_crCheckedText : m_crText;
    if (m_bChangeColor) {
        COLORREF c = CHostkeep::Instance()->m_crMainColor;
        // The channel sum picks the contrast. For example, main RGB(200,200,0) sums to 400, which
        // gives black text; RGB(0,0,255) sums to 255, which gives white.
        color =
            GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    }
    CFont* old = dc->SelectObject(&m_font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(color);
    // A pressed button shifts its text 1 pixel. Position 1 puts the text in the bottom 30-pixel
    // band with no shift. Position 2 starts it after the icon plus 9 pixels, or 3 pixels in when
    // there is no icon. Other positions draw no text.
    int shift = m_nState == kPressed ? 1 : 0;
    CRect text = rect;
    switch (m_nIconPos) {
    case 0:
        text.OffsetRect(shift, shift);
        dc->DrawText(m_strTitle, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    case 1:
        text.top = rect.bottom - 30;
        dc->DrawText(m_strTitle, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    case 2:
        text.left += m_pIcon ? iconWidth + 9 : 3;
        text.OffsetRect(shift, shift);
        dc->DrawText(m_strTitle, &text, DT_VCENTER | DT_SINGLELINE);
        break;
    default:
        break;
    }
    // The DC's text colour, mode and font are restored so the parent's later drawing is unchanged.
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}

void CButtonUtility::DrawCheckBox(CDC* dc, CRect rect) {
    if (!m_pCheckImage)
        return;
    // The image holds two square cells side by side. A 26-pixel image gives 13-pixel cells, and
    // any nonzero check picks the right cell, source 13-26. Hover and press do not change the
    // look.
    int a = m_pCheckImage->GetWidth() / 2;
    int y = rect.top + (rect.Height() - a) / 2;
    int sx = m_nCheck ? a : 0;
    DrawImageKeyed(*m_pCheckImage, *dc, CRect(rect.left, y, rect.left + a, y + a),
                   CRect(sx, 0, sx + a, a));
    if (m_strTitle.IsEmpty())
        return;
    CFont* old = dc->SelectObject(&m_font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(RGB(0x51, 0x51, 0x51));
    // The text starts 6 pixels right of the box, in a fixed grey.
    CRect text(rect.left + a + 6, rect.top, rect.right, rect.bottom);
    dc->DrawText(m_strTitle, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}

void CButtonUtility::DrawTextLink(CDC* dc, CRect rect) {
    // The underlined font is used while hovered or pressed, and a press shifts the text by (1,2).
    CFont* font = m_nState == kNormal ? &m_font : &m_fontUnderline;
    CRect text = rect;
    if (m_nState == kPressed)
        text.OffsetRect(1, 2);
    // Only position 7 shows the icon here, drawn with per-pixel alpha. The text moves right by the
    // icon width plus 4, as CalcOccWidth assumes.
    if (m_nIconPos == 7 && m_pIcon) {
        const CImage& icon = *m_pIcon;
        int y = rect.top + (rect.Height() - icon.GetHeight()) / 2;
        DrawImageAlpha(icon, *dc,
                       CRect(rect.left, y, rect.left + icon.GetWidth(), y + icon.GetHeight()),
                       CRect(0, 0, icon.GetWidth(), icon.GetHeight()));
        text.left += icon.GetWidth() + 4;
    }
    CFont* old = dc->SelectObject(font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(m_crText);
    dc->DrawText(m_strTitle, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}
