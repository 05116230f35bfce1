/*
 * Finds the shared settings file and the Run key path, then builds the single CHostkeep with fixed
 * defaults that the [General] section of that file overrides. Instance creates the object on its
 * first call, so the file is read once per process. SaveMaskColor later writes back only the
 * colour index.
 */
#include "Hostkeep.h"

#include "base/file.h"
#include "base/folders.h"
#include "base/module.h"
#include "base/process.h"
#include "base/profile.h"
#include "settings_file.h"

namespace hostkeep {

// Creates the app folder and its Data folder on every call, ignoring whether they already exist,
// so a caller can write the file straight away.
CString settings_file() {
    wchar_t buffer[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_APPDATA, FALSE);
    CString path(buffer);
    if (path.Right(1) != L"\\")
        path += L"\\";
    path += L"tarnvale\\";
    CreateDirectoryW(path, nullptr);
    path += L"Data\\";
    CreateDirectoryW(path, nullptr);
    return path + L"Settings.ini";
}

const char* run_key_path() {
    BOOL wow64 = FALSE;
    // If the check fails, wow64 stays FALSE and the native key path is used.
    IsWow64Process(GetCurrentProcess(), &wow64);
    return wow64 ? "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"
                 : "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}

} // namespace hostkeep

// Until the user saves settings: check for updates, stay in the tray on
// close, no start-up entry, not top-most, and the launcher's default colour.
CHostkeep::CHostkeep()
    : m_crMainColor(hostkeep::palette[hostkeep::default_palette_index]),
      m_crPanelColor(m_crMainColor), m_dwReserved1(0), m_crFrameColor(m_crMainColor),
      m_dwReserved2(0), m_bUpgrade(TRUE), m_bTopmost(FALSE), m_bAutoRun(FALSE), m_bMinimized(TRUE) {
    LoadSettings();
}

CHostkeep* CHostkeep::Instance() {
    // A function-local static is constructed once, on the first call, and initialisation is
    // thread-safe.
    static CHostkeep instance;
    return &instance;
}

void CHostkeep::LoadSettings() {
    const CString file = hostkeep::settings_file();
    // Each flag's current value is passed as the default, so a missing key keeps the constructor's
    // value. Any non-zero number reads as TRUE.
    const auto flag = [&](const wchar_t* key, BOOL def) {
        return GetPrivateProfileIntW(L"General", key, def, file) != 0 ? TRUE : FALSE;
    };
    m_bUpgrade = flag(L"upgrade", m_bUpgrade);
    m_bTopmost = flag(L"topmost", m_bTopmost);
    m_bAutoRun = flag(L"autorun", m_bAutoRun);
    m_bMinimized = flag(L"minimized", m_bMinimized);
    const int index = static_cast<int>(
        GetPrivateProfileIntW(L"General", L"color", hostkeep::default_palette_index, file));
    // An out-of-range index such as 90 keeps the default colour. Panel and frame always copy the
    // main colour afterwards.
    if (hostkeep::is_palette_index(index))
        m_crMainColor = hostkeep::palette[index];
    m_crPanelColor = m_crFrameColor = m_crMainColor;
}

void CHostkeep::SaveMaskColor(int index) {
    if (!hostkeep::is_palette_index(index))
        return;
    CString value;
    value.Format(L"%d", index);
    WritePrivateProfileStringW(L"General", L"color", value, hostkeep::settings_file());
}
