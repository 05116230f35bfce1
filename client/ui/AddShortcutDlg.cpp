/*
 * Runs the dialog that asks for a shortcut's target and name in one of three kinds. File and
 * folder kinds fill a read-only path edit through a browse dialog, suggest a name and select it
 * for editing. The link kind makes the path editable with a starting scheme. OnOK copies both
 * edits into m_strPath and m_strName for the caller.
 */
#include "AddShortcutDlg.h"

#include "resource.h"

#include "framework/file_dialog.h"
#include "web/shell.h"

BEGIN_MESSAGE_MAP(CAddShortcutDlg, CNewSkinDlgEx)
ON_BN_CLICKED(IDC_BROWSE, &CAddShortcutDlg::OnBrowse)
END_MESSAGE_MAP()

CAddShortcutDlg::CAddShortcutDlg(int nKind, CWnd* pParent)
    : CNewSkinDlgEx(IDD_ADD_SHORTCUT, 1, pParent), m_nKind(nKind) {
    m_strThemeFile = L"theme3.xml";
}

void CAddShortcutDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHORTCUT_PATH, m_editPath);
    DDX_Control(pDX, IDC_SHORTCUT_NAME, m_editName);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CAddShortcutDlg::OnInitDialog() {
    CNewSkinDlgEx::OnInitDialog();
    m_btnBrowse.ShowWindow(SW_SHOW);
    m_editPath.SendMessage(EM_SETREADONLY, TRUE);
    static const wchar_t* const captions[] = {L"请选择文件", L"请选择文件夹", L"请输入网页链接"};
    // A kind outside 0 to 2 takes the file caption rather than reading past the table.
    SetWindowText(captions[m_nKind >= kFile && m_nKind <= kLink ? m_nKind : kFile]);
    if (m_nKind == kLink) {
        m_editPath.SetWindowText(L"http://");
        m_editPath.SetFocus();
        m_btnBrowse.ShowWindow(SW_HIDE);
        m_editPath.SendMessage(EM_SETREADONLY, FALSE);
        return FALSE; // the focus is set
    }
    return TRUE;
}

// "D:\Games\" trims to "D:\Games", the last backslash is at 2 and "Games" is returned; "C:\" trims
// to "C:" with no backslash and gives the drive form.
CString CAddShortcutDlg::FolderName(const CString& path) {
    CString trimmed = path;
    trimmed.TrimRight(L'\\');
    const int slash = trimmed.ReverseFind(L'\\');
    if (slash < 0 && trimmed.GetLength() == 2 && trimmed[1] == L':') {
        CString drive;
        drive.Format(L"%s盘", trimmed.Left(1).GetString());
        return drive;
    }
    return trimmed.Mid(slash + 1);
}

void CAddShortcutDlg::SelectName() {
    m_editName.SetFocus();
    // Selecting the whole name lets typing replace the suggestion at once.
    m_editName.SendMessage(EM_SETSEL, 0, -1);
    m_editName.SendMessage(EM_SCROLLCARET);
}

void CAddShortcutDlg::OnBrowse() {
    if (m_nKind == kFile) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"所有文件(*.*)|*.*||", this);
        if (dialog.DoModal() != IDOK)
            return;
        m_editPath.SetWindowText(dialog.GetPathName());
        m_editName.SetWindowText(dialog.GetFileTitle());
        SelectName();
    } else if (m_nKind == kFolder) {
        BROWSEINFOW info{};
        info.hwndOwner = m_hWnd;
        info.lpszTitle = L"选择文件夹目录";
        info.ulFlags = BIF_RETURNFSANCESTORS;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
        if (!chosen)
            return;
        wchar_t path[MAX_PATH] = {};
        // A choice with no file-system path leaves the buffer empty, and the check below then
        // returns without changing the edits.
        SHGetPathFromIDListW(chosen, path);
        CoTaskMemFree(chosen);
        CString folder = path;
        if (folder.IsEmpty())
            return;
        // FolderName expects the trailing backslash.
        if (folder.Right(1) != L"\\")
            folder += L"\\";
        m_editPath.SetWindowText(folder);
        m_editName.SetWindowText(FolderName(folder));
        SelectName();
    }
}

void CAddShortcutDlg::OnOK() {
    // The texts are copied before EndDialog, while the edits still exist.
    m_editPath.GetWindowText(m_strPath);
    m_editName.GetWindowText(m_strName);
    EndDialog(IDOK);
}
