/*
 * A child dialog whose whole client area is its icon grid: the grid is created in OnInitDialog and
 * follows the dialog's size in OnSize.
 */
#include "MyFavorDlg.h"

#include "resource.h"

BEGIN_MESSAGE_MAP(CMyFavorDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CMyFavorDlg::CMyFavorDlg(CAppHost* pHost, CWnd* pParent)
    : CDialog(IDD_MY_FAVOR, pParent), m_grid(pHost) {}

BOOL CMyFavorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_grid.Create(this);
    return TRUE;
}

void CMyFavorDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Sizing can come before the grid exists.
    if (m_grid.m_hWnd) {
        m_grid.MoveWindow(0, 0, cx, cy);
        m_grid.Invalidate();
    }
}
