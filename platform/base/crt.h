// C run-time helpers with their Windows results. wcstol, wcslen and the rest of
// the standard library already behave as the system expects.
#pragma once

#include "base/types.h"

#include <cstdio>
#include <cwchar>

// Leading blanks, an optional sign, then digits; anything else ends the number
// ("12abc" is 12, "abc" is 0). Overflow wraps the way the 32-bit result would.
int _wtoi(const wchar_t* text);
LONG _wtol(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t n);
int _stricmp(const char* a, const char* b);
__time64_t _time64(__time64_t* out);
// Opens a file by its Windows-spelled path; the mode text is the C library's.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
