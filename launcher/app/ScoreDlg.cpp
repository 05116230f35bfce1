/*
 * Shows the rating page for the current app in a borderless, rounded window that paints the
 * launcher's frame. OnInitDialog clips the window to a rounded region, creates a reference-counted
 * UI handler from the app's vscroll setting, and starts the browser on an address built from the
 * app id and the current time. DocumentCompleteExplorer1 passes the finished page to
 * OnBrowserDocumentComplete, whose callback places the browser inside the frame. OnPaint draws the
 * frame, the close button and the title, and records m_rcClose, which the mouse and cursor
 * handlers then test.
 */
#include "ScoreDlg.h"

#include "PageArrival.h"
#include "SkiffrunApp.h"
#include "SkiffrunDlg.h"
#include "frame_paint.h"
#include "mem_dc.h"
#include "resource.h"
#include "server_config.h"

#include "base/crt.h"

BEGIN_MESSAGE_MAP(CScoreDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_EVENT(CScoreDlg, IDC_EXPLORER1, 259, DocumentCompleteExplorer1, VTS_DISPATCH VTS_PVARIANT)
END_MESSAGE_MAP()

CScoreDlg::CScoreDlg(CSkiffrunDlg* pParent) : CDialog(IDD_SCORE, pParent), m_pLauncher(pParent) {
    m_bmpTitle.LoadBitmap(IDB_TITLE);
    m_bmpLeft.LoadBitmap(IDB_LEFT);
    m_bmpRight.LoadBitmap(IDB_RIGHT);
    m_bmpBottom.LoadBitmap(IDB_BOTTOM);
    m_bmpClose.LoadBitmap(IDB_CLOSE);
    // Bold (weight 700) 18-unit Tahoma for the title. The bitmaps and this font live as long as
    // the dialog object, so every paint reuses them.
    m_fontTitle.CreateFont(18, 0, 0, 0, 700, FALSE, FALSE, 0, 0, 0, 0, 0, 0, L"Tahoma");
}

// Gives back the reference taken in OnInitDialog. The pointer is still null when the window was
// never initialised.
CScoreDlg::~CScoreDlg() {
    if (m_pUIHandler)
        m_pUIHandler->Release();
}

// The id goes through DWORD to match %lu, so a negative id prints as its unsigned wrap: -1 becomes
// 4294967295.
CString CScoreDlg::RatingAddress(int appId, DWORD now) {
    CString address;
    address.Format(L"%s/web/score.php?id=%lu&time=%lu", GetApiServer().GetString(), DWORD(appId),
                   now);
    return address;
}

void CScoreDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXPLORER1, m_browser);
}

BOOL CScoreDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect r;
    GetWindowRect(&r);
    CRgn region;
    // The region is one pixel wider and taller than the window because CreateRoundRectRgn leaves
    // out its right and bottom edges. The 4 by 4 corners round the frame.
    region.CreateRoundRectRgn(0, 0, r.Width() + 1, r.Height() + 1, 4, 4);
    // Detach gives the region to the system, which owns it after SetWindowRgn. Without it, CRgn
    // would delete the region when it leaves scope.
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    m_pUIHandler = new CDocHostUIHandler(GetSkiffrunApp() ? GetSkiffrunApp()->m_nVScroll : 0);
    m_pUIHandler->AddRef(); // the window's own, given back when it goes
    const int appId = GetSkiffrunApp() ? GetSkiffrunApp()->m_nAppId : 0;
    // _time64 is narrowed to DWORD to fit %lu, so each opening asks for an address with the
    // current second in it.
    StartHiddenPage(m_browser, RatingAddress(appId, DWORD(_time64(nullptr))));
    return TRUE;
}

void CScoreDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    // Without a launcher, the title height falls back to the title bitmap's own height, and the
    // theme falls back to the launcher's starting colour.
    const int T = m_pLauncher ? m_pLauncher->m_nTitleHeight : BitmapHeight(m_bmpTitle);
    const COLORREF theme = m_pLauncher ? m_pLauncher->m_crTheme : 0x9BAA50;
    CMemDC1 mem(&dc);
    PaintLauncherFrame(&mem, W, H, T, theme,
                       FrameBitmaps{&m_bmpTitle, &m_bmpLeft, &m_bmpRight, &m_bmpBottom});
    // The close button is 27 wide and 22 tall, 4 pixels in from the right. For W = 400 it spans x
    // 369..396, the same place as the launcher's close button.
    m_rcClose = CRect(W - 31, 2, W - 4, 24);
    DrawButtonBitmap(&mem, m_bmpClose, m_rcClose);
    // The app's title is the format's argument, so a "%" in it shows as it is.
    CString title;
    title.Format(L"应用评分[%s]",
                 GetSkiffrunApp() ? GetSkiffrunApp()->m_strTitle.GetString() : L"");
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(0xFFFFFF);
    CFont* old = mem.SelectObject(&m_fontTitle);
    // The title starts at x 5 and is centred in the top 27 rows. DT_NOPREFIX keeps an & in the
    // title from turning into an underline.
    CRect titleRect(5, 0, W, 27);
    mem.DrawText(title, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    mem.SelectObject(old);
}

void CScoreDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Any press in the client area except on the close button is passed on as a caption press, so
    // the whole window drags, not just its title strip.
    if (client.PtInRect(point) && !m_rcClose.PtInRect(point))
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(nFlags, point);
}

void CScoreDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    // The dialog closes on release, and only when the release lands on the close rectangle.
    if (m_rcClose.PtInRect(point))
        EndDialog(IDCANCEL);
    CDialog::OnLButtonUp(nFlags, point);
}

BOOL CScoreDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // TRUE stops the default handler from resetting the hand cursor.
    if (m_rcClose.PtInRect(cursor)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CScoreDlg::DocumentCompleteExplorer1(LPDISPATCH, VARIANT* URL) {
    OnBrowserDocumentComplete(m_browser, m_pUIHandler, URL, [this] {
        CRect client;
        GetClientRect(&client);
        // The browser fills the client area inside 1-pixel sides, below a 25-pixel top and above a
        // 3-pixel bottom. A 300-pixel-tall client gives a 272-pixel browser.
        m_browser.MoveWindow(1, 25, client.Width() - 2, client.Height() - 28);
    });
}
