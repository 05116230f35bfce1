// The statements of the app database, one function each, with values escaped
// for the quotes they stand between. Pages and the download worker build
// their SQL here and nowhere else.
#pragma once

#include "base/cstring.h"
#include "base/types.h"

#include <vector>

namespace statements {

CString SelectApps();
CString SelectApp(DWORD appid);
CString SelectShortcuts();
CString InsertShortcut(const CString& title, const CString& path, int type);
CString DeleteShortcut(int id);
CString UpdateShortcutTitle(const CString& title, int id);
CString DeleteApp(DWORD appid);
CString InsertApp(DWORD appid, const CString& title, const CString& package_dir, DWORD classid);
CString UpdateApp(const CString& title, DWORD classid, const CString& package_dir, DWORD appid);
CString UpdateAppTitle(const CString& title, DWORD appid);

} // namespace statements

// The data rows of a query result text, each split into its fields; the
// header line and empty lines are skipped.
std::vector<std::vector<CString>> ReadRows(const CString& result);
// The id in the result text of an insert asked for its row id, or -1.
int ParseNewRowId(CString result);
