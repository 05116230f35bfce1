// CSkiffrunDlg: the launcher's window. Borderless and self-drawn in the
// theme colour shared with the client: a title bar with the app's icon and
// title and six buttons (close, maximize/restore, minimize, pin, refresh,
// share), edges, and a status strip with the rating link. The web app shows
// in the embedded browser once its first real page has completed. The window
// tells the client it exists, which app it shows and when it closes, and
// follows the client's colour changes.
#pragma once

#include "DocHostUIHandler.h"
#include "Explorer1.h"
#include "framework/dialog.h"
#include "framework/image.h"

class CSkiffrunDlg : public CDialog {
public:
    explicit CSkiffrunDlg(CWnd* pParent = nullptr);
    ~CSkiffrunDlg() override;

    // The palette index applied when the window initialises.
    void SetColorIndex(int index) { m_nColorIndex = index; }

    // Read by the rating window, which paints in the same frame.
    COLORREF m_crTheme = 0x9BAA50;
    int m_nTitleHeight = 24;

    // Hot items.
    enum { kNone = -1, kClose, kMinimize, kMaximize, kPin, kRefresh, kShare, kRating };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSize(UINT nType, int cx, int cy);
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnShare(UINT nID);
    void OnClose();
    LRESULT OnLauncherWindow(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void DocumentCompleteExplorer1(LPDISPATCH pDisp, VARIANT* URL);
    DECLARE_MESSAGE_MAP()

private:
    void Paint(CDC* dc, int W, int H);
    // The hot item under a client point, and its rectangle.
    int HitTest(CPoint point, CRect* rect) const;
    void SetTheme(int index);
    void ToggleMaximized();
    void SendToClient(UINT message, WPARAM wParam);
    void ShareWithFriends();

    int m_nHot = kNone;
    BOOL m_bHotTimer = FALSE;
    CRect m_rcHot;
    CImage m_imgRating;
    CFont m_fontLink;
    CRect m_rcRating, m_rcClose, m_rcMaximize, m_rcMinimize, m_rcPin, m_rcRefresh, m_rcShare;
    CFont m_fontTitle;
    CBitmap m_bmpTitle, m_bmpLeft, m_bmpRight, m_bmpBottom, m_bmpClose, m_bmpMaximize, m_bmpRestore,
        m_bmpMinimize, m_bmpPin, m_bmpPinned, m_bmpRefresh, m_bmpShare, m_bmpLoading;
    BOOL m_bMaximized = FALSE;
    BOOL m_bMaxButton = FALSE;
    BOOL m_bLoaded = FALSE;
    CRect m_rcRestore;
    BOOL m_bPinned = FALSE;
    HICON m_hAppIcon = nullptr;
    CDocHostUIHandler* m_pUIHandler = nullptr;
    int m_nColorIndex = 0;

public:
    CExplorer1 m_browser;
};
