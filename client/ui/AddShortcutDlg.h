// CAddShortcutDlg: asks for a shortcut's target and name. Kind 0 chooses a
// file, 1 a folder (both with the browse button), 2 takes a typed web address.
#pragma once

#include "FlatEditX.h"
#include "NewSkinDlgEx.h"
#include "OwnerDrawButton.h"

class CAddShortcutDlg : public CNewSkinDlgEx {
public:
    enum Kind { kFile = 0, kFolder = 1, kLink = 2 };
    explicit CAddShortcutDlg(int nKind, CWnd* pParent = nullptr);

    // The name a chosen folder gets: its last component, or "C盘" for the
    // root of drive C. `path` ends in a backslash.
    static CString FolderName(const CString& path);

    CString m_strPath, m_strName; // the results, read on OK
    CFlatEditX m_editPath{0}, m_editName{0};
    COwnerDrawButton m_btnBrowse{0}, m_btnOk{0}, m_btnCancel{0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void SelectName();
    int m_nKind;
};
