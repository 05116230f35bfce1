/*
 * Builds the settings window from two child pages and two tab buttons. OnInitDialog creates both
 * pages hidden and styles the tabs. It shows the tab at m_nShowFirst, then stacks the tabs down a
 * left column, with the pages to their right above a button band. A tab click reaches ShowTab
 * through OnButtonClicked; ShowTab checks only that tab and shows its page. OnOK copies the basic
 * page's four check boxes into the shared settings, brings the autorun entry in line, writes each
 * flag to the settings file and sets the owner's stay-on-top state.
 */
#include "SystemSettingDlg.h"

#include "folders.h"
#include "resource.h"

#include "Hostkeep.h"
#include "base/profile.h"

namespace {
// These are sizes in client pixels: a tab column 130 wide, tabs 27 high, and 40 left free at the
// bottom for OK and Cancel.
constexpr int kTabWidth = 130, kTabHeight = 27, kButtonBand = 40;
const COLORREF kTabText = RGB(70, 70, 70);
} // namespace

CSystemSettingDlg::CSystemSettingDlg(CWnd* pOwner)
    : CNewSkinDlgEx(IDD_SYSTEM_SETTING, 1), m_tabs{{this, 0}, {this, 0}}, m_pageAbout(this),
      m_pageBasic(this), m_pOwner(pOwner) {
    m_strThemeFile = L"theme3.xml";
}

void CSystemSettingDlg::DoDataExchange(CDataExchange* pDX) {
    CNewSkinDlgEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOk);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSystemSettingDlg::OnInitDialog() {
    CNewSkinDlgEx::OnInitDialog();
    // Both pages must exist before the tab loop, because selecting the first tab there shows one
    // of them.
    m_pageAbout.Create(IDD_PAGE_ABOUT, this);
    m_pageBasic.Create(IDD_BASIC_SETTING, this);
    m_pageAbout.ShowWindow(SW_HIDE);
    m_pageBasic.ShowWindow(SW_HIDE);

    static const wchar_t* const titles[kTabCount] = {L"基本设置", L"关于Tarnvale"};
    const CString image = GetProgramFolder() + L"Skins\\TabButton.bmp";
    for (int i = 0; i < kTabCount; ++i) {
        CButtonUtility& tab = m_tabs[i];
        AddControl(&tab);
        tab.SetTitle(titles[i]);
        tab.SetCheckStyle(1);
        tab.LoadButtonImage(image, 1);
        tab.SetCheck(0);
        tab.SetTextColor(kTabText);
        tab.SetChangeColor(CHostkeep::Instance()->m_crMainColor, TRUE);
        // If m_nShowFirst is outside 0..1, no tab is checked and both pages stay hidden.
        if (i == m_nShowFirst)
            OnButtonClicked(&tab);
    }

    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < kTabCount; ++i)
        m_tabs[i].MoveWnd(client.left, client.top + i * (kTabHeight - 1), kTabWidth, kTabHeight);
    // The pages take the rest of the client area. For a 500 by 300 client, the page rect is (130,
    // 0, 500, 260).
    const CRect pages(client.left + kTabWidth, client.top, client.right,
                      client.bottom - kButtonBand);
    m_pageAbout.MoveWindow(&pages);
    m_pageBasic.MoveWindow(&pages);
    return TRUE;
}

void CSystemSettingDlg::ShowTab(int index) {
    for (int i = 0; i < kTabCount; ++i)
        m_tabs[i].SetCheck(i == index ? 1 : 0);
    // Index 0 is the basic page and 1 the about page, in the same order as the tab titles.
    m_pageBasic.ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    m_pageAbout.ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
}

void CSystemSettingDlg::OnButtonClicked(CButtonUtility* button) {
    // A button that is not a tab matches nothing and changes nothing.
    for (int i = 0; i < kTabCount; ++i)
        if (button == &m_tabs[i])
            ShowTab(i);
}

void CSystemSettingDlg::DrawOther(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    const CHostkeep* keep = CHostkeep::Instance();
    // This fills the full-height tab column and the page area; the button band under the pages is
    // not painted here.
    dc->FillSolidRect(CRect(client.left, client.top, client.left + kTabWidth, client.bottom),
                      keep->m_crFrameColor);
    dc->FillSolidRect(
        CRect(client.left + kTabWidth, client.top, client.right, client.bottom - kButtonBand),
        keep->m_crPanelColor);
}

void CSystemSettingDlg::OnOK() {
    CHostkeep* keep = CHostkeep::Instance();
    const auto& checks = m_pageBasic.m_checks;
    // GetCheck results are stored as they come. The autorun comparison and the file text normalize
    // them to TRUE/FALSE and 1/0.
    keep->m_bAutoRun = checks[CBasicSettingDlg::kAutoRun].GetCheck();
    keep->m_bTopmost = checks[CBasicSettingDlg::kTopmost].GetCheck();
    keep->m_bUpgrade = checks[CBasicSettingDlg::kUpgrade].GetCheck();
    keep->m_bMinimized = checks[CBasicSettingDlg::kMinimized].GetCheck();
    // The autorun entry is changed only when its current state differs from the chosen one.
    if (keep->IsAutoRun() != (keep->m_bAutoRun ? TRUE : FALSE)) {
        if (keep->m_bAutoRun)
            keep->MakeAutoRun();
        else
            keep->DeleteAutoRun();
    }
    const CString file = GetUserDataFolder() + L"Data\\Settings.ini";
    // Each flag is written as "0" or "1" under the General section of the user's settings file.
    const std::pair<const wchar_t*, BOOL> values[] = {{L"autorun", keep->m_bAutoRun},
                                                      {L"topmost", keep->m_bTopmost},
                                                      {L"upgrade", keep->m_bUpgrade},
                                                      {L"minimized", keep->m_bMinimized}};
    for (const auto& [key, flag] : values) {
        CString text;
        text.Format(L"%d", flag ? 1 : 0);
        WritePrivateProfileStringW(L"General", key, text, file);
    }
    EndDialog(IDOK);
    // The owner's stay-on-top state is set only when the owner still has a window.
    if (m_pOwner && m_pOwner->m_hWnd)
        ::SetWindowPos(m_pOwner->m_hWnd, keep->m_bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                       0, SWP_NOMOVE | SWP_NOSIZE);
}
