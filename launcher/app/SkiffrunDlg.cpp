/*
 * Runs the launcher's self-drawn window. Construction loads the bitmaps, the fonts and the app's
 * icon. OnInitDialog sizes the window from the app settings, registers it with the client and
 * starts the page. Until DocumentCompleteExplorer1 sets m_bLoaded, Paint shows a faint loading
 * image over the white body; after that, painting and erasing skip the browser's rectangle and
 * OnSize keeps the browser fitted. Paint lays out the title-bar buttons and the rating link on
 * every pass and stores their rectangles. HitTest and the cursor, mouse and timer handlers read
 * those rectangles, so hit testing follows the last paint.
 */
#include "SkiffrunDlg.h"

#include "AboutDlg.h"
#include "PageArrival.h"
#include "ScoreDlg.h"
#include "SkiffrunApp.h"
#include "folders.h"
#include "frame_paint.h"
#include "messages.h"
#include "resource.h"
#include "share.h"

#include "base/codepage.h"
#include "base/profile.h"
#include "base/shell.h"
#include "framework/menu.h"
#include "gfx/gdi.h"
#include "mem_dc.h"
#include "palette.h"
#include "win/resource.h"
#include "win/shell_ui.h"

#include <cstring>

namespace {

// Id of the timer that clears the hover highlight once the cursor has left the hot item.
constexpr UINT_PTR kHotTimer = 1;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kStatusStrip = 0xC8D2D2;
constexpr COLORREF kCloseHot = 0x3232C8;
constexpr COLORREF kLinkColour = 0xFF0000;
// Alpha out of 255 for the loading image, so it comes out about a third opaque.
constexpr BYTE kLoadingAlpha = 80;

// Each channel + 50, capped.
COLORREF lighter(COLORREF c) {
    // For example, a channel of 220 becomes 255, not 270.
    auto up = [](int v) { return std::min(v + 50, 255); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

// One line per row from `top` to `bottom`: top + (bottom - top) * i / height.
void vertical_gradient(CDC* dc, const CRect& r, COLORREF top, COLORREF bottom) {
    // Row i gets i/h of the way from top to bottom, so the last row stops one step short. For h =
    // 22, top 100 and bottom 210, row 21 gets 100 + 110*21/22 = 205. An empty rectangle draws no
    // rows.
    const int h = r.Height();
    for (int i = 0; i < h; ++i) {
        auto mix = [&](int a, int b) { return a + (b - a) * i / h; };
        dc->FillSolidRect(r.left, r.top + i, r.Width(), 1,
                          RGB(mix(GetRValue(top), GetRValue(bottom)),
                              mix(GetGValue(top), GetGValue(bottom)),
                              mix(GetBValue(top), GetBValue(bottom))));
    }
}

bool valid_index(LONG_PTR index) {
    // Guards every read of the shared palette: the index must lie in [0, palette_size).
    return index >= 0 && index < hostkeep::palette_size;
}

} // namespace

BEGIN_MESSAGE_MAP(CSkiffrunDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_COMMAND_RANGE(ID_SHARE_SINA, ID_SHARE_FRIENDS, &CSkiffrunDlg::OnShare)
ON_WM_CLOSE()
ON_MESSAGE(UM_LAUNCHER_WINDOW, &CSkiffrunDlg::OnLauncherWindow)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_EVENT(CSkiffrunDlg, IDC_EXPLORER1, 259, DocumentCompleteExplorer1, VTS_DISPATCH VTS_PVARIANT)
END_MESSAGE_MAP()

CSkiffrunDlg::CSkiffrunDlg(CWnd* pParent) : CDialog(IDD_SKIFFRUN_DIALOG, pParent) {
    // Attach takes ownership of the loaded HBITMAP. Paint checks IsNull before drawing it.
    m_imgRating.Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_RATING)));
    // 14-unit underlined Tahoma for the rating link.
    m_fontLink.CreateFont(14, 0, 0, 0, 100, FALSE, TRUE, 0, 0, 0, 0, 0, 0, L"Tahoma");
    m_fontTitle.CreateFont(18, 0, 0, 0, 700, FALSE, FALSE, 0, 0, 0, 0, 0, 0, L"Tahoma");
    m_bmpTitle.LoadBitmap(IDB_TITLE);
    m_bmpLeft.LoadBitmap(IDB_LEFT);
    m_bmpRight.LoadBitmap(IDB_RIGHT);
    m_bmpBottom.LoadBitmap(IDB_BOTTOM);
    m_bmpClose.LoadBitmap(IDB_CLOSE);
    m_bmpMaximize.LoadBitmap(IDB_MAXIMIZE);
    m_bmpRestore.LoadBitmap(IDB_RESTORE);
    m_bmpMinimize.LoadBitmap(IDB_MINIMIZE);
    m_bmpPin.LoadBitmap(IDB_PIN);
    m_bmpPinned.LoadBitmap(IDB_PINNED);
    m_bmpRefresh.LoadBitmap(IDB_REFRESH);
    m_bmpShare.LoadBitmap(IDB_SHARE);
    // A title bitmap's height replaces the default of 24. Without the bitmap, 24 stays.
    if (const int h = BitmapHeight(m_bmpTitle); h > 0)
        m_nTitleHeight = h;
    const CSkiffrunApp* app = GetSkiffrunApp();
    // InitInstance fills the logo path before it builds this object, so the icon can load here. A
    // failed load leaves m_hAppIcon null.
    if (app && !app->m_strLogoPath.IsEmpty())
        m_hAppIcon = static_cast<HICON>(
            ::LoadImageW(nullptr, app->m_strLogoPath, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

// Gives back the handler reference taken in OnInitDialog and destroys the icon loaded from file.
CSkiffrunDlg::~CSkiffrunDlg() {
    if (m_pUIHandler)
        m_pUIHandler->Release();
    if (m_hAppIcon)
        ::DestroyIcon(m_hAppIcon);
}

void CSkiffrunDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXPLORER1, m_browser);
}

void CSkiffrunDlg::SetTheme(int index) {
    // An index outside the palette leaves the colour unchanged. So the fallback of 1000 in
    // OnInitDialog changes nothing unless the palette has more than 1000 entries.
    if (valid_index(index))
        m_crTheme = hostkeep::palette[index];
}

void CSkiffrunDlg::SendToClient(UINT message, WPARAM wParam) {
    const CSkiffrunApp* app = GetSkiffrunApp();
    // The client handle is stored as an int and widened back to an HWND. This window's handle goes
    // as lParam so the client knows which window sent the message. Nothing is sent when there is
    // no client.
    if (app && app->m_hClientWnd)
        ::SendMessageW(reinterpret_cast<HWND>(static_cast<INT_PTR>(app->m_hClientWnd)), message,
                       wParam, reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CSkiffrunDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CSkiffrunApp* app = GetSkiffrunApp();

    // A colour kept beside the program; normally absent, the user's wins below.
    SetTheme(int(GetPrivateProfileIntW(L"General", L"color", 1000,
                                       GetProgramFolder() + L"Data\\Settings.ini")));

    wchar_t about[128] = {};
    ::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 128);
    // An empty or missing about string leaves the system menu as it is.
    if (about[0])
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }

