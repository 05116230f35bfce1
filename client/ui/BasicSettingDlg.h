// CBasicSettingDlg: the settings window's first page, four check boxes for
// the start-up entry, staying on top, automatic updates and hiding to the
// tray on close.
#pragma once

#include "ButtonUtility.h"
#include "CommonPanel.h"

class CBasicSettingDlg : public CCommonPanel {
public:
    explicit CBasicSettingDlg(CWnd* pParent = nullptr);

    enum { kAutoRun, kTopmost, kUpgrade, kMinimized, kCount };
    CButtonUtility m_checks[kCount];

protected:
    BOOL OnInitDialog() override;
};
