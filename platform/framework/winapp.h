// CWinApp: the one application object of a program. The program defines a
// global object of a class derived from it and includes framework/winmain.h
// in one source file; the entry point then picks the display driver and runs
// InitInstance, the message loop (Run) and ExitInstance.
#pragma once

#include "framework/wnd.h"

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_nExitCode; }
    // The message loop; returns ExitInstance's result after WM_QUIT.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called when the queue is empty; return TRUE for more idle calls.
    virtual BOOL OnIdle(LONG lCount);

    // The framework's per-user profile key; nothing of the system is kept there,
    // so it is only remembered.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr; // the arguments after the program path
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;

protected:
    int m_nExitCode = 0;

private:
    CString m_appName, m_exeName, m_registryKey, m_cmdLine;
    friend int AfxWinMain(int argc, char** argv);
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// Frees this thread's temporary wrappers (CWnd, CDC and CGdiObject FromHandle
// results); they stay valid only until the thread's message loop goes idle.
void AfxDeleteTempMaps();

namespace tv::framework {
// Counts the message loops running on this thread (the application's and the
// modal ones). Only the outermost loop frees temporary wrappers when idle: a
// handler that started an inner loop may still hold one.
class MessageLoopScope {
public:
    MessageLoopScope();
    ~MessageLoopScope();
    MessageLoopScope(const MessageLoopScope&) = delete;
    MessageLoopScope& operator=(const MessageLoopScope&) = delete;
    static bool outermost();
};
// The idle work of a modal loop: frees the temporary wrappers when it is the
// outermost loop.
void modal_loop_idle();
} // namespace tv::framework

// The program entry: chooses the driver (TARNVALE_DRIVER, display), then runs
// the application object. Returns the process exit code.
int AfxWinMain(int argc, char** argv);
