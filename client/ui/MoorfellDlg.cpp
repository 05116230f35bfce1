/*
 * Runs the client's main window: four tab buttons, three pages, a version link and a progress bar,
 * together with the tray icon, the Ctrl+U hotkey, the colour picker, the store window and the
 * worker threads. OnInitDialog sets these up in order. It hands the window and its database to the
 * download queue, fills the my apps grid from the database, and starts the catalogue refresh, the
 * start-up report and the update timer. Workers and launcher windows answer through the messages
 * in the map. m_launchers pairs each registered launcher window with its app id and serves
 * FindLauncherWindow and OnColorChanged.
 */
#include "MoorfellDlg.h"

#include "CheckUpdateDlg.h"
#include "FeedbackDlg.h"
#include "MoorfellApp.h"
#include "SystemSettingDlg.h"
#include "download_queue.h"
#include "folders.h"
#include "messages.h"
#include "resource.h"
#include "server_config.h"
#include "startup_report.h"
#include "statements.h"

#include "Explorer1.h"
#include "Hostkeep.h"
#include "base/crt.h"
#include "base/file.h"
#include "base/shell.h"
#include "base/thread.h"
#include "framework/menu.h"
#include "gfx/gdi.h"
#include "palette.h"
#include "win/resource.h"

#include <cstdio>

namespace {

constexpr UINT kTitleMenu = 112, kTitleColor = 115, kTitleFeedback = 139;
constexpr WPARAM kCatalogueLoaded = 117;
constexpr COLORREF kTabText = 0xF5DCDC, kLinkText = 0xFFE6E6;

// Each channel + 30, capped.
COLORREF lighter30(COLORREF c) {
    // For example, RGB(240, 100, 0) becomes RGB(255, 130, 30).
    auto up = [](int v) { return std::min(v + 30, 255); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

// The about box of the system menu: version text and the browser control.
class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
    CExplorer1 m_browser;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_EXPLORER, m_browser);
    }
};

} // namespace

