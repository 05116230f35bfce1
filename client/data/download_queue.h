// The download queue: one per process, worked off one package at a time, in
// arrival order, by a single worker thread that reports to the main window.
#pragma once

#include "base/cstring.h"
#include "base/sync.h"
#include "base/types.h"

#include <atomic>
#include <vector>

class CAppDatabase;

struct CDownloadTask {
    CDownloadTask* self = this; // the report context of the transfer
    CString package_url;
    CString local_path;
    CString title;
    DWORD appid = 0;
    DWORD classid = 0;
    CString package_dir;
    int list_index = -1; // -1: a new install; else the grid position to refresh
};

class CDownloadQueue {
public:
    // The one queue, made on first use and kept until the process ends.
    static CDownloadQueue* GetQueue();

    // Set by the main window when it starts: where reports go and which
    // database the worker records installs in.
    void SetMainWindow(HWND hwnd, CAppDatabase* database);
    HWND GetMainWindow() const { return m_hMainWnd; }
    CAppDatabase* GetDatabase() const { return m_pDatabase; }

    // Appends a task (the queue owns it from here) and starts the worker on
    // first use. Always 1.
    int AddTask(CDownloadTask* task);
    // Whether a task for the app still waits in the list (not yet taken).
    BOOL IsWaiting(DWORD appid);

private:
    CDownloadQueue() = default;
    static DWORD WINAPI WorkerThread(LPVOID param);
    static void Report(void* context, int code, int value);
    CDownloadTask* TakeFirst();

    // Read by the worker while the interface thread may set them.
    std::atomic<HWND> m_hMainWnd = nullptr;
    std::atomic<CAppDatabase*> m_pDatabase = nullptr;
    CCriticalSection m_lock;
    std::vector<CDownloadTask*> m_tasks;
    BOOL m_bWorkerStarted = FALSE;
    HANDLE m_hWake = nullptr;
};
