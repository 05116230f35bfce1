// CFileDialog: the display's file chooser in the framework's shape.
#pragma once

#include "framework/wnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_FILEMUSTEXIST 0x00001000

class CFileDialog {
public:
    // The filter ("所有文件(*.*)|*.*||") and the flags are kept; the display's
    // chooser shows every file.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    // IDOK with a chosen file, else IDCANCEL.
    INT_PTR DoModal();
    // The chosen file: its full path (backslash form), its name, its name
    // without the extension, the extension.
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;

private:
    BOOL m_bOpen;
    CString m_strPath;
    CWnd* m_pParent;
};
