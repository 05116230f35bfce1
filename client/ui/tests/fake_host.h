// A main window for the pages under test: the handle, database, open
// launcher windows and installed apps the test sets, and the apps the pages
// asked to open.
#pragma once

#include "AppHost.h"

#include <algorithm>
#include <map>
#include <vector>

class FakeAppHost : public CAppHost {
public:
    HWND main = nullptr;
    CAppDatabase* db = nullptr;
    std::map<DWORD, HWND> launchers;
    std::vector<DWORD> installed, opened;

    HWND GetMainWindow() override { return main; }
    CAppDatabase* GetDatabase() override { return db; }
    HWND FindLauncherWindow(DWORD appid) override {
        auto it = launchers.find(appid);
        return it == launchers.end() ? nullptr : it->second;
    }
    BOOL IsAppInstalled(DWORD appid) override {
        return std::find(installed.begin(), installed.end(), appid) != installed.end();
    }
    BOOL OpenInstalledApp(DWORD appid) override {
        opened.push_back(appid);
        return TRUE;
    }
};
