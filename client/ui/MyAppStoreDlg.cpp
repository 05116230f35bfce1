/*
 * Hosts the catalogue page in a browser control inside a skinned window and turns the page's
 * new-window requests into installs. OnInitDialog binds the controls, centres the loading
 * animation, takes a UI handler and starts the page hidden. When the document completes, a timer
 * later gives the browser the whole client area and hides the animation; Reload shrinks the
 * browser and shows the animation again. A link that asks for a new window is cancelled and, if
 * ParseAppLink reads it, the app is opened when installed or waiting, or else queued, reported to
 * the API server and the window minimised.
 */
#include "MyAppStoreDlg.h"

#include "PageArrival.h"
#include "download_queue.h"
#include "folders.h"
#include "install.h"
#include "resource.h"
#include "server_config.h"
#include "transfer.h"

#include "base/crt.h"
#include "framework/winapp.h"
#include "gfx/gdi.h"
#include "net/parse_url.h"
#include "win/resource.h"

namespace {

// Fires once per page arrival, kRevealDelay milliseconds after the document completes.
constexpr UINT_PTR kRevealTimer = 12;
constexpr UINT kRevealDelay = 2000;
// The title button whose click reloads the catalogue.
constexpr WPARAM kReloadButton = 115;

} // namespace

BEGIN_MESSAGE_MAP(CMyAppStoreDlg, CNewSkinDlgEx)
ON_MESSAGE(CNewSkinDlgEx::kTitleButtonMessage, &CMyAppStoreDlg::OnTitleButton)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_EVENT(CMyAppStoreDlg, IDC_EXPLORER, 259, DocumentCompleteExplorer, VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(CMyAppStoreDlg, IDC_EXPLORER, 273, NewWindow3Explorer,
         VTS_PDISPATCH VTS_PBOOL VTS_UI4 VTS_BSTR VTS_BSTR)
ON_EVENT(CMyAppStoreDlg, IDC_EXPLORER, 102, StatusTextChangeExplorer, VTS_BSTR)
END_MESSAGE_MAP()

CMyAppStoreDlg::CMyAppStoreDlg(CAppHost* pHost, CWnd* pParent)
    : CNewSkinDlgEx(IDD_STORE, 0, pParent), m_pHost(pHost) {
    m_strThemeFile = L"theme2.xml";
    SetBkgndColor(RGB(255, 255, 255));
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

// Gives back the reference OnInitDialog took; a dialog that never initialised has a null handler
// and releases nothing.
CMyAppStoreDlg::~CMyAppStoreDlg() {
    if (m_pUIHandler)
        m_pUIHandler->Release();
}

CString CMyAppStoreDlg::CatalogueAddress(DWORD now) {
    CString address;
    // The time only makes each address different: a time of 1000 gives ".../web/baoku.php?1000".
    address.Format(L"%s/web/baoku.php?%lu", GetApiServer().GetString(), now);
    return address;
}

// The fields are taken as they stand, escapes and all.
bool CMyAppStoreDlg::ParseAppLink(const CString& url, AppLink* link) {
    const CString prefix = GetPackageServer() + L"/apps";
    if (url.Find(prefix) != 0)
        return false;
    // Mid skips the slash after the prefix and the added "/" lets the loop cut the last field too:
    // prefix + "/123/4/pkg/Title" becomes "123/4/pkg/Title/" and gives four fields; prefix +
    // "/123/4" gives two and fails.
    const CString rest = url.Mid(prefix.GetLength() + 1) + L"/";
    std::vector<CString> fields;
    for (int start = 0;;) {
        const int slash = rest.Find(L'/', start);
        if (slash < 0)
            break;
        fields.push_back(rest.Mid(start, slash - start));
        start = slash + 1;
    }
    if (fields.size() < 3)
        return false;
    // _wtoi yields 0 for a field that is not a number, so such a link still parses, with app id 0.
    link->appid = DWORD(_wtoi(fields[0]));
    link->classid = DWORD(_wtoi(fields[1]));
    link->package_dir = fields[2];
    link->title = fields.size() > 3 ? fields[3] : CString();
    return true;
}

void CMyAppStoreDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXPLORER, m_browser);
    DDX_Control(pDX, IDC_LOADING, m_loading);
}

