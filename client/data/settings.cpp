/*
 * Persists CHostkeep's behaviour flags to the user's Data\Settings.ini, and changes the start-up
 * entry only when it disagrees with m_bAutoRun.
 */
#include "settings.h"

#include "Hostkeep.h"
#include "base/profile.h"
#include "folders.h"

void SaveSettings() {
    CHostkeep* host = CHostkeep::Instance();
    // Both sides are reduced to TRUE or FALSE, so any nonzero BOOL counts as set when they are
    // compared.
    const BOOL want = host->m_bAutoRun ? TRUE : FALSE;
    if ((host->IsAutoRun() ? TRUE : FALSE) != want) {
        if (want)
            host->MakeAutoRun();
        else
            host->DeleteAutoRun();
    }
    const CString file = GetUserDataFolder() + L"Data\\Settings.ini";
    const auto flag = [](BOOL v) { return v ? L"1" : L"0"; };
    WritePrivateProfileStringW(L"General", L"autorun", flag(host->m_bAutoRun), file);
    WritePrivateProfileStringW(L"General", L"topmost", flag(host->m_bTopmost), file);
    WritePrivateProfileStringW(L"General", L"upgrade", flag(host->m_bUpgrade), file);
    WritePrivateProfileStringW(L"General", L"minimized", flag(host->m_bMinimized), file);
}
