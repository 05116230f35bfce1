// The client update check and the refresh of the recommended-apps catalogue.
// Both run on short-lived threads and report to the main window.
#pragma once

#include "base/cstring.h"
#include "base/thread.h"
#include "base/types.h"

#include <array>

// What the background checks need of the main window. The strings are
// stored just before the result message is sent.
class CUpdateHost {
public:
    virtual ~CUpdateHost() = default;
    virtual HWND GetUpdateWindow() = 0;
    // The client version stored at start-up.
    virtual CString GetClientVersion() = 0;
    virtual void StoreUpdate(const CString& notes, const CString& token) = 0;
    // The version of the catalogue the recommended page loaded.
    virtual CString GetCatalogueVersion() = 0;
};

// Up to four numeric fields; letters and blanks are dropped, parsing stops
// at the first empty field and missing fields are 0.
std::array<int, 4> ParseVersion(const CString& text);
// 1 when `published` is greater than `own`, -1 when smaller, 0 when equal.
int CompareVersion(const CString& published, const CString& own);

// The thread bodies; the argument is the CUpdateHost.
DWORD WINAPI UpdateCheckThread(LPVOID host);
DWORD WINAPI CatalogueRefreshThread(LPVOID host);

// Hands over to the updater with the update token, then ends the message loop.
void StartUpdater(HWND owner, const CString& token);