    // The icon loaded from file serves as both the big and the small icon.
    SetIcon(m_hAppIcon, TRUE);
    SetIcon(m_hAppIcon, FALSE);

    m_bLoaded = FALSE;
    m_pUIHandler = new CDocHostUIHandler(app ? app->m_nVScroll : 0);
    m_pUIHandler->AddRef(); // the window's own, given back when it goes
    m_bMaximized = FALSE;
    // The maximize button appears only when the app's max setting is nonzero.
    m_bMaxButton = app && app->m_nMax;

    if (app) {
        // Adds the title bar and a 28-pixel status area to the page height the app asked for. With
        // 600 and a 24-pixel title, the window is 652 tall. The sum is stored back in the app
        // object.
        app->m_nHeight += m_nTitleHeight + 28;
        MoveWindow(0, 0, app->m_nWidth, app->m_nHeight);
    }
    CRect r;
    GetWindowRect(&r);
    CRgn region;
    region.CreateRoundRectRgn(0, 0, r.Width() + 1, r.Height() + 1, 4, 4);
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);

    // Registers the window first, then names its app. Both messages carry this window's handle.
    SendToClient(UM_LAUNCHER_WINDOW, LAUNCHER_REGISTER);
    SendToClient(UM_LAUNCHER_APPID, WPARAM(app ? app->m_nAppId : 0));

    m_bmpLoading.LoadBitmap(IDB_LOADING);
    if (app)
        SetWindowText(app->m_strTitle);
    StartHiddenPage(m_browser, app ? app->m_strUrl.GetString() : L"about:blank");
    // The user's index, set in InitInstance through SetColorIndex, is applied last so it overrides
    // the program folder's colour.
    SetTheme(m_nColorIndex);
    return TRUE;
}

