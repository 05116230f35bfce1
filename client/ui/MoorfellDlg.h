// CMoorfellDlg: the client's main window and the hub of the running client.
// A skinned dialog with four tab buttons (the store window, and the
// recommended, my apps and shortcuts pages), the version link and the
// download progress at the bottom; it owns the app database, the tray icon,
// the hot key Ctrl+U and the registry of open launcher windows, starts the
// background checks and answers the download queue, a second client copy and
// the launchers.
#pragma once

#include "AppHost.h"
#include "ColorPickerWnd.h"
#include "CommentCarryDlg.h"
#include "MyAppStoreDlg.h"
#include "MyFavorDlg.h"
#include "NewSkinDlgEx.h"
#include "ShortcutsAppDlg.h"
#include "VirtualProgressCtrl.h"
#include "app_database.h"
#include "update_check.h"
#include "win/shell_ui.h"

#include <memory>
#include <utility>
#include <vector>

class CMoorfellDlg : public CNewSkinDlgEx,
                     public CAppHost,
                     public CUpdateHost,
                     public CColorChangeHost {
public:
    CMoorfellDlg();
    ~CMoorfellDlg() override;

    static constexpr UINT kTrayIconId = 1125;
    static constexpr int kHotKeyId = 1000;
    static constexpr UINT_PTR kUpdateTimer = 1000;

    // CAppHost
    HWND GetMainWindow() override { return m_hWnd; }
    CAppDatabase* GetDatabase() override { return &m_db; }
    HWND FindLauncherWindow(DWORD appid) override;
    BOOL IsAppInstalled(DWORD appid) override;
    BOOL OpenInstalledApp(DWORD appid) override;
    // CUpdateHost
    HWND GetUpdateWindow() override { return m_hWnd; }
    CString GetClientVersion() override;
    void StoreUpdate(const CString& notes, const CString& token) override;
    CString GetCatalogueVersion() override;
    // CColorChangeHost: repaint in the new colour and tell the launchers.
    void OnColorChanged(int index) override;

    CAppDatabase m_db;
    CMyFavorDlg m_favorPage;
    CString m_strNotes, m_strToken;
    CVirtualProgressCtrl m_progress;
    CCommentCarryDlg m_commentPage;
    CShortcutsAppDlg m_shortcutsPage;
    std::unique_ptr<CMyAppStoreDlg> m_pStore; // made on first use
    HICON m_hIcon = nullptr;
    CButtonUtility m_tabStore, m_tabComment, m_tabMyApps, m_tabShortcuts;
    CButtonUtility m_versionLink;
    std::unique_ptr<CColorPickerWnd> m_pPicker; // made on first use
    std::vector<CButtonUtility*> m_tabs;
    std::vector<std::pair<HWND, int>> m_launchers; // window, app id (-1 until named)
    NOTIFYICONDATAW m_tray{};

protected:
    BOOL OnInitDialog() override;
    void OnButtonClicked(CButtonUtility* button) override;
    void DrawOther(CDC* dc) override;
    void DrawNcOther(CDC* dc) override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnMenuCommand(UINT nID);
    LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTitleButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnLauncherWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnCatalogueReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnLauncherAppId(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowMain(WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdateResult(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SelectTab(CButtonUtility* tab);
    void OpenStore();
    void ShowAndRaise(bool always_restore);
    void TrackMenu(bool with_toggle, CPoint at);
    void RemoveTrayIcon();
    void Layout();
    // A short-lived background thread; its argument is this window as its
    // CUpdateHost unless another is given.
    void StartThread(LPTHREAD_START_ROUTINE routine, void* argument = nullptr);
};
