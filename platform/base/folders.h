// The program folder and the user's special folders. Special folders come
// from the XDG variables, so tests move them with the environment.
#pragma once

#include "base/types.h"

#include <string>

#define CSIDL_DESKTOP 0x0000
#define CSIDL_APPDATA 0x001a
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_LOCAL_APPDATA 0x001c

// Returns the executable's full path with backslashes, cut to size - 1
// characters when the buffer is short (the result is always terminated).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// Writes at most MAX_PATH characters; `create` makes the folder when missing.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
// The system folder: where the system's shared libraries live ("/usr/lib",
// in backslash form). Returns its length, or the size needed (with the
// terminating zero) when `size` is too small, writing nothing then.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

namespace tv {
// Native paths (with forward slashes, no trailing separator).
std::string executable_path();
std::string program_folder();
std::string special_folder(int csidl);
// Creates a folder and its parents; true when it exists afterwards.
bool make_folders(const std::string& native);
} // namespace tv
