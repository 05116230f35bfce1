// Profile (INI) files with the Windows semantics the system relies on:
// section and key names match without regard to case; blanks around names and
// values are trimmed; one pair of surrounding quotes is removed on read; a
// missing file, section or key gives the default. Writes keep every other
// line, comment and order, and replace the file atomically under a lock, so
// neither a crash nor a concurrent writer in another process loses data.
#pragma once

#include "base/types.h"

// Copies at most size - 1 characters and returns the count copied. With a
// null section (or key) the buffer receives every section (or key) name, each
// ended by a zero, with a second zero at the end.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer,
                               DWORD size, LPCWSTR file);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                               DWORD size, LPCSTR file);
// Leading digits with an optional sign; the default when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
// A null value deletes the key; a null key deletes the whole section.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
