/*
 * Turns the command line into the app's settings, then runs the launcher window modally and ends.
 * TakeCommandLine accepts one of two forms: a shortcut form, which reads the rest from the app's
 * config.ini, or a launch-arguments form, which carries every setting itself. Either form fills
 * the public members that the window and the rating dialog read through GetSkiffrunApp.
 * InitInstance then derives the logo path and colour index from the user data folder and shows the
 * window. A line naming no app opens the home site instead.
 */
#include "SkiffrunApp.h"

#include "SkiffrunDlg.h"
#include "folders.h"
#include "server_config.h"

#include "base/cmdline.h"
#include "base/crt.h"
#include "base/profile.h"
#include "base/shell.h"
#include "framework/ole_control.h"
#include "win/controls.h"

#include <cwchar>
#include <vector>

namespace {

// wcstol base 10: leading digits only, 0 without any.
int number(const CString& text) {
    return int(std::wcstol(text.GetString(), nullptr, 10));
}

} // namespace

CSkiffrunApp::CSkiffrunApp() = default;

CSkiffrunApp* GetSkiffrunApp() {
    // The static_cast assumes the running CWinApp is a CSkiffrunApp. Callers here still check the
    // result for null.
    return static_cast<CSkiffrunApp*>(AfxGetApp());
}

// "/QuickLanch=<app id>, <class id>": blanks removed, the class id unused;
// the rest comes from the app's config.ini.
BOOL CSkiffrunApp::TakeShortcut(const CString& rest) {
    CString ids = rest;
    ids.Remove(L' ');
    const int comma = ids.Find(L',');
    // Without a comma the line names no app and no member is set.
    if (comma < 0)
        return FALSE;
    // For example, rest "12, 34" becomes "12,34", the comma is at 2, and the app id is 12.
    m_nAppId = number(ids.Left(comma));
    CString config;
    config.Format(L"%sData\\Favorites\\%d\\config.ini", GetUserDataFolder().GetString(), m_nAppId);
    // When config.ini or a key is missing, the defaults are 800 by 800, vscroll 1 and max 1.
    m_nWidth = int(GetPrivateProfileIntW(L"Setting", L"width", 800, config));
    m_nHeight = int(GetPrivateProfileIntW(L"Setting", L"height", 800, config));
    m_nVScroll = int(GetPrivateProfileIntW(L"Setting", L"vscroll", 1, config));
    m_nMax = int(GetPrivateProfileIntW(L"Setting", L"max", 1, config));
    std::vector<wchar_t> title(260, L'\0');
    // GetPrivateProfileStringW copies at most the 260 given characters and ends them with a null,
    // so data() reads as a terminated string.
    GetPrivateProfileStringW(L"Setting", L"title", L"Tarnvale", title.data(), 260, config);
    m_strTitle = title.data();
    std::vector<wchar_t> url(13000, L'\0');
    // The url gets a 13000-character buffer and falls back to the home site.
    GetPrivateProfileStringW(L"Setting", L"url", GetHomeSite(), url.data(), 13000, config);
    m_strUrl = url.data();
    return TRUE;
}

// "@<client window>|"<width>,<height>,<max>,<vscroll>,<app id>,<title>,<url>"":
// the fields are split at every comma, so a comma in the title or the url
// shifts or cuts them, and fewer than seven fields name no app.
BOOL CSkiffrunApp::TakeLaunchArguments(const CString& line, int bar) {
    const CString before = line.Left(bar);
    // The client window is the number between the last '@' before the bar and the bar. _wtoi gives
    // 0 when no digits follow, and SendToClient treats 0 as no client.
    if (const int at = before.ReverseFind(L'@'); at >= 0)
        m_hClientWnd = _wtoi(before.Mid(at + 1, bar - at - 1));
    CString list = line.Mid(bar + 1);
    // Drops the first and last characters, the quotes. Fewer than two characters leave an empty
    // list.
    list = list.GetLength() >= 2 ? list.Mid(1, list.GetLength() - 2) : CString();
    int start = 0;
    // Field k runs from start to the next comma or to the end. For the list 800,600,0,1,7,Pond,u
    // this sets width 800, height 600, max 0, vscroll 1, app id 7, title Pond and url u, then
    // returns TRUE.
    for (int k = 0;; ++k) {
        const int comma = list.Find(L',', start);
        const CString field = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        switch (k) {
        case 0:
            m_nWidth = number(field);
            break;
        case 1:
            m_nHeight = number(field);
            break;
        case 2:
            m_nMax = number(field);
            break;
        case 3:
            m_nVScroll = number(field);
            break;
        case 4:
            m_nAppId = number(field);
            break;
        case 5:
            m_strTitle = field;
            break;
        default:
            m_strUrl = field;
            return TRUE;
        }
        if (comma < 0)
            return FALSE;
        start = comma + 1;
    }
}

BOOL CSkiffrunApp::TakeCommandLine(const CString& commandLine) {
    static const wchar_t kShortcut[] = L"/QuickLanch=";
    // The shortcut form is checked first, so a line with both the shortcut key and a bar takes the
    // shortcut form.
    if (const int p = commandLine.Find(kShortcut); p >= 0)
        return TakeShortcut(commandLine.Mid(p + int(std::wcslen(kShortcut))));
    if (const int bar = commandLine.Find(L'|'); bar >= 0)
        return TakeLaunchArguments(commandLine, bar);
    return FALSE;
}

BOOL CSkiffrunApp::InitInstance() {
    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    // GetCommandLineW includes the program path. Both forms are found by searching, not by
    // position.
    if (!TakeCommandLine(GetCommandLineW())) {
        ShellExecuteW(nullptr, L"open", GetHomeSite(), nullptr, nullptr, SW_SHOW);
        return FALSE;
    }
    const CString data = GetUserDataFolder();
    // Uses the same Data\Favorites\<app id> folder that TakeShortcut reads config.ini from.
    m_strLogoPath.Format(L"%sData\\Favorites\\%d\\logo.ico", data.GetString(), m_nAppId);
    // The user's colour index defaults to 20. The window applies it after the program folder's
    // colour, so the user's index wins.
    m_nColorIndex =
        int(GetPrivateProfileIntW(L"General", L"color", 20, data + L"Data\\Settings.ini"));

    CSkiffrunDlg dlg;
    // m_pMainWnd points at a stack object only for the modal run and is cleared before that object
    // goes away.
    m_pMainWnd = &dlg;
    dlg.SetColorIndex(m_nColorIndex);
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // FALSE ends the instance without entering a message loop, because the modal dialog has
    // already run and closed.
    return FALSE;
}