BEGIN_MESSAGE_MAP(CMoorfellDlg, CNewSkinDlgEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_WINDOWPOSCHANGING()
ON_COMMAND_RANGE(ID_MENU_SETTINGS, ID_MENU_TOGGLE, &CMoorfellDlg::OnMenuCommand)
ON_MESSAGE(WM_HOTKEY, &CMoorfellDlg::OnHotKey)
ON_MESSAGE(UM_TRAY_NOTIFY, &CMoorfellDlg::OnTrayNotify)
ON_MESSAGE(UM_TITLE_BUTTON, &CMoorfellDlg::OnTitleButton)
ON_MESSAGE(UM_LAUNCHER_WINDOW, &CMoorfellDlg::OnLauncherWindow)
ON_MESSAGE(UM_CATALOGUE_READY, &CMoorfellDlg::OnCatalogueReady)
ON_MESSAGE(UM_DOWNLOAD_REPORT, &CMoorfellDlg::OnDownloadReport)
ON_MESSAGE(UM_LAUNCHER_APPID, &CMoorfellDlg::OnLauncherAppId)
ON_MESSAGE(UM_SHOW_MAIN, &CMoorfellDlg::OnShowMain)
ON_MESSAGE(UM_UPDATE_RESULT, &CMoorfellDlg::OnUpdateResult)
END_MESSAGE_MAP()

CMoorfellDlg::CMoorfellDlg()
    : CNewSkinDlgEx(IDD_MAIN, 1), m_favorPage(this, this), m_progress(this),
      m_commentPage(this, this), m_shortcutsPage(this, this), m_tabStore(this, 1),
      m_tabComment(this, 1), m_tabMyApps(this, 1), m_tabShortcuts(this, 1), m_versionLink(this, 0) {
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

// The download worker reports to this window and writes through its
// database: neither may outlive it.
CMoorfellDlg::~CMoorfellDlg() {
    CDownloadQueue* queue = CDownloadQueue::GetQueue();
    // The queue is detached only while it still points at this window's database, so a window that
    // has since taken the queue over keeps it.
    if (queue->GetDatabase() == &m_db)
        queue->SetMainWindow(nullptr, nullptr);
}

// --- Start-up -----------------------------------------------------------------------------

void CMoorfellDlg::StartThread(LPTHREAD_START_ROUTINE routine, void* argument) {
    DWORD id = 0;
    // The static_cast gives the address of the CUpdateHost part of this object, which under
    // multiple inheritance can differ from this.
    if (!argument)
        argument = static_cast<CUpdateHost*>(this);
    // The handle is closed at once; the thread runs on detached, and nothing waits for it.
    if (HANDLE thread = ::CreateThread(nullptr, 0, routine, argument, 0, &id))
        ::CloseHandle(thread);
}

BOOL CMoorfellDlg::OnInitDialog() {
    CNewSkinDlgEx::OnInitDialog();

    // A second copy reads this to find the window.
    if (FILE* f = _wfopen(GetUserDataFolder() + L"Data\\Data.bin", L"w")) {
        // Decimal text, the form that a second copy's InitInstance parses with wcstoul. Each start
        // overwrites the value.
        std::fprintf(f, "%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(m_hWnd)));
        std::fclose(f);
    }

    wchar_t about[128] = {};
    ::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 128);
    // The about entry is added only when the resource string exists.
    if (about[0])
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }

    m_tray.cbSize = 508;
    m_tray.hWnd = m_hWnd;
    m_tray.uID = kTrayIconId;
    m_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_tray.uCallbackMessage = UM_TRAY_NOTIFY;
    m_tray.hIcon = m_hIcon;
    std::wcscpy(m_tray.szTip, L"Tarnvale(CTRL+U)\r\n");
    Shell_NotifyIconW(NIM_ADD, &m_tray);

    // From here on, download reports arrive at this window; the destructor undoes this.
    CDownloadQueue::GetQueue()->SetMainWindow(m_hWnd, &m_db);
    ::RegisterHotKey(m_hWnd, kHotKeyId, MOD_CONTROL, 0x55); // Ctrl+U; taken elsewhere: no key
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // All three pages share one dialog template and must exist before Layout moves them.
    m_commentPage.Create(IDD_PAGE, this);
    m_favorPage.Create(IDD_PAGE, this);
    m_shortcutsPage.Create(IDD_PAGE, this);

    const CString skins = GetProgramFolder() + L"Skins\\";
    const struct {
        CButtonUtility* tab;
        const wchar_t* title;
        const wchar_t* icon;
        int check_style;
    } tabs[] = {{&m_tabStore, L"应用宝库", L"first.png", 0},
                {&m_tabComment, L"推荐应用", L"comment.png", 1},
                {&m_tabMyApps, L"我的应用", L"myapps.png", 1},
                {&m_tabShortcuts, L"快捷方式", L"shortcut.png", 1}};
    const COLORREF main = CHostkeep::Instance()->m_crMainColor;
    for (const auto& t : tabs) {
        AddControl(t.tab);
        t.tab->SetTitle(t.title);
        t.tab->LoadButtonImage(skins + L"ToolbarImage.bmp", 1);
        t.tab->SetButtonIcon(1, skins + t.icon);
        t.tab->SetCheckStyle(t.check_style);
        t.tab->SetTextColor(kTabText);
        t.tab->SetCheckedTextColor(kTabText);
        t.tab->SetChangeColor(main, TRUE);
        m_tabs.push_back(t.tab);
    }
    // Going through OnButtonClicked makes the recommended apps page the one shown at start. The
    // store tab only opens the store window and never selects a page.
    OnButtonClicked(&m_tabComment);

    CString version;
    // Clicking the link starts an update check and disables the link; OnUpdateResult enables it
    // again.
    version.Format(L"版本%s(检测最新版本)", GetClientVersion().GetString());
    m_versionLink.SetTextLinkStyle(nullptr);
    m_versionLink.SetTitle(version);
    m_versionLink.SetTextColor(kLinkText);
    AddControl(&m_versionLink);
    Layout();

    m_db.Open();
    CString rows;
    // A failed query leaves the grid empty, and rows that FromRow rejects are skipped.
    if (m_db.Query(statements::SelectApps(), rows))
        for (const auto& row : ReadRows(rows)) {
            AppRecord app;
            if (AppRecord::FromRow(row, &app))
                m_favorPage.m_grid.AddOrUpdate(app, TRUE);
        }
    m_shortcutsPage.m_grid.LoadShortcuts();

    StartThread(&CatalogueRefreshThread);
    // OnTimer looks for the upgrade flag every 30 seconds.
    SetTimer(kUpdateTimer, 30000, nullptr);
    if (CMoorfellApp* app = GetClientApp()) // the version lives as long as the thread
        StartThread(&StartupReportThread, &app->m_strVersion);
    // 0xFFFFFF minus a colour inverts each channel without borrows, for example 0x203040 gives
    // 0xDFCFBF.
    m_progress.SetProgressColor(0xFFFFFF - main);
    m_progress.SetVisible(FALSE);
    return TRUE;
}

void CMoorfellDlg::Layout() {
    CRect client;
    GetClientRect(&client);
    // Tabs sit 80 pixels apart and are 75 wide, so the fourth starts at x 240. The pages fill the
    // space from 106 pixels below the top to 30 above the bottom, the gap between the bands that
    // DrawOther paints.
    for (std::size_t n = 0; n < m_tabs.size(); ++n)
        m_tabs[n]->MoveWnd(int(80 * n), client.top, 75, 82);
    const CRect pages(client.left, client.top + 106, client.right, client.bottom - 30);
    for (CWnd* page : {static_cast<CWnd*>(&m_commentPage), static_cast<CWnd*>(&m_favorPage),
                       static_cast<CWnd*>(&m_shortcutsPage)})
        page->MoveWindow(&pages);
    m_versionLink.MoveWnd(client.right - 170, client.bottom - 20, 180, 18);
    m_progress.MoveWindow(30, client.bottom - 20, 150, 18);
}

// --- Painting -------------------------------------------------------------------------------

void CMoorfellDlg::DrawOther(CDC* dc) {
    // Paints an 86-pixel top band and a 30-pixel bottom band in the frame colour, with a 20-pixel
    // strip between them drawn by DrawColor from the frame colour lightened by 30 and the panel
    // colour.
    CRect client;
    GetClientRect(&client);
    const CHostkeep* keep = CHostkeep::Instance();
    dc->FillSolidRect(CRect(client.left, client.top, client.right, client.top + 86),
                      keep->m_crFrameColor);
    DrawColor(dc, CRect(client.left, client.top + 86, client.right, client.top + 106),
              lighter30(keep->m_crFrameColor), keep->m_crPanelColor);
    dc->FillSolidRect(CRect(client.left, client.bottom - 30, client.right, client.bottom),
                      keep->m_crFrameColor);
    m_versionLink.Draw(dc);
    m_progress.Draw(dc);
}

void CMoorfellDlg::DrawNcOther(CDC* dc) {
    if (m_hIcon)
        ::DrawIconEx(dc->m_hDC, 5, 5, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

void CMoorfellDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // Adding 1 before halving rounds the centre up: a client 33 wide with a 32-wide icon gives
        // x 1.
        const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIconEx(dc.m_hDC, (client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2,
                     m_hIcon, cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    CNewSkinDlgEx::OnPaint();
}

HCURSOR CMoorfellDlg::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

// --- Tabs, the version link, the store ----------------------------------------------------

void CMoorfellDlg::SelectTab(CButtonUtility* tab) {
    // One tab is checked and at most one page shows; a tab that is not a page tab hides all three
    // pages.
    for (CButtonUtility* t : m_tabs)
        t->SetCheck(t == tab ? 1 : 0);
    m_commentPage.ShowWindow(tab == &m_tabComment ? SW_SHOW : SW_HIDE);
    m_favorPage.ShowWindow(tab == &m_tabMyApps ? SW_SHOW : SW_HIDE);
    m_shortcutsPage.ShowWindow(tab == &m_tabShortcuts ? SW_SHOW : SW_HIDE);
}

void CMoorfellDlg::OpenStore() {
    // The store window is created once, with the desktop as parent, and kept. A later call shows
    // it, restores it if minimized and reloads it, while a new window is not reloaded here. Every
    // call also starts a catalogue refresh.
    const bool existed = m_pStore != nullptr;
    if (!existed) {
        m_pStore = std::make_unique<CMyAppStoreDlg>(this, CWnd::FromHandle(::GetDesktopWindow()));
        m_pStore->Create(IDD_STORE, CWnd::FromHandle(::GetDesktopWindow()));
    }
    m_pStore->ShowWindow(SW_SHOW);
    if (m_pStore->IsIconic())
        m_pStore->ShowWindow(SW_RESTORE);
    m_pStore->BringWindowToTop();
    if (existed)
        m_pStore->Reload();
    StartThread(&CatalogueRefreshThread);
}

void CMoorfellDlg::OnButtonClicked(CButtonUtility* button) {
    if (button == &m_tabStore)
        OpenStore();
    else if (button == &m_tabComment || button == &m_tabMyApps || button == &m_tabShortcuts)
        SelectTab(button);
    else if (button == &m_versionLink) {
        StartThread(&UpdateCheckThread);
        StartThread(&CatalogueRefreshThread);
        // The link stays disabled until OnUpdateResult receives wParam 1.
        m_versionLink.EnableWindow(FALSE);
    }
}

void CMoorfellDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    if (HitTestUtility(point) < 0 && point.y < 100) // the tab band moves the window
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CNewSkinDlgEx::OnLButtonDown(nFlags, point);
}

void CMoorfellDlg::OnTimer(UINT_PTR nIDEvent) {
    // The timer is killed once the upgrade flag is seen, so at most one automatic check starts;
    // while the flag is off, it keeps firing.
    if (nIDEvent == kUpdateTimer && CHostkeep::Instance()->m_bUpgrade) {
        StartThread(&UpdateCheckThread);
        m_versionLink.EnableWindow(FALSE);
        KillTimer(kUpdateTimer);
    }
    CNewSkinDlgEx::OnTimer(nIDEvent);
}

// --- Showing, hiding, the tray and the menu -----------------------------------------------

void CMoorfellDlg::ShowAndRaise(bool always_restore) {
    // Any explicit show ends the silent start, so OnWindowPosChanging stops removing the show
    // flag.
    if (CMoorfellApp* app = GetClientApp())
        app->m_bSilentStart = FALSE;
    ShowWindow(SW_SHOW);
    // The tray and the menu always restore the window; the request from a second copy restores it
    // only when minimized.
    if (always_restore || IsIconic())
        SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    BringWindowToTop();
}

LRESULT CMoorfellDlg::OnShowMain(WPARAM, LPARAM) {
    ShowAndRaise(false);
    return 0;
}

LRESULT CMoorfellDlg::OnHotKey(WPARAM, LPARAM) {
    OnMenuCommand(ID_MENU_TOGGLE);
    return 0;
}

LRESULT CMoorfellDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    if (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK) {
        ShowAndRaise(true);
    } else if (lParam == WM_RBUTTONDOWN) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        TrackMenu(true, cursor);
    }
    return 0;
}

void CMoorfellDlg::TrackMenu(bool with_toggle, CPoint at) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_MAIN_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The tray menu keeps the show and hide entry, and the title-bar menu drops it.
    if (!with_toggle)
        popup->DeleteMenu(ID_MENU_TOGGLE, MF_BYCOMMAND);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

LRESULT CMoorfellDlg::OnTitleButton(WPARAM wParam, LPARAM) {
    CRect window;
    GetWindowRect(&window);
    if (wParam == kTitleMenu) {
        // The menu is anchored 111 pixels left of the window's right edge and 26 below its top.
        TrackMenu(false, CPoint(window.right - 111, window.top + 26));
    } else if (wParam == kTitleColor) {
        // The picker is created once and reused; a click while it is visible does nothing.
        if (!m_pPicker) {
            m_pPicker = std::make_unique<CColorPickerWnd>(this);
            m_pPicker->Create(IDD_COLOR_PICKER, CWnd::FromHandle(::GetDesktopWindow()));
        }
        if (!m_pPicker->IsWindowVisible()) {
            m_pPicker->ShowWindow(SW_SHOW);
            ::SetWindowPos(m_pPicker->m_hWnd, HWND_TOPMOST, window.right - 167, window.top + 20,
                           219, 156, 0);
            // The capture lets the picker receive a click outside itself, which hides it.
            m_pPicker->SetCapture();
        }
    } else if (wParam == kTitleFeedback) {
        CFeedbackDlg feedback;
        feedback.DoModal();
    }
    return 0;
}

void CMoorfellDlg::RemoveTrayIcon() {
    Shell_NotifyIconW(NIM_DELETE, &m_tray);
}

void CMoorfellDlg::OnMenuCommand(UINT nID) {
    switch (nID) {
    case ID_MENU_TOGGLE:
        if (IsWindowVisible())
            ShowWindow(SW_HIDE);
        else
            ShowAndRaise(true);
        break;
    case ID_MENU_SETTINGS: {
        CSystemSettingDlg settings(this);
        settings.DoModal();
        break;
    }
    case ID_MENU_HOME:
        ShellExecuteW(m_hWnd, L"open", GetHomeSite(), nullptr, nullptr, SW_SHOW);
        break;
    case ID_MENU_FEEDBACK: {
        CFeedbackDlg feedback;
        feedback.DoModal();
        break;
    }
    case ID_MENU_EXIT:
        // The tray icon goes first; PostQuitMessage and EndDialog then end the modal run in
        // InitInstance.
        RemoveTrayIcon();
        ::PostQuitMessage(0);
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CMoorfellDlg::OnClose() {
    // When the hide setting is on, a close only hides the window; otherwise the tray icon goes and
    // the dialog closes, which ends the client.
    if (CHostkeep::Instance()->m_bMinimized) {
        ShowWindow(SW_HIDE); // hidden to the tray; the client runs on
        return;
    }
    RemoveTrayIcon();
    CNewSkinDlgEx::OnClose();
}

void CMoorfellDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    const CMoorfellApp* app = GetClientApp();
    if (app && app->m_bSilentStart)
        pos->flags &= ~UINT(SWP_SHOWWINDOW); // started by the start-up entry: stay hidden
    Default();
}

void CMoorfellDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // The low four bits of a system command ID are used by the system, so they are masked off
    // before the compare.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CNewSkinDlgEx::OnSysCommand(nID, lParam);
}

// --- Launchers, downloads, checks -----------------------------------------------------------

HWND CMoorfellDlg::FindLauncherWindow(DWORD appid) {
    // The first window with the app id wins; a newly registered launcher holds -1 until
    // OnLauncherAppId sets its id.
    for (const auto& [window, id] : m_launchers)
        if (id == int(appid))
            return window;
    return nullptr;
}

BOOL CMoorfellDlg::IsAppInstalled(DWORD appid) {
    return m_favorPage.m_grid.IsInstalled(appid);
}

BOOL CMoorfellDlg::OpenInstalledApp(DWORD appid) {
    return m_favorPage.m_grid.OpenInstalled(appid);
}

LRESULT CMoorfellDlg::OnLauncherWindow(WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(lParam);
    if (wParam == LAUNCHER_REGISTER) {
        // A new launcher starts with app id -1 until UM_LAUNCHER_APPID names its app.
        m_launchers.emplace_back(window, -1);
    } else if (wParam == LAUNCHER_UNREGISTER) {
        for (auto it = m_launchers.begin(); it != m_launchers.end(); ++it)
            if (it->first == window) {
                // Only the first entry for that window is removed.
                m_launchers.erase(it);
                break;
            }
    }
    return 0;
}

LRESULT CMoorfellDlg::OnLauncherAppId(WPARAM wParam, LPARAM lParam) {
    for (auto& [window, id] : m_launchers)
        if (window == reinterpret_cast<HWND>(lParam)) {
            // A window that is not registered is ignored.
            id = int(wParam);
            break;
        }
    return 0;
}

void CMoorfellDlg::OnColorChanged(int index) {
    // The window repaints with its frame. Each launcher gets the palette index, the store repaints
    // if it exists, and the progress colour is worked out again from the current main colour.
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
    for (const auto& [window, id] : m_launchers)
        ::SendMessageW(window, UM_LAUNCHER_WINDOW, LAUNCHER_COLOR_CHANGED, index);
    if (m_pStore && m_pStore->m_hWnd)
        m_pStore->RedrawWindow(nullptr, nullptr,
                               RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
    m_progress.SetProgressColor(0xFFFFFF - CHostkeep::Instance()->m_crMainColor);
}

LRESULT CMoorfellDlg::OnCatalogueReady(WPARAM wParam, LPARAM) {
    // Other wParam values are ignored.
    if (wParam == kCatalogueLoaded)
        m_commentPage.ReloadCatalogue();
    return 0;
}

LRESULT CMoorfellDlg::OnDownloadReport(WPARAM wParam, LPARAM lParam) {
    if (wParam == DOWNLOAD_PROGRESS) {
        m_progress.SetVisible(TRUE);
        // Only the low word of lParam is read as the percent.
        m_progress.SetPercent(unsigned(LOWORD(lParam)));
    } else if (wParam == DOWNLOAD_INSTALLED) {
        CString rows;
        if (m_db.Query(statements::SelectApp(DWORD(lParam)), rows))
            for (const auto& row : ReadRows(rows)) {
                AppRecord app;
                // A newly installed app gets an item and starts at once through a click on it.
                // Only the first row is used, and a row that is too short adds nothing.
                if (AppRecord::FromRow(row, &app))
                    m_favorPage.m_grid.OnItemClicked(m_favorPage.m_grid.AddOrUpdate(app, TRUE));
                break;
            }
        m_progress.SetVisible(FALSE);
    } else if (wParam == DOWNLOAD_UPDATED) {
        // The worker hands over a heap UpdatedApp through lParam; the unique_ptr frees it on every
        // path, a failed query included.
        std::unique_ptr<UpdatedApp> updated(reinterpret_cast<UpdatedApp*>(lParam));
        CString rows;
        if (updated && m_db.Query(statements::SelectApp(updated->appid), rows))
            for (const auto& row : ReadRows(rows)) {
                AppRecord app;
                // Refreshes the item at the index UpdateApp sent with the request.
                if (AppRecord::FromRow(row, &app))
                    m_favorPage.m_grid.AddOrUpdate(app, FALSE, updated->list_index);
                break;
            }
        m_progress.SetVisible(FALSE);
    }
    return 0;
}

CString CMoorfellDlg::GetClientVersion() {
    const CMoorfellApp* app = GetClientApp();
    // Without a client application object, the version comes straight from its source.
    return app ? app->m_strVersion : CHostkeep::Instance()->GetSoftwareVersion();
}

void CMoorfellDlg::StoreUpdate(const CString& notes, const CString& token) {
    // The notes and token are kept until OnUpdateResult offers the update.
    m_strNotes = notes;
    m_strToken = token;
}

CString CMoorfellDlg::GetCatalogueVersion() {
    return m_commentPage.GetCatalogueVersion();
}

LRESULT CMoorfellDlg::OnUpdateResult(WPARAM wParam, LPARAM lParam) {
    // Only wParam 1 is handled; any other value leaves the link disabled.
    if (wParam != 1)
        return 0;
    m_versionLink.EnableWindow(TRUE);
    // lParam 0 marks the link as up to date. lParam 7 shows the stored notes and, on OK, starts
    // the updater with the stored token. Any other value only enables the link again.
    if (lParam == 0) {
        CString version;
        version.Format(L"版本%s(已是最新版本)", GetClientVersion().GetString());
        m_versionLink.SetTitle(version);
    } else if (lParam == 7) {
        CCheckUpdateDlg dialog;
        dialog.m_strText = m_strNotes;
        if (dialog.DoModal() == IDOK)
            StartUpdater(m_hWnd, m_strToken);
    }
    return 0;
}
