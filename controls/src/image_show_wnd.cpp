/*
 * Shows items as a scrolling grid of fixed-size cells, each with a picture (an owned thumbnail, a
 * caller's CImage or an HICON) above a centred title, and optionally a last "add" cell drawn from
 * m_pAppendIcon. Items live as heap IMAGESHOW records in m_items. The Append overloads go through
 * Insert, which keeps the add cell last and refreshes the scroll bar. Columns and m_nScrollPos
 * drive GetItemRect, GetItemFromPoint, Draw and the scroll handlers, so all of them must agree on
 * the layout. The mouse handlers keep m_nHoverItem and m_nSelItem, which Draw highlights and which
 * Remove and ResetContent reset to -1.
 */
#include "ImageShowWnd.h"

#include "image_draw.h"
#include "mem_dc.h"
#include "skin_common.h"

#include "Hostkeep.h"
#include "win/controls.h"

namespace {
// Title given to the append cell that AppendAddItem creates.
constexpr wchar_t kAddItemTitle[] = L"增加快捷方式";
// Side in pixels at which icons and the append icon are drawn, and the size recorded for items
// added with a CImage and a type.
constexpr int kIconSize = 48;
// One DC shared by the class; each window paints through its own here anyway.
constexpr UINT kClassDC = 0x0040;
} // namespace

