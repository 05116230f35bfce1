// CSkiffrunApp: the launcher's application object. Its start-up reads one of
// the two command lines the client writes (the launch arguments, or a desktop
// shortcut's), runs the app's window, and ends; without an app it hands the
// home site to the user's browser.
#pragma once

#include "framework/winapp.h"

class CSkiffrunApp : public CWinApp {
public:
    CSkiffrunApp();

    BOOL InitInstance() override;

    // Fills the members from a command line; TRUE when it names an app.
    BOOL TakeCommandLine(const CString& commandLine);

    int m_nWidth = 0;
    int m_nHeight = 0; // the window adds its frame to it
    int m_nMax = 0;
    CString m_strUrl;
    CString m_strTitle;
    int m_nVScroll = 0;
    int m_hClientWnd = 0; // the client's main window, which the app window reports to
    int m_nAppId = 0;
    CString m_strLogoPath;
    int m_nColorIndex = 0;

private:
    BOOL TakeShortcut(const CString& rest);
    BOOL TakeLaunchArguments(const CString& line, int bar);
};

CSkiffrunApp* GetSkiffrunApp();
