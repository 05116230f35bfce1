// Dynamic libraries over the system loader, plus the few functions that
// programs look up by name in a built-in system module ("kernel32").
#pragma once

#include "base/types.h"

using FARPROC = void (*)();

// Loads a library by its Windows-spelled path ("...\Sqlite3.dll"); a name
// ending in .dll that does not exist is tried without the ending.
HMODULE LoadLibraryW(LPCWSTR path);
HMODULE LoadLibraryA(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Only the built-in "kernel32" module is known; everything else gives null.
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);

// TRUE in *result when this is a 32-bit process on a 64-bit kernel.
BOOL IsWow64Process(HANDLE process, PBOOL result);
