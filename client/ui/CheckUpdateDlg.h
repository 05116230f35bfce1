// CCheckUpdateDlg: the release notes of a newer client version with the
// choice to update now (IDOK) or not (IDCANCEL). The update check fills the
// text before showing it.
#pragma once

#include "FlatEditX.h"
#include "NewSkinDlgEx.h"
#include "OwnerDrawButton.h"

class CCheckUpdateDlg : public CNewSkinDlgEx {
public:
    explicit CCheckUpdateDlg(CWnd* pParent = nullptr);

    CString m_strText;
    CFlatEditX m_edit{0};
    COwnerDrawButton m_btnOk{0}, m_btnCancel{0};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
