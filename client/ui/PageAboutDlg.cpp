/*
 * Fills a read-only edit on the about page with the product text and the home site, in a 12-unit
 * font, and keeps the edit one pixel inside the page when it is resized.
 */
#include "PageAboutDlg.h"

#include "resource.h"
#include "server_config.h"

BEGIN_MESSAGE_MAP(CPageAboutDlg, CCommonPanel)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPageAboutDlg::CPageAboutDlg(CWnd* pParent) : CCommonPanel(IDD_PAGE_ABOUT, pParent) {}

CString CPageAboutDlg::AboutText() {
    return CString(L"Tarnvale\r\n\r\n在线使用视频、新闻、游戏、工具等应用\r\n"
                   L"在线应用、客户端应用、移动应用\r\n") +
           GetHomeSite();
}

void CPageAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CCommonPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_TEXT, m_edit);
}

BOOL CPageAboutDlg::OnInitDialog() {
    CCommonPanel::OnInitDialog();
    // The negative height asks for 12-unit character height rather than cell height.
    m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, 0, 0, 0, 0, 0, L"微软雅黑");
    m_edit.SetFont(&m_font, TRUE);
    m_edit.SetWindowText(AboutText());
    return TRUE;
}

void CPageAboutDlg::OnSize(UINT nType, int cx, int cy) {
    CCommonPanel::OnSize(nType, cx, cy);
    if (m_edit.m_hWnd)
        m_edit.MoveWindow(1, 1, cx - 2, cy - 2);
}
