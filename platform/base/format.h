// printf-style formatting with the Windows meaning of the conversions:
// in wide text %s and %c take wide arguments and %S and %C narrow ones (the
// other way round in narrow text); %hs and %ls/%ws fix the width; the `l`
// size prefix is 32 bits (LONG, DWORD) and `ll` or `I64` is 64 bits; `I` is
// pointer-sized. Bad or unknown conversions are copied through as text.
#pragma once

#include <cstdarg>
#include <string>

namespace tv {
std::wstring vformat(const wchar_t* format, va_list args);
std::string vformat(const char* format, va_list args);
std::wstring format(const wchar_t* format, ...);
std::string format(const char* format, ...);
} // namespace tv
