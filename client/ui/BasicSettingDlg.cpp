/*
 * Builds the settings page's four check boxes and sets each from the matching flag of the shared
 * CHostkeep object.
 */
#include "BasicSettingDlg.h"

#include "resource.h"

#include "Hostkeep.h"

CBasicSettingDlg::CBasicSettingDlg(CWnd* pParent)
    : CCommonPanel(IDD_BASIC_SETTING, pParent), m_checks{
                                                    {this, 0}, {this, 0}, {this, 0}, {this, 0}} {}

BOOL CBasicSettingDlg::OnInitDialog() {
    CCommonPanel::OnInitDialog();
    static const wchar_t* const titles[kCount] = {L"开机自动运行（推荐）", L"程序保持顶端显示",
                                                  L"当检测到更新时自动更新（推荐）",
                                                  L"关闭时自动隐藏到系统托盘"};
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < kCount; ++i) {
        CButtonUtility& check = m_checks[i];
        AddControls(&check);
        check.SetCheckButtonStyle();
        check.SetTitle(titles[i]);
        check.SetCheck(0);
        // Rows sit 25 pixels apart starting at y 25, so the fourth box is at y 100.
        check.MoveWnd(client.left + 50, 25 + 25 * i, 200, 19);
    }
    const CHostkeep* keep = CHostkeep::Instance();
    // Any non-zero flag shows as checked.
    m_checks[kAutoRun].SetCheck(keep->m_bAutoRun ? 1 : 0);
    m_checks[kTopmost].SetCheck(keep->m_bTopmost ? 1 : 0);
    m_checks[kUpgrade].SetCheck(keep->m_bUpgrade ? 1 : 0);
    m_checks[kMinimized].SetCheck(keep->m_bMinimized ? 1 : 0);
    return TRUE;
}
