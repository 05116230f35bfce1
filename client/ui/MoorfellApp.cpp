/*
 * Starts the client. InitInstance lets only one copy run, using a named mutex, and otherwise runs
 * the main dialog modally until it closes. It then returns FALSE, so the application ends instead
 * of entering a message loop.
 */
#include "MoorfellApp.h"

#include "MoorfellDlg.h"
#include "folders.h"
#include "messages.h"

#include "Hostkeep.h"
#include "base/cmdline.h"
#include "base/crt.h"
#include "base/mutex.h"
#include "framework/ole_control.h"
#include "win/controls.h"

#include <cstdio>

CMoorfellApp::CMoorfellApp() = default;

CMoorfellApp* GetClientApp() {
    return dynamic_cast<CMoorfellApp*>(AfxGetApp());
}

BOOL CMoorfellApp::IsSilentStart(const CString& commandLine) {
    const int slash = commandLine.ReverseFind(L'/');
    // For example, "client.exe /s" and "client.exe /start" count as silent, while "/S" or a line
    // without '/' does not.
    return slash >= 0 && commandLine.Mid(slash + 1).Find(L's') >= 0;
}

BOOL CMoorfellApp::InitInstance() {
    m_hMutex = CreateMutexW(nullptr, FALSE, kClientMutexName);
    // GetLastError is read right after CreateMutexW: ERROR_ALREADY_EXISTS means another copy
    // created the mutex first.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another copy runs: ask it to show itself through the handle its
        // main window wrote, and end.
        const CString file = GetUserDataFolder() + L"Data\\Data.bin";
        if (FILE* f = _wfopen(file, L"r")) {
            wchar_t line[64] = {};
            if (std::fgetws(line, 64, f)) {
                // The file holds the running copy's window handle as decimal text, written by the
                // main dialog's OnInitDialog. A missing or empty file just ends this copy.
                const auto handle = static_cast<UINT_PTR>(std::wcstoul(line, nullptr, 10));
                ::SendMessageW(reinterpret_cast<HWND>(handle), UM_SHOW_MAIN, 0, 0);
            }
            std::fclose(f);
        }
        return FALSE;
    }
    // Set before the main window exists, because OnWindowPosChanging reads it on the first show.
    m_bSilentStart = IsSilentStart(GetCommandLineW());
    INITCOMMONCONTROLSEX icc{8, 0xFF};
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");
    m_strVersion = CHostkeep::Instance()->GetSoftwareVersion();

    auto dlg = std::make_unique<CMoorfellDlg>();
    m_pMainWnd = dlg.get();
    dlg->DoModal();
    // Cleared before the dialog object is destroyed at the end of the scope.
    m_pMainWnd = nullptr;
    return FALSE;
}
