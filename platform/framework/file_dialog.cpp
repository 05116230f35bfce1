/*
 * Runs the display's file chooser through tv::win::choose_file and keeps the outcome as one stored
 * path. The name, title and extension getters cut pieces out of that path, so before a successful
 * DoModal they reflect the file name given to the constructor.
 */
#include "framework/file_dialog.h"

#include "base/codepage.h"
#include "base/path.h"
#include "win/shell_ui.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR, LPCTSTR lpszFileName, DWORD, LPCTSTR,
                         CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_strPath(lpszFileName ? lpszFileName : L""),
      m_pParent(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
    std::wstring chosen;
    if (!tv::win::choose_file(m_pParent ? m_pParent->m_hWnd : nullptr, !m_bOpen, nullptr, m_strPath,
                              &chosen))
        return IDCANCEL;
    m_strPath = tv::windows_path(tv::wide_to_utf8(chosen)).c_str();
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    // Either separator counts; with neither, both finds give -1 and Mid(0) returns the whole path.
    const int slash = std::max(m_strPath.ReverseFind(L'\\'), m_strPath.ReverseFind(L'/'));
    return m_strPath.Mid(slash + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot > 0 ? name.Mid(dot + 1) : CString();
}