BOOL CMyAppStoreDlg::OnInitDialog() {
    CNewSkinDlgEx::OnInitDialog();
    MoveWindow(0, 0, 888, 628);
    CRect client;
    GetClientRect(&client);
    // Centres the 100-by-9 animation: in an 880-pixel-wide client it starts at x 390.
    m_loading.MoveWindow((client.Width() - 100) / 2, (client.Height() - 9) / 2, 100, 9);
    if (m_loading.LoadFromFile(GetProgramFolder() + L"Skins\\loading.gif"))
        m_loading.StartAnimation();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // The handler goes to OnBrowserDocumentComplete each time a page arrives; the destructor
    // releases it.
    m_pUIHandler = new CDocHostUIHandler();
    m_pUIHandler->AddRef(); // the window's own, given back when it goes
    StartHiddenPage(m_browser, CatalogueAddress(DWORD(_time64(nullptr))));
    CenterWindow();
    CreateRegionFromBkgnd();
    return TRUE;
}

void CMyAppStoreDlg::Reload() {
    m_browser.Navigate(CatalogueAddress(DWORD(_time64(nullptr))));
    // A zero-sized browser hides the page while it loads; OnTimer restores the size.
    m_browser.MoveWindow(0, 0, 0, 0);
    m_loading.ShowWindow(SW_SHOW);
}

LRESULT CMyAppStoreDlg::OnTitleButton(WPARAM wParam, LPARAM) {
    if (wParam == kReloadButton)
        Reload();
    return 0;
}

void CMyAppStoreDlg::DocumentCompleteExplorer(LPDISPATCH, VARIANT* URL) {
    // The callback arms the reveal timer, so the page shows kRevealDelay after the document
    // completes.
    OnBrowserDocumentComplete(m_browser, m_pUIHandler, URL,
                              [this] { SetTimer(kRevealTimer, kRevealDelay, nullptr); });
}

void CMyAppStoreDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kRevealTimer) {
        CRect client;
        GetClientRect(&client);
        m_browser.MoveWindow(&client);
        m_loading.ShowWindow(SW_HIDE);
        // Killing the timer makes each arrival reveal the page only once.
        KillTimer(kRevealTimer);
    }
    CNewSkinDlgEx::OnTimer(nIDEvent);
}

// No new browser window ever opens; an app link installs or runs its app.
void CMyAppStoreDlg::NewWindow3Explorer(LPDISPATCH*, VARIANT_BOOL* Cancel, unsigned long, LPCTSTR,
                                        LPCTSTR bstrUrl) {
    // Cancelling first means even a link that is no app link opens no window.
    if (Cancel)
        *Cancel = VARIANT_TRUE;
    AppLink link;
    if (!bstrUrl || !ParseAppLink(bstrUrl, &link))
        return;
    // An app already waiting in the download queue counts as present, so a second click opens it
    // rather than queueing it twice.
    if ((m_pHost && m_pHost->IsAppInstalled(link.appid)) ||
        CDownloadQueue::GetQueue()->IsWaiting(link.appid)) {
        if (m_pHost)
            m_pHost->OpenInstalledApp(link.appid);
        return;
    }
    InstallRequest request;
    request.appid = link.appid;
    request.classid = link.classid;
    request.package_dir = link.package_dir;
    request.title = link.title;
    request.list_index = -1;
    QueueInstall(request, FALSE);
    // The server hears which app was taken; its answer does not matter.
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    // A server address that does not parse skips the report; the install is already queued.
    if (AfxParseURL(GetApiServer() + L"/web/baoku.php", service, server, object, port)) {
        CString form;
        form.Format(L"AppID=%lu", link.appid);
        PostForm(server, object, port, form);
    }
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CMyAppStoreDlg::StatusTextChangeExplorer(LPCTSTR) {}

void CMyAppStoreDlg::OnSize(UINT nType, int cx, int cy) {
    CNewSkinDlgEx::OnSize(nType, cx, cy);
    // OnSize can come before DoDataExchange has bound the browser, so the move waits for its
    // window.
    if (m_browser.m_hWnd)
        m_browser.MoveWindow(0, 0, cx, cy);
}

BOOL CMyAppStoreDlg::OnEraseBkgnd(CDC* pDC) {
    if (m_browser.m_hWnd) {
        CRect browser;
        m_browser.GetWindowRect(&browser);
        ScreenToClient(&browser);
        // Keeps the background fill off the browser's area so the page is not painted over.
        pDC->ExcludeClipRect(&browser);
    }
    return CNewSkinDlgEx::OnEraseBkgnd(pDC);
}

BOOL CMyAppStoreDlg::PreTranslateMessage(MSG* pMsg) {
    // Only the browser control's own window is matched; mouse moves there bypass the base class,
    // and its child windows still reach it.
    if (pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_browser.m_hWnd)
        return FALSE;
    return CNewSkinDlgEx::PreTranslateMessage(pMsg);
}

void CMyAppStoreDlg::DrawNcOther(CDC* dc) {
    // Draws the 16-by-16 icon at (5, 5) in the non-client drawing.
    if (m_hIcon)
        ::DrawIconEx(dc->m_hDC, 5, 5, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}
