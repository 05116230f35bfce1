// CMoorfellApp: the client's application object. Its start-up hands over to
// a running copy (which then shows itself) or runs the main window as a
// modal dialog for the life of the client.
#pragma once

#include "framework/winapp.h"

// The named mutex whose owner is the running copy.
inline constexpr const wchar_t* kClientMutexName = L"TARNVALE19841027ABC90x";

class CMoorfellApp : public CWinApp {
public:
    CMoorfellApp();
    BOOL InitInstance() override;

    // Whether a command line asks for a silent start: its last "/" is
    // followed by text with a lower-case "s" in it.
    static BOOL IsSilentStart(const CString& commandLine);

    BOOL m_bSilentStart = FALSE; // started by the start-up entry: stay hidden until asked
    CString m_strVersion;        // the client version, taken once at start

private:
    HANDLE m_hMutex = nullptr; // held for the life of the copy
};

// The running application object (null in programs without one).
CMoorfellApp* GetClientApp();
