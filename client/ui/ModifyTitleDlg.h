// CModifyTitleDlg: asks for a new title. The caller sets the text before
// showing it and reads it after IDOK; there are no checks of its own.
#pragma once

#include "FlatEditX.h"
#include "NewSkinDlgEx.h"
#include "OwnerDrawButton.h"

class CModifyTitleDlg : public CNewSkinDlgEx {
public:
    explicit CModifyTitleDlg(CWnd* pParent = nullptr);

    CString m_strTitle;
    CFlatEditX m_edit{0};
    COwnerDrawButton m_btnOk{0}, m_btnCancel{0};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Shows the dialog with `title`; on OK the edited text is in `title`.
BOOL AskNewTitle(CString& title);
