// The client's start-up report to the client API server, once per run.
#pragma once

#include "base/cstring.h"
#include "base/thread.h"
#include "base/types.h"

// The form text: machine, disk, client version, system and the time.
CString BuildStartupReport(const CString& client_version, DWORD now);
// The thread body; the argument points at the client version (a CString
// that outlives the thread, the application object's copy).
DWORD WINAPI StartupReportThread(LPVOID client_version);
