// CScoreDlg: the rating window. It frames the client API server's rating
// page for the current app in the launcher's frame style, with a close
// button, and shows the page once it has arrived.
#pragma once

#include "DocHostUIHandler.h"
#include "Explorer1.h"
#include "framework/dialog.h"

class CSkiffrunDlg;

class CScoreDlg : public CDialog {
public:
    explicit CScoreDlg(CSkiffrunDlg* pParent);
    ~CScoreDlg() override;

    // "/web/score.php?id=<app id>&time=<seconds since 1970>".
    static CString RatingAddress(int appId, DWORD now);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void DocumentCompleteExplorer1(LPDISPATCH pDisp, VARIANT* URL);
    DECLARE_MESSAGE_MAP()

private:
    CDocHostUIHandler* m_pUIHandler = nullptr;
    CSkiffrunDlg* m_pLauncher;
    CBitmap m_bmpTitle, m_bmpLeft, m_bmpRight, m_bmpBottom, m_bmpClose;
    CRect m_rcClose;
    CFont m_fontTitle;

public:
    CExplorer1 m_browser;
};
