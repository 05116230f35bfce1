// CScTypeSelDlg: which kind of shortcut to add: a file, a folder or a web
// link. Return chooses a file.
#pragma once

#include "NewSkinDlgEx.h"
#include "OwnerDrawButton.h"

class CScTypeSelDlg : public CNewSkinDlgEx {
public:
    explicit CScTypeSelDlg(CWnd* pParent = nullptr);

    int m_nKind = -1; // 0 file, 1 folder, 2 web link; -1 none
    COwnerDrawButton m_btnFile{0}, m_btnFolder{0}, m_btnLink{0};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnFile();
    void OnFolder();
    void OnLink();
    DECLARE_MESSAGE_MAP()
};
