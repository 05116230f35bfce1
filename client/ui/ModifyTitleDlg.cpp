/*
 * Holds the title dialog and AskNewTitle. AskNewTitle copies the title in, runs the dialog modally
 * and copies the edited text back only on OK; DDX_Text moves the text in both directions.
 */
#include "ModifyTitleDlg.h"

#include "resource.h"

CModifyTitleDlg::CModifyTitleDlg(CWnd* pParent) : CNewSkinDlgEx(IDD_MODIFY_TITLE, 1, pParent) {
    m_strThemeFile = L"theme3.xml";
}

BOOL AskNewTitle(CString& title) {
    CModifyTitleDlg dialog;
    dialog.m_strTitle = title;
    // Any result other than IDOK leaves the caller's title unchanged.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    title = dialog.m_strTitle;
    return TRUE;
}

void CModifyTitleDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TITLE_EDIT, m_edit);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_TITLE_EDIT, m_strTitle);
}
