// CSystemSettingDlg: the "系统设置" window, with a column of two tabs: the
// basic settings and the about page. OK stores the check boxes in the shared
// settings and the settings file and applies what takes effect at once.
#pragma once

#include "BasicSettingDlg.h"
#include "NewSkinDlgEx.h"
#include "OwnerDrawButton.h"
#include "PageAboutDlg.h"

class CSystemSettingDlg : public CNewSkinDlgEx {
public:
    // `pOwner` is the window whose stay-on-top state follows the setting.
    explicit CSystemSettingDlg(CWnd* pOwner);

    static constexpr int kTabCount = 2;
    int m_nShowFirst = 0;
    CButtonUtility m_tabs[kTabCount];
    CPageAboutDlg m_pageAbout;
    CBasicSettingDlg m_pageBasic;
    COwnerDrawButton m_btnOk{0}, m_btnCancel{0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnButtonClicked(CButtonUtility* button) override;
    void DrawOther(CDC* dc) override;

private:
    void ShowTab(int index);
    CWnd* m_pOwner;
};