// --- Painting --------------------------------------------------------------------------

void CSkiffrunDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // Centres an icon of the system icon size, rounding odd differences up: a 33-wide client
        // and a 32-wide icon give x 1.
        const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIconEx(dc.m_hDC, (client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2,
                     m_hAppIcon, cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    CPaintDC dc(this);
    // Once the page is shown, the browser's rectangle is clipped out so the frame paint does not
    // cover it.
    if (m_bLoaded && m_browser.m_hWnd) {
        CRect browser;
        m_browser.GetWindowRect(&browser);
        ScreenToClient(&browser);
        dc.ExcludeClipRect(&browser);
    }
    CRect client;
    GetClientRect(&client);
    CMemDC1 mem(&dc);
    Paint(&mem, client.Width(), client.Height());
}

void CSkiffrunDlg::Paint(CDC* dc, int W, int H) {
    const int T = m_nTitleHeight;
    PaintLauncherFrame(dc, W, H, T, m_crTheme,
                       FrameBitmaps{&m_bmpTitle, &m_bmpLeft, &m_bmpRight, &m_bmpBottom});
    if (m_hAppIcon)
        ::DrawIconEx(dc->m_hDC, 5, 5, m_hAppIcon, 16, 16, 0, nullptr, DI_NORMAL);

    // The hot item's rectangle gets a vertical gradient down to the theme colour. It starts from
    // kCloseHot for close and from the lightened theme for every other item.
    if (m_nHot != kNone && !m_rcHot.IsRectEmpty())
        vertical_gradient(dc, m_rcHot, m_nHot == kClose ? kCloseHot : lighter(m_crTheme),
                          m_crTheme);

    // Title-bar buttons, right to left, 3 pixels apart.
    constexpr int kButtonW = 27, kTop = 2, kBottom = 24, kGap = 3;
    // Buttons are placed right to left from x W-4. For W = 400: close spans 369..396, maximize
    // 339..366, minimize 309..336, and so on.
    int right = W - 4;
    auto place = [&](CRect& rect, CBitmap& bitmap) {
        rect = CRect(right - kButtonW, kTop, right, kBottom);
        DrawButtonBitmap(dc, bitmap, rect);
        right = rect.left - kGap;
    };
    place(m_rcClose, m_bmpClose);
    if (m_bMaxButton)
        place(m_rcMaximize, m_bMaximized ? m_bmpRestore : m_bmpMaximize);
    else
        m_rcMaximize.SetRectEmpty();
    place(m_rcMinimize, m_bmpMinimize);
    place(m_rcPin, m_bPinned ? m_bmpPinned : m_bmpPin);
    place(m_rcRefresh, m_bmpRefresh);
    place(m_rcShare, m_bmpShare);

    CString title;
    GetWindowText(title);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kWhite);
    CFont* old = dc->SelectObject(&m_fontTitle);
    // The title starts at x 29, to the right of the 16-pixel icon drawn at x 5.
    CRect titleRect(29, 0, W, T);
    dc->DrawText(title, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

    // White body inside the 2-pixel sides. The status strip then paints over its lowest rows.
    dc->FillSolidRect(CRect(2, T, W - 2, H - 5), kWhite);
    dc->FillSolidRect(CRect(1, H - 30, W - 1, H - 4), kStatusStrip);
    if (!m_imgRating.IsNull())
        m_imgRating.TransparentBlt(dc->m_hDC, W - 71, H - 24, 16, 16, 0xFF00FF);
    dc->SelectObject(&m_fontLink);
    dc->SetTextColor(kLinkColour);
    const CString link = L"评分";
    CRect linkRect(W - 53, H - 22, W - 13, H - 8);
    dc->DrawText(link, &linkRect, DT_SINGLELINE | DT_VCENTER);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc->m_hDC, link, link.GetLength(), &extent);
    // The clickable rating area runs from the icon's left edge across the text width plus 20. With
    // a 24-pixel text width and W = 400, it spans x 329..373.
    m_rcRating = CRect(W - 71, H - 22, W - 71 + extent.cx + 20, H - 8);
    dc->SelectObject(old);

    // Until the page arrives, the 128 by 128 loading image is blended at (W-132)/2, (H-T-133)/2.
    if (!m_bLoaded && m_bmpLoading.m_hObject) {
        CDC src;
        src.CreateCompatibleDC(dc);
        CBitmap* was = src.SelectObject(&m_bmpLoading);
        ::AlphaBlend(dc->m_hDC, (W - 4 - 128) / 2, (H - T - 5 - 128) / 2, 128, 128, src.m_hDC, 0, 0,
                     128, 128, BLENDFUNCTION{AC_SRC_OVER, 0, kLoadingAlpha, 0});
        src.SelectObject(was);
    }
}

