/*
 * Builds the two base folders as paths ending in a backslash: the executable's folder, cut from
 * its module file name, and the user's data folder under application data, which is created along
 * with its Data subfolder.
 */
#include "folders.h"

#include "base/file.h"
#include "base/folders.h"

CString GetProgramFolder() {
    wchar_t buffer[258] = {};
    GetModuleFileNameW(nullptr, buffer, 258);
    CString path(buffer);
    // Keeps everything through the last backslash, so "C:\app\x.exe" gives "C:\app\".
    return path.Left(path.ReverseFind(L'\\') + 1);
}

CString GetUserDataFolder() {
    wchar_t buffer[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_APPDATA, FALSE);
    CString path(buffer);
    if (path.Right(1) != L"\\")
        path += L"\\";
    path += L"tarnvale\\";
    // Failures are left to the file operations that follow.
    CreateDirectoryW(path, nullptr);
    const CString result = path;
    path += L"Data\\";
    CreateDirectoryW(path, nullptr);
    return result;
}
