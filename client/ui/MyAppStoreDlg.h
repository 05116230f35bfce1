// CMyAppStoreDlg: the store ("应用宝库"), the catalogue page of the client API
// server in a skinned window of its own, with a loading animation until the
// page has really arrived. The page's app links ask for new windows: the store
// opens none and installs the app instead (or runs it when it is installed).
#pragma once

#include "AppHost.h"
#include "DocHostUIHandler.h"
#include "Explorer1.h"
#include "NewSkinDlgEx.h"
#include "PictureEx.h"

class CMyAppStoreDlg : public CNewSkinDlgEx {
public:
    explicit CMyAppStoreDlg(CAppHost* pHost, CWnd* pParent = nullptr);
    ~CMyAppStoreDlg() override;

    // The catalogue again, with a fresh time so no cache answers: the browser
    // shrinks away and the loading picture shows until the page is back.
    void Reload();
    // "/web/baoku.php?<seconds since 1970>" of the client API server.
    static CString CatalogueAddress(DWORD now);
    // An app link's fields after the package server's "/apps/": app id, class
    // id, package folder, title (a missing title is empty); false when the
    // address is no app link or has fewer than three fields.
    struct AppLink {
        DWORD appid = 0;
        DWORD classid = 0;
        CString package_dir, title;
    };
    static bool ParseAppLink(const CString& url, AppLink* link);

    CExplorer1 m_browser;
    CPictureEx m_loading;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawNcOther(CDC* dc) override;
    LRESULT OnTitleButton(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void DocumentCompleteExplorer(LPDISPATCH pDisp, VARIANT* URL);
    void NewWindow3Explorer(LPDISPATCH* ppDisp, VARIANT_BOOL* Cancel, unsigned long dwFlags,
                            LPCTSTR bstrUrlContext, LPCTSTR bstrUrl);
    void StatusTextChangeExplorer(LPCTSTR Text);
    DECLARE_MESSAGE_MAP()

private:
    CAppHost* m_pHost;
    HICON m_hIcon = nullptr;
    CDocHostUIHandler* m_pUIHandler = nullptr;
};
