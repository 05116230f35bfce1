// Custom window messages between the client's threads, its second copy and
// the launcher.
#pragma once

#include "base/types.h"

#ifndef WM_USER
#define WM_USER 0x0400
#endif

#define UM_TRAY_NOTIFY (WM_USER + 101)
#define UM_TITLE_BUTTON (WM_USER + 209)
#define UM_LAUNCHER_WINDOW (WM_USER + 1743)
#define UM_CATALOGUE_READY (WM_USER + 1745)
#define UM_DOWNLOAD_REPORT (WM_USER + 1746)
#define UM_LAUNCHER_APPID (WM_USER + 1748)
#define UM_SHOW_MAIN (WM_USER + 1777)
#define UM_UPDATE_RESULT (WM_USER + 3964)

// wParam values of UM_LAUNCHER_WINDOW: a launcher window registers and
// unregisters with the client; the client tells it the colour changed.
#define LAUNCHER_REGISTER 16783
#define LAUNCHER_UNREGISTER 21705
#define LAUNCHER_COLOR_CHANGED 31693

// wParam values of UM_DOWNLOAD_REPORT.
#define DOWNLOAD_PROGRESS 1
#define DOWNLOAD_INSTALLED 7
#define DOWNLOAD_UPDATED 17

// lParam of UM_DOWNLOAD_REPORT after an update; the main window frees it.
struct UpdatedApp {
    int list_index;
    DWORD appid;
};