BOOL CSkiffrunDlg::OnEraseBkgnd(CDC* pDC) {
    if (m_bLoaded && m_browser.m_hWnd) {
        CRect browser;
        m_browser.GetWindowRect(&browser);
        ScreenToClient(&browser);
        pDC->ExcludeClipRect(&browser);
    }
    // Reports the background as erased without painting. OnPaint draws the client area itself,
    // outside the browser.
    return TRUE;
}

HCURSOR CSkiffrunDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hAppIcon);
}

void CSkiffrunDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Before the page arrives, the browser is left where it is. After that, it fills the client
    // area inside 2-pixel sides, below the title and above the bottom 5 rows.
    if (m_browser.m_hWnd && m_bLoaded)
        m_browser.MoveWindow(2, m_nTitleHeight, cx - 4, cy - m_nTitleHeight - 5);
}

// --- The page ----------------------------------------------------------------------------

void CSkiffrunDlg::DocumentCompleteExplorer1(LPDISPATCH, VARIANT* URL) {
    // On the completed page, the browser is placed inside 1-pixel sides, below the title and above
    // 26 rows. m_bLoaded flips, and the whole window repaints at once, so the loading image goes
    // away and later paints clip the browser out.
    OnBrowserDocumentComplete(m_browser, m_pUIHandler, URL, [this] {
        CRect client;
        GetClientRect(&client);
        m_browser.MoveWindow(1, m_nTitleHeight, client.Width() - 2,
                             client.Height() - m_nTitleHeight - 26);
        m_bLoaded = TRUE;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    });
}

// --- Mouse --------------------------------------------------------------------------------

int CSkiffrunDlg::HitTest(CPoint point, CRect* rect) const {
    // The first rectangle that contains the point wins. The rectangles come from the last Paint.
    const std::pair<int, const CRect*> items[] = {
        {kClose, &m_rcClose},  {kMinimize, &m_rcMinimize}, {kMaximize, &m_rcMaximize},
        {kPin, &m_rcPin},      {kRefresh, &m_rcRefresh},   {kShare, &m_rcShare},
        {kRating, &m_rcRating}};
    for (const auto& [hot, r] : items)
        if (r->PtInRect(point)) {
            if (rect)
                *rect = *r;
            return hot;
        }
    if (rect)
        rect->SetRectEmpty();
    return kNone;
}

void CSkiffrunDlg::OnMouseMove(UINT nFlags, CPoint point) {
    CDialog::OnMouseMove(nFlags, point);
    CRect hotRect;
    const int hot = HitTest(point, &hotRect);
    if (hot != m_nHot) {
        // Invalidates both the old and the new hot rectangles, so the old highlight is removed and
        // the new one is drawn.
        InvalidateRect(&m_rcHot);
        InvalidateRect(&hotRect);
    }
    m_nHot = hot;
    m_rcHot = hotRect;
    // A single 200 ms timer runs while an item is hot. OnTimer stops it once the cursor leaves
    // that item, which mouse-move messages alone miss when the cursor leaves the window.
    if (m_nHot != kNone && !m_bHotTimer) {
        SetTimer(kHotTimer, 200, nullptr);
        m_bHotTimer = TRUE;
    }
}

void CSkiffrunDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHotTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (!m_rcHot.PtInRect(cursor)) {
            m_bHotTimer = FALSE;
            m_nHot = kNone;
            InvalidateRect(&m_rcHot);
            m_rcHot.SetRectEmpty();
            KillTimer(kHotTimer);
        }
    }
    CDialog::OnTimer(nIDEvent);
}

BOOL CSkiffrunDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (HitTest(cursor, nullptr) != kNone) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CSkiffrunDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Dragging starts only from the title bar outside the buttons, and never while the window is
    // maximised.
    if (!m_bMaximized && CRect(0, 0, client.Width(), m_nTitleHeight).PtInRect(point) &&
        HitTest(point, nullptr) == kNone)
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(nFlags, point);
}