BEGIN_MESSAGE_MAP(CImageShowWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CImageShowWnd::CImageShowWnd(int hasAppendItem) : m_bHasAppendItem(hasAppendItem) {
    // Draw paints this highlight bitmap behind hovered or selected cells, and skips it when the
    // bitmap failed to load (IsNull).
    tv::controls::LoadLibraryBitmap(6004, m_highlight);
    tv::controls::CreateSkinFont(m_font, FW_NORMAL);
    // The append cell is added at construction, before any real item, so Insert can keep it last
    // from then on.
    if (m_bHasAppendItem)
        AppendAddItem();
}

CImageShowWnd::~CImageShowWnd() {
    // The window is destroyed before the items are freed, so no message handled afterwards can
    // reach a freed item.
    if (GetSafeHwnd())
        DestroyWindow();
    for (IMAGESHOW* item : m_items)
        FreeItem(item);
    delete m_pAppendIcon;
}

BOOL CImageShowWnd::Create(CWnd* parent) {
    // CS_DBLCLKS makes the class send double-click messages. The arrow is the class cursor, which
    // OnSetCursor falls back to through CWnd.
    LPCTSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS | kClassDC, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    // The window is created at zero size. Columns gives 0 until it is resized, so nothing is laid
    // out or drawn before OnSize.
    return CreateEx(WS_EX_TOPMOST, cls, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0)
               ? 1
               : 0;
}

// FreeItem always destroys the icon, but it deletes the picture only when bOwnImage marks it as
// made here. A caller's CImage is left alone.
void CImageShowWnd::FreeItem(IMAGESHOW* item) {
    if (!item)
        return;
    if (item->hIcon)
        ::DestroyIcon(item->hIcon);
    if (item->bOwnImage)
        delete item->pImage;
    delete item;
}

// ---- Geometry -------------------------------------------------------------------------

int CImageShowWnd::Columns() const {
    // Before the window exists there are no columns, and every layout method treats 0 columns as
    // nothing to place.
    if (!GetSafeHwnd())
        return 0;
    CRect client;
    GetClientRect(&client);
    // Counts the whole cells that fit between the two side margins. Any leftover width stays empty
    // at the right.
    int n = (client.Width() - 2 * kMargin) / kCellWidth;
    return n > 0 ? n : 0;
}

CRect CImageShowWnd::GetItemRect(int index) const {
    int n = Columns();
    if (n == 0 || index < 0)
        return CRect(0, 0, 0, 0);
    // Cells fill rows left to right, so index 7 with 3 columns sits in row 2, column 1. The top is
    // shifted up by the scroll position, so rows above the view get negative tops.
    int left = kMargin + kCellWidth * (index % n);
    int top = kCellHeight * (index / n) + kMargin - m_nScrollPos;
    return CRect(left, top, left + kCellWidth, top + kCellHeight);
}

int CImageShowWnd::GetItemFromPoint(CPoint point) const {
    int n = Columns();
    if (n == 0)
        return -1;
    CRect client;
    GetClientRect(&client);
    // Points left of the first column, right of the last one, or inside the bottom margin miss
    // every cell.
    if (point.x < kMargin || point.x > kMargin + kCellWidth * n ||
        point.y > client.bottom - kMargin)
        return -1;
    // This only estimates the index from the scrolled coordinates. HitTest checks the result
    // against the cell rectangle.
    int row = (m_nScrollPos + point.y - 2 * kMargin) / kCellHeight;
    return row * n + (point.x - 2 * kMargin) / kCellWidth;
}

int CImageShowWnd::HitTest(CPoint& point) const {
    int index = GetItemFromPoint(point);
    // Estimates past the last item, including the blank cells of a partial last row, are rejected
    // by Valid.
    if (!Valid(index))
        return -1;
    CRect cell = GetItemRect(index);
    // The inset makes the gaps between cells count as misses, so a pointer between two cells
    // highlights neither.
    cell.DeflateRect(kCellInset, kCellInset);
    return cell.PtInRect(point) ? index : -1;
}

// ---- Adding ---------------------------------------------------------------------------

int CImageShowWnd::Insert(IMAGESHOW* item) {
    // With an append cell present, new items go just before it so it stays last. For example, with
    // 2 items plus the add cell, pos becomes 2 and the add cell moves to index 3.
    int pos = GetCount();
    if (m_bHasAppendItem && !m_items.empty())
        pos = GetCount() - 1;
    item->nIndex = pos;
    m_items.insert(m_items.begin() + pos, item);
    // RecalcVScroll does nothing while Columns is 0, so items added before the window is sized get
    // their scroll range on the next OnSize.
    RecalcVScroll();
    return pos;
}

int CImageShowWnd::Append(const wchar_t* name, const wchar_t* path) {
    // The item is built from the file at m_strImagePath + name. When that picture cannot be
    // loaded, nothing is added.
    IMAGESHOW* item = LoadImageEx(name);
    if (!item) // the position it would have had
        return m_bHasAppendItem && !m_items.empty() ? GetCount() - 1 : GetCount();
    item->strFilePath = path ? path : L"";
    return Insert(item);
}

int CImageShowWnd::Append(const wchar_t* name, const wchar_t* path, CImage* image,
                          const wchar_t* title) {
    // The caller's image is stored as given and no thumbnail is made, so Draw paints it at its own
    // width and height.
    auto* item = new IMAGESHOW;
    item->strImagePath = m_strImagePath + (name ? name : L"");
    item->strTitle = title ? title : L"";
    item->strFilePath = path ? path : L"";
    item->pImage = image;
    if (image) {
        item->nWidth = image->GetWidth();
        item->nHeight = image->GetHeight();
    }
    return Insert(item);
}

int CImageShowWnd::Append(const wchar_t* title, const wchar_t* path, CImage* image, int type) {
    auto* item = new IMAGESHOW;
    item->strTitle = title ? title : L"";
    item->strFilePath = path ? path : L"";
    // strImagePath mirrors the file path, so LoadImageEx2 on such an item would make a thumbnail
    // of that file.
    item->strImagePath = item->strFilePath;
    item->pImage = image;
    item->nWidth = item->nHeight = kIconSize;
    item->nType = unsigned(type);
    // Unlike the name-based overloads, this one repaints at once when the window exists.
    int pos = Insert(item);
    if (GetSafeHwnd())
        Invalidate();
    return pos;
}

int CImageShowWnd::AppendX(const wchar_t* title, const wchar_t* path, HICON icon, int type) {
    auto* item = new IMAGESHOW;
    item->strTitle = title ? title : L"";
    item->strFilePath = path ? path : L"";
    item->strImagePath = item->strFilePath;
    // The item takes over the icon: FreeItem and Update call DestroyIcon on it.
    item->hIcon = icon;
    // 64 is only the recorded size. Draw paints icons at kIconSize.
    item->nWidth = item->nHeight = 64;
    item->nType = unsigned(type);
    int pos = Insert(item);
    if (GetSafeHwnd())
        Invalidate();
    return pos;
}

int CImageShowWnd::AppendAddItem() {
    // The append cell has no picture or path. Draw paints it from m_pAppendIcon, and OnSetCursor
    // shows a hand over it.
    auto* item = new IMAGESHOW;
    item->strTitle = kAddItemTitle;
    item->bAppendItem = TRUE;
    item->nIndex = GetCount();
    // Pushed straight onto the end rather than through Insert, which would place it before an
    // existing append cell.
    m_items.push_back(item);
    RecalcVScroll();
    return item->nIndex;
}

// ---- Changing -------------------------------------------------------------------------

void CImageShowWnd::InvalidateItem(int index, int grow) {
    // Returns quietly for -1, so callers can pass m_nHoverItem or m_nSelItem when nothing is
    // highlighted.
    if (!GetSafeHwnd() || !Valid(index))
        return;
    CRect r = GetItemRect(index);
    // The repainted area grows by grow pixels on every side. The mouse handlers pass 3, so drawing
    // just past the cell edge is cleared too.
    r.InflateRect(grow, grow);
    InvalidateRect(&r, TRUE);
}

void CImageShowWnd::Update(int index, const wchar_t* title, const wchar_t* path, HICON icon,
                           int type) {
    if (!Valid(index))
        return;
    IMAGESHOW* item = m_items[size_t(index)];
    item->strTitle = title ? title : L"";
    item->strFilePath = path ? path : L"";
    item->strImagePath = item->strFilePath;
    // The old icon is destroyed unless the caller passes the same handle back. Destroying it in
    // that case would leave the item holding a destroyed icon.
    if (item->hIcon && item->hIcon != icon)
        ::DestroyIcon(item->hIcon);
    item->hIcon = icon;
    item->nType = unsigned(type);
    // Update turns any item into an icon item: an owned picture is freed and pImage cleared, so
    // Draw falls through to hIcon.
    if (item->bOwnImage)
        delete item->pImage;
    item->pImage = nullptr;
    item->bOwnImage = false;
    item->nWidth = item->nHeight = 64;
    InvalidateItem(index);
}

void CImageShowWnd::ModifyItemInfo(unsigned index, const wchar_t* title, const wchar_t* path,
                                   CImage* image, int type) {
    if (!Valid(index))
        return;
    IMAGESHOW* item = m_items[index];
    // Null arguments leave those fields unchanged. The type changes only together with a new
    // image.
    if (title)
        item->strTitle = title;
    if (path)
        item->strFilePath = path;
    if (image) {
        // Passing the item's current image again must not delete it. The new image is marked not
        // owned, so FreeItem will leave it.
        if (item->bOwnImage && item->pImage != image)
            delete item->pImage;
        item->pImage = image;
        item->bOwnImage = false;
        item->nType = unsigned(type);
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CImageShowWnd::SetItemTitle(unsigned index, const wchar_t* title) {
    if (!Valid(index))
        return;
    m_items[index]->strTitle = title ? title : L"";
    InvalidateItem(int(index));
}

void CImageShowWnd::SetItemExtraValue(unsigned index, const wchar_t* value) {
    if (Valid(index))
        m_items[index]->strExtraValue = value ? value : L"";
}

void CImageShowWnd::SetAppendIcon(const wchar_t* path) {
    // The icon is loaded into a fresh image first, so a failed load keeps the previous append
    // icon.
    auto* icon = new CImage;
    if (!path || !LoadPngX(path, *icon)) {
        delete icon;
        return;
    }
    delete m_pAppendIcon;
    m_pAppendIcon = icon;
}

// ---- Reading --------------------------------------------------------------------------

CString CImageShowWnd::GetItemTitle(unsigned index) const {
    // An out-of-range index gives an empty string here, and 0 from GetItemType.
    return Valid(index) ? m_items[index]->strTitle : CString();
}

CString CImageShowWnd::GetFilePath(int index) const {
    return Valid(index) ? m_items[size_t(index)]->strFilePath : CString();
}

CString CImageShowWnd::GetItemExtraValue(unsigned index) const {
    return Valid(index) ? m_items[index]->strExtraValue : CString();
}

unsigned CImageShowWnd::GetItemType(unsigned index) const {
    return Valid(index) ? m_items[index]->nType : 0;
}

// ---- Removing -------------------------------------------------------------------------

void CImageShowWnd::Remove(unsigned index) {
    // Every later item moves down one index in m_items, while the nIndex stored in it stays as it
    // was.
    if (!Valid(index))
        return;
    FreeItem(m_items[index]);
    m_items.erase(m_items.begin() + index);
    // Indexes held by the highlights would name a different item now.
    m_nHoverItem = m_nSelItem = -1;
    if (GetSafeHwnd())
        Invalidate();
}

void CImageShowWnd::ResetContent() {
    // Frees every entry, the append cell included. It neither updates the scroll bar nor repaints;
    // RemoveAll adds both.
    for (IMAGESHOW* item : m_items)
        FreeItem(item);
    m_items.clear();
    m_nHoverItem = m_nSelItem = -1;
}

void CImageShowWnd::RemoveAll() {
    ResetContent();
    RecalcVScroll();
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CImageShowWnd::EnableButtons() {
    // Sends kEnableButtonsMessage to the parent, with wParam 1 and this window in lParam.
    // SendMessage waits for the parent's handler to finish.
    if (CWnd* parent = GetParent())
        parent->SendMessage(kEnableButtonsMessage, 1, reinterpret_cast<LPARAM>(this));
}

// Does nothing in this class. OnLButtonUp calls it when a press and its release land on the same
// item.
void CImageShowWnd::OnItemClicked(int) {}

// ---- Thumbnails -----------------------------------------------------------------------

namespace {
// A 95 x 85 HALFTONE reduction of the picture in `path`, or null.
CImage* MakeThumbnail(const CString& path) {
    CImage source;
    if (!LoadImagePlain(path.GetString(), source))
        return nullptr;
    auto* thumb = new CImage;
    thumb->Create(CImageShowWnd::kThumbWidth, CImageShowWnd::kThumbHeight, 32);
    // The image's DC must be released before the image is used elsewhere, so GetDC and ReleaseDC
    // stay paired around the one draw. The caller owns the returned image.
    HDC dc = thumb->GetDC();
    DrawThumbnail(source, dc, CRect(0, 0, CImageShowWnd::kThumbWidth, CImageShowWnd::kThumbHeight),
                  CRect(0, 0, source.GetWidth(), source.GetHeight()));
    thumb->ReleaseDC();
    return thumb;
}
} // namespace

IMAGESHOW* CImageShowWnd::LoadImageEx(const wchar_t* name) {
    // The name is appended to m_strImagePath with no separator added between them.
    CString path = m_strImagePath + (name ? name : L"");
    CImage* thumb = MakeThumbnail(path);
    if (!thumb)
        return nullptr;
    auto* item = new IMAGESHOW;
    item->strImagePath = path;
    item->strTitle = name ? name : L"";
    item->pImage = thumb;
    // Thumbnails made here belong to the item and are freed by FreeItem.
    item->bOwnImage = true;
    item->nWidth = kThumbWidth;
    item->nHeight = kThumbHeight;
    return item;
}

BOOL CImageShowWnd::LoadImageEx2(IMAGESHOW* item) {
    if (!item)
        return FALSE;
    // Rebuilds the thumbnail from strImagePath. On failure the old picture is kept and FALSE is
    // returned.
    CImage* thumb = MakeThumbnail(item->strImagePath);
    if (!thumb)
        return FALSE;
    if (item->bOwnImage)
        delete item->pImage;
    item->pImage = thumb;
    item->bOwnImage = true;
    item->nWidth = kThumbWidth;
    item->nHeight = kThumbHeight;
    return TRUE;
}

// ---- Scrolling ------------------------------------------------------------------------

void CImageShowWnd::RecalcVScroll() {
    // With no columns yet the scroll bar is left as it is. OnCreate and OnSize call this again.
    int n = Columns();
    if (n == 0)
        return;
    CRect client;
    GetClientRect(&client);
    // Rows round up: 7 items in 3 columns make 3 rows, so nMax is 3 cell heights.
    int rows = (GetCount() + n - 1) / n;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = rows * kCellHeight;
    // The page is the client height less 20. OnVScroll uses the same allowance when it limits the
    // position.
    si.nPage = UINT(client.Height() > 20 ? client.Height() - 20 : 0);
    si.nPos = m_nScrollPos;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CImageShowWnd::SetVscrollPos(int pos) {
    // Only stores the position and moves the thumb; the content is not scrolled. OnVScroll scrolls
    // and repaints by itself.
    m_nScrollPos = pos;
    if (GetSafeHwnd())
        ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE);
}

void CImageShowWnd::OnVScroll(UINT code, UINT, CScrollBar*) {
    int pos = m_nScrollPos;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        // Line and page steps are the same: one cell height each.
        pos -= kCellHeight;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        pos += kCellHeight;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, SB_VERT, &si);
        // nTrackPos holds the full 32-bit position, while the position carried by WM_VSCROLL is
        // only 16 bits.
        pos = si.nTrackPos;
        break;
    }
    default:
        break;
    }
    // Past the last row the window would scroll on into blank space while the
    // bar stays at its end: the position stops where the last row shows.
    int n = Columns();
    CRect client;
    GetClientRect(&client);
    // For example, 10 items in 4 columns give a total of 3 cell heights. When all rows fit in the
    // client less 20, last is negative and the next check sets the position to 0.
    int total = n ? (GetCount() + n - 1) / n * kCellHeight : 0;
    int last = total - (client.Height() - 20);
    if (pos > last)
        pos = last;
    if (pos < 0)
        pos = 0;
    if (pos == m_nScrollPos)
        return;
    ::ScrollWindow(m_hWnd, 0, m_nScrollPos - pos, nullptr, nullptr);
    SetVscrollPos(pos);
    Invalidate();
}

BOOL CImageShowWnd::OnMouseWheel(UINT, short delta, CPoint) {
    // Each wheel notch becomes a posted page step for OnVScroll, one cell per notch whatever the
    // size of delta.
    PostMessage(WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return 0;
}

// ---- Window messages ------------------------------------------------------------------

int CImageShowWnd::OnCreate(LPCREATESTRUCT cs) {
    int result = CWnd::OnCreate(cs);
    // The scroll range depends on the client width, so it is worked out here and again on every
    // resize.
    RecalcVScroll();
    return result;
}

void CImageShowWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcVScroll();
    // Erasing and painting at once keeps the grid in step with the new column count while the
    // window is resized.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CImageShowWnd::OnPaint() {
    // The grid is painted into a memory DC the size of the client and copied in one BitBlt, so
    // cells never show half-drawn.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CMemDC mem(client.Width(), client.Height());
    // The background is the host's shared panel colour, which CNewSkinDlgEx derives from its title
    // bar.
    mem.FillSolidRect(&client, CHostkeep::Instance()->m_crPanelColor);
    Draw(&mem);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
}

void CImageShowWnd::Draw(CDC* dc) {
    int n = Columns();
    if (n == 0)
        return;
    CRect client;
    GetClientRect(&client);
    CFont* oldFont = dc->SelectObject(&m_font);
    COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
    int oldMode = dc->SetBkMode(TRANSPARENT);
    // Drawing starts at the first row that reaches into view. With m_nScrollPos at 2.5 cell
    // heights and 4 columns, i starts at 8.
    for (int i = (m_nScrollPos / kCellHeight) * n; i < GetCount(); ++i) {
        CRect cell = GetItemRect(i);
        // Rows come in order, so the first cell below the client ends the loop.
        if (cell.top >= client.bottom)
            break; // the rest lies below the window
        cell.DeflateRect(kCellInset, kCellInset);
        const IMAGESHOW& item = *m_items[size_t(i)];
        CRect title(cell.left, cell.top, cell.right, cell.bottom - 5);
        if (item.bAppendItem) {
            if (m_pAppendIcon) {
                int x = cell.left + (cell.Width() - kIconSize) / 2;
                DrawImageAlpha(*m_pAppendIcon, *dc,
                               CRect(x, cell.top + 9, x + kIconSize, cell.top + 9 + kIconSize),
                               CRect(0, 0, m_pAppendIcon->GetWidth(), m_pAppendIcon->GetHeight()));
            }
            // The append cell's title sits 58 px below the cell top, under the icon drawn at 9 px
            // with height kIconSize.
            title.top = cell.top + 58;
        } else {
            // Only real items get the highlight; the append cell never does.
            if ((i == m_nHoverItem || i == m_nSelItem) && !m_highlight.IsNull())
                DrawImageKeyed(m_highlight, *dc, cell,
                               CRect(0, 0, m_highlight.GetWidth(), m_highlight.GetHeight()));
            // The pressed item's picture and title shift 1 pixel right and down.
            int shift = i == m_nSelItem ? 1 : 0;
            int pictureHeight = 0;
            // When an item has both a picture and an icon, the picture is drawn.
            if (item.pImage && !item.pImage->IsNull()) {
                int w = item.pImage->GetWidth(), h = item.pImage->GetHeight();
                int x = cell.left + (cell.Width() - w) / 2 + shift;
                int y = cell.top + 9 + shift;
                DrawImageAlpha(*item.pImage, *dc, CRect(x, y, x + w, y + h), CRect(0, 0, w, h));
                pictureHeight = h;
            } else if (item.hIcon) {
                int x = cell.left + (cell.Width() - kIconSize) / 2 + shift;
                ::DrawIconEx(*dc, x, cell.top + 9 + shift, item.hIcon, kIconSize, kIconSize, 0,
                             nullptr, DI_NORMAL);
                pictureHeight = kIconSize;
            }
            // The title starts 10 px below the picture, or 10 px below the cell top when there is
            // no picture.
            title.top = cell.top + pictureHeight + 10;
            title.OffsetRect(shift, shift);
        }
        dc->DrawText(item.strTitle, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The DC is restored so it is left as it came in.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    dc->SelectObject(oldFont);
}

// ---- Mouse ----------------------------------------------------------------------------

void CImageShowWnd::OnMouseMove(UINT flags, CPoint point) {
    int hit = HitTest(point);
    // Only a change of item triggers a repaint, and only of the old and new cells.
    if (hit != m_nHoverItem) {
        InvalidateItem(m_nHoverItem, 3);
        m_nHoverItem = hit;
        InvalidateItem(m_nHoverItem, 3);
    }
    CWnd::OnMouseMove(flags, point);
}

void CImageShowWnd::OnLButtonDown(UINT flags, CPoint point) {
    int hit = HitTest(point);
    // A press selects the item under the pointer, or clears the selection to -1 on a miss.
    InvalidateItem(m_nSelItem, 3);
    m_nSelItem = hit;
    InvalidateItem(m_nSelItem, 3);
    CWnd::OnLButtonDown(flags, point);
}

void CImageShowWnd::OnLButtonUp(UINT flags, CPoint point) {
    int hit = HitTest(point);
    // It is a click only when the release lands on the item the press selected.
    if (hit != -1 && hit == m_nSelItem)
        OnItemClicked(hit);
    InvalidateItem(m_nSelItem, 3);
    InvalidateItem(m_nHoverItem, 3);
    // Both highlights are cleared after a release, until the next mouse move sets the hover again.
    m_nSelItem = m_nHoverItem = -1;
    CWnd::OnLButtonUp(flags, point);
}

void CImageShowWnd::OnRButtonUp(UINT flags, CPoint point) {
    CWnd::OnRButtonUp(flags, point);
    InvalidateItem(m_nSelItem, 3);
    // A right release selects the item under the pointer, or nothing on a miss.
    m_nSelItem = HitTest(point);
    InvalidateItem(m_nSelItem, 3);
}

BOOL CImageShowWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // The hand is shown over the last cell, which is the append cell when m_bHasAppendItem is set.
    // The whole cell counts, without the inset HitTest uses.
    if (m_bHasAppendItem && GetCount() > 0) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // The position is read here because WM_SETCURSOR carries none.
        ScreenToClient(&cursor);
        if (GetItemRect(GetCount() - 1).PtInRect(cursor)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
