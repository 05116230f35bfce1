/*
 * Holds the process's one application object and runs it. The CWinApp constructor stores itself in
 * a global pointer that AfxGetApp and the other accessors read. AfxWinMain starts the display
 * driver, fills in the object's command line and names, then calls InitInstance, Run and
 * ExitInstance in that order. Idle work frees this thread's temporary wrappers only when
 * MessageLoopScope's per-thread depth marks the outermost loop.
 */
#include "framework/winapp.h"

#include "base/cmdline.h"
#include "framework/gdi_objects.h"
#include "win/driver_select.h"

#include <cstdio>

namespace {
CWinApp* g_app = nullptr;
// Each live MessageLoopScope adds one, so Run alone gives 1 and a modal loop started from one of
// its handlers gives 2.
thread_local int t_loop_depth = 0;
} // namespace

void AfxDeleteTempMaps() {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

namespace tv::framework {

MessageLoopScope::MessageLoopScope() {
    ++t_loop_depth;
}

MessageLoopScope::~MessageLoopScope() {
    --t_loop_depth;
}

bool MessageLoopScope::outermost() {
    return t_loop_depth == 1;
}

void modal_loop_idle() {
    if (MessageLoopScope::outermost())
        AfxDeleteTempMaps();
}

} // namespace tv::framework

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    // The last CWinApp constructed becomes the application object.
    g_app = this;
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName.GetString();
    }
}

CWinApp::~CWinApp() {
    // The pointer is cleared only if it still names this object, so destroying an older object
    // leaves a newer one registered.
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// Modules are the program itself; resources are found by number in it.
HINSTANCE AfxGetInstanceHandle() {
    return g_app ? g_app->m_hInstance : nullptr;
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    m_pszRegistryKey = m_registryKey.GetString();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    if (AfxPreTranslateMessage(pMsg))
        return TRUE;
    // The main window sees what its owned windows get, as the framework does.
    CWnd* main = m_pMainWnd;
    // A message for a window that is neither the main window nor inside its child tree is also
    // offered to the main window's PreTranslateMessage.
    if (main && main->m_hWnd && pMsg->hwnd != main->m_hWnd && !::IsChild(main->m_hWnd, pMsg->hwnd))
        return main->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinApp::OnIdle(LONG) {
    if (tv::framework::MessageLoopScope::outermost())
        AfxDeleteTempMaps();
    return FALSE;
}

int CWinApp::Run() {
    tv::framework::MessageLoopScope scope;
    MSG msg;
    LONG idle = 0;
    for (;;) {
        // While nothing is queued, OnIdle gets counts 0, 1, 2 and so on; its first FALSE stops
        // idling and GetMessageW then blocks. The count restarts after each message.
        while (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idle++))
                break;
        idle = 0;
        // GetMessageW returns zero for WM_QUIT, and that message's wParam becomes the exit code
        // passed to ExitInstance.
        if (!::GetMessageW(&msg, nullptr, 0, 0))
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    m_nExitCode = int(msg.wParam);
    return ExitInstance();
}

int AfxWinMain(int argc, char** argv) {
    std::string error;
    const tv::drv::Driver* d = tv::win::choose_driver(&error);
    if (!d || !tv::win::use_driver(d)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "program",
                     error.empty() ? "the display driver could not start" : error.c_str());
        return 1;
    }
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "%s: no application object\n", argc > 0 ? argv[0] : "program");
        return 1;
    }
    // GetCommandLineW is the quoted program path, then the arguments verbatim.
    std::wstring line = GetCommandLineW();
    std::size_t start = 0;
    // For the line "C:\app.exe" -v x, the closing quote is at 11, start becomes 12, and skipping
    // spaces leaves -v x. An unquoted line with no space yields an empty command line.
    if (!line.empty() && line[0] == L'"') {
        std::size_t close = line.find(L'"', 1);
        start = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        start = line.find(L' ');
        start = start == std::wstring::npos ? line.size() : start;
    }
    while (start < line.size() && line[start] == L' ')
        ++start;
    app->m_cmdLine = CString(line.substr(start));
    app->m_lpCmdLine = const_cast<LPTSTR>(app->m_cmdLine.GetString());
    app->m_exeName = argc > 0 ? CString(argv[0]) : CString();
    // Keeps only the part after the last '/', so /opt/demo/bin/viewer becomes viewer.
    if (int slash = app->m_exeName.ReverseFind(L'/'); slash >= 0)
        app->m_exeName = app->m_exeName.Mid(slash + 1);
    app->m_pszExeName = app->m_exeName.GetString();
    // A name given to the constructor wins; otherwise the executable name is used.
    if (!app->m_pszAppName) {
        app->m_appName = app->m_exeName;
        app->m_pszAppName = app->m_appName.GetString();
    }
    // If InitInstance fails, the loop never runs and ExitInstance's result is the exit code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
