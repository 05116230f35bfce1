// ShellExecuteW: opening programs, documents, folders and web addresses.
#pragma once

#include "base/process.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif

// Verb "open" (or null; "explore" for folders). An executable file (found
// like CreateProcessW finds programs, relative names also in `directory`)
// is started in a session of its own with `parameters` as its one argument,
// exactly as given, so text such as @12|"800,600,..." arrives unchanged;
// null or empty parameters give no argument. Files, folders and addresses
// with a scheme (http:, https:, mailto:, ...) go to xdg-open. Returns a
// value above 32 on success, else SE_ERR_FNF, SE_ERR_PNF, SE_ERR_NOASSOC
// (unknown verb, no xdg-open), SE_ERR_ACCESSDENIED or ERROR_BAD_FORMAT; the
// last error is set to match. The started program is reaped when it ends.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT show);
