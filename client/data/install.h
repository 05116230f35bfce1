// Installing an app from its package, and the two command lines that start
// the launcher for an installed app.
#pragma once

#include "base/cstring.h"
#include "base/types.h"

struct CDownloadTask;

// The fixed password of every package and of the catalogue archive.
extern const wchar_t* const kPackagePassword;

struct InstallRequest {
    DWORD appid = 0;
    DWORD classid = 0;
    CString package_dir;
    CString title;
    int list_index = -1; // -1: a new install; else the grid position an update refreshes
};

// Queues the package download. Refuses a new install of an app the my apps
// page already shows (`installed`) and an app whose task still waits.
BOOL QueueInstall(const InstallRequest& request, BOOL installed);

// Unpacks an archive with 7za and the package password into `folder`, with
// its folder structure, overwriting. FALSE when 7za cannot be started, ends
// with an error (wrong password, damaged archive), or the folder holds a link
// leading out of it.
BOOL Unpack(const CString& archive, const CString& folder);

// The completion of a package download, on the worker thread: unpack into
// Data\Favorites\<appid>\, delete the package, record the app and tell the
// main window.
void CompletePackage(const CDownloadTask& task);

// An installed app's settings from its config.ini, with their defaults.
struct AppConfig {
    int width = 800;
    int height = 800;
    int vscroll = 1;
    int max = 1;
    CString title;
    CString url;
};
AppConfig ReadAppConfig(DWORD appid);

// "@<client window>|"width,height,max,vscroll,appid,title,url"".
CString BuildLaunchArguments(HWND client, DWORD appid, const AppConfig& config);
// "/QuickLanch=<appid>, <classid>", the arguments of a desktop shortcut.
CString BuildShortcutCommandLine(DWORD appid, DWORD classid);
// Starts the launcher from the program folder with the given arguments.
BOOL StartLauncher(const CString& arguments);
