// Command lines in the Windows shape: one text that the receiving program
// splits itself.
#pragma once

#include "base/types.h"

#include <string>
#include <string_view>
#include <vector>

using HLOCAL = void*;

// The quoted full path of this program (backslashes) followed by its
// arguments joined with single blanks, exactly as they were passed: an
// argument "@1|\"a b\"" appears as @1|"a b", not re-quoted.
LPWSTR GetCommandLineW();
LPSTR GetCommandLineA();
// Splits with the C run-time rules (see tv::split_command_line); an empty
// line gives the program path alone. Free the result with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count);
HLOCAL LocalFree(HLOCAL memory);

namespace tv {

// The Windows C run-time rules: blanks and tabs separate arguments; quotes
// group and are removed; 2n backslashes before a quote give n backslashes
// and the quote groups, 2n+1 give n backslashes and a literal quote; inside
// quotes a doubled quote is a literal quote; other backslashes are literal.
// The first token (the program) knows only quotes, no backslash escapes.
std::vector<std::wstring> split_command_line(std::wstring_view line);

} // namespace tv
