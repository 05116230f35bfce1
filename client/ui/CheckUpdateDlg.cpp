/*
 * Sets up the release-notes dialog's theme and ties its edit and buttons to the member controls
 * and text.
 */
#include "CheckUpdateDlg.h"

#include "resource.h"

CCheckUpdateDlg::CCheckUpdateDlg(CWnd* pParent) : CNewSkinDlgEx(IDD_CHECK_UPDATE, 1, pParent) {
    m_strThemeFile = L"theme3.xml";
}

void CCheckUpdateDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPDATE_TEXT, m_edit);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_UPDATE_TEXT, m_strText);
}
