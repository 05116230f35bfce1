// What the client's pages need of the main window: its handle (the launcher
// reports to it), the app database, and the registry of open launcher windows.
#pragma once

#include "app_database.h"

#include "base/types.h"

class CAppHost {
public:
    virtual ~CAppHost() = default;
    virtual HWND GetMainWindow() = 0;
    virtual CAppDatabase* GetDatabase() = 0;
    // The open launcher window showing `appid`, or null.
    virtual HWND FindLauncherWindow(DWORD appid) = 0;
    // The my apps page's answers, for the other pages.
    virtual BOOL IsAppInstalled(DWORD appid) = 0;
    virtual BOOL OpenInstalledApp(DWORD appid) = 0;
};
