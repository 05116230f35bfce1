/*
 * Turns the three kind buttons into m_nKind values (0 file, 1 folder, 2 web link) and closes with
 * IDOK; a Return key press first sets 0 and then goes on to the skinned dialog's own handling.
 */
#include "ScTypeSelDlg.h"

#include "resource.h"

BEGIN_MESSAGE_MAP(CScTypeSelDlg, CNewSkinDlgEx)
ON_BN_CLICKED(IDC_KIND_FILE, &CScTypeSelDlg::OnFile)
ON_BN_CLICKED(IDC_KIND_FOLDER, &CScTypeSelDlg::OnFolder)
ON_BN_CLICKED(IDC_KIND_LINK, &CScTypeSelDlg::OnLink)
END_MESSAGE_MAP()

CScTypeSelDlg::CScTypeSelDlg(CWnd* pParent) : CNewSkinDlgEx(IDD_SHORTCUT_TYPE, 1, pParent) {
    m_strThemeFile = L"theme3.xml";
}

void CScTypeSelDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KIND_FILE, m_btnFile);
    DDX_Control(pDX, IDC_KIND_FOLDER, m_btnFolder);
    DDX_Control(pDX, IDC_KIND_LINK, m_btnLink);
}

// Return picks a file before the dialog's own key handling.
BOOL CScTypeSelDlg::PreTranslateMessage(MSG* pMsg) {
    // The key is not consumed here: the base class still receives it, with the kind already set to
    // file.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        m_nKind = 0;
    return CNewSkinDlgEx::PreTranslateMessage(pMsg);
}

void CScTypeSelDlg::OnFile() {
    m_nKind = 0;
    EndDialog(IDOK);
}

void CScTypeSelDlg::OnFolder() {
    m_nKind = 1;
    EndDialog(IDOK);
}

void CScTypeSelDlg::OnLink() {
    m_nKind = 2;
    EndDialog(IDOK);
}