// Maximising saves the window rectangle and fills the work area with square corners. Restoring
// moves back to the saved rectangle and rounds the corners again. The flag flips last, after the
// region is set.
void CSkiffrunDlg::ToggleMaximized() {
    CRect titleBar;
    GetClientRect(&titleBar);
    titleBar.bottom = m_nTitleHeight;
    CRgn region;
    if (m_bMaximized) {
        MoveWindow(&m_rcRestore);
        region.CreateRoundRectRgn(0, 0, m_rcRestore.Width() + 1, m_rcRestore.Height() + 1, 4, 4);
    } else {
        GetWindowRect(&m_rcRestore);
        CRect work;
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        MoveWindow(&work);
        region.CreateRoundRectRgn(0, 0, work.Width() + 1, work.Height() + 1, 0, 0);
    }
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    // The title bar is redrawn so the button shows restore or maximize to match.
    InvalidateRect(&titleBar);
    BringWindowToTop();
    m_bMaximized = !m_bMaximized;
}

void CSkiffrunDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    switch (HitTest(point, nullptr)) {
    case kClose:
        SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        break;
    case kMaximize:
        ToggleMaximized();
        break;
    case kMinimize:
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        break;
    case kPin:
        // Pin toggles always-on-top and redraws the pin button in its new state.
        m_bPinned = !m_bPinned;
        ::SetWindowPos(m_hWnd, m_bPinned ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE);
        InvalidateRect(&m_rcPin);
        break;
    case kRefresh:
        m_browser.Refresh();
        break;
    case kShare: {
        CMenu menu;
        if (menu.LoadMenu(IDR_SHARE_MENU))
            if (CMenu* popup = menu.GetSubMenu(0)) {
                // The menu drops from the share button's lower-left corner, converted to screen
                // coordinates.
                CPoint at(m_rcShare.left, m_rcShare.bottom);
                ClientToScreen(&at);
                popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
            }
        break;
    }
    case kRating: {
        // The rating window runs modally with this window as its launcher, so it paints in the
        // current theme and title height.
        CScoreDlg score(this);
        score.DoModal();
        break;
    }
    default:
        break;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

// --- Commands and messages -----------------------------------------------------------------

void CSkiffrunDlg::OnShare(UINT nID) {
    // Sharing with friends goes through the clipboard. The other choices open the address from
    // ShareAddress, and an empty address does nothing.
    if (nID == ID_SHARE_FRIENDS) {
        ShareWithFriends();
        return;
    }
    CString title;
    GetWindowText(title);
    const CString address = ShareAddress(nID, title);
    if (!address.IsEmpty())
        ShellExecuteW(m_hWnd, L"open", address, nullptr, nullptr, SW_SHOW);
}

void CSkiffrunDlg::ShareWithFriends() {
    CString title;
    GetWindowText(title);
    const CString text = FriendsShareText(title);
    if (!::OpenClipboard(m_hWnd))
        return;
    ::EmptyClipboard();
    // The first call measures the text's size in the OEM code page. The block holds those bytes
    // plus a terminating zero: 10 single-byte characters need 11 bytes.
    const int bytes =
        ::WideCharToMultiByte(CP_OEMCP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    HGLOBAL block = ::GlobalAlloc(GMEM_DDESHARE, SIZE_T(bytes) + 1);
    if (block) {
        auto* chars = static_cast<char*>(::GlobalLock(block));
        ::WideCharToMultiByte(CP_OEMCP, 0, text, text.GetLength(), chars, bytes, nullptr, nullptr);
        chars[bytes] = '\0';
        ::GlobalUnlock(block);
        if (!::SetClipboardData(CF_TEXT, block))
            ::GlobalFree(block); // the clipboard did not take it
    }
    ::CloseClipboard();
    ::MessageBoxW(m_hWnd, L"右键粘贴到好友聊天窗口，就可以发送给好友了。", L"Skiffrun", MB_OK);
}

LRESULT CSkiffrunDlg::OnLauncherWindow(WPARAM wParam, LPARAM lParam) {
    // A colour change from the client carries a palette index in lParam. Other notices and
    // out-of-range indices are ignored.
    if (wParam == LAUNCHER_COLOR_CHANGED && valid_index(lParam)) {
        m_crTheme = hostkeep::palette[lParam];
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return 0;
}

void CSkiffrunDlg::OnClose() {
    // Tells the client before the default close ends the dialog.
    SendToClient(UM_LAUNCHER_WINDOW, LAUNCHER_UNREGISTER);
    CDialog::OnClose();
}

void CSkiffrunDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // Windows reserves the low four bits of system command ids, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}
