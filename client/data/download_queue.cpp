#include "download_queue.h"

#include "base/handle.h"
#include "base/thread.h"
#include "install.h"
#include "messages.h"
#include "transfer.h"
#include "win/ipc.h"
#include "win/winuser.h"

#include <memory>

CDownloadQueue* CDownloadQueue::GetQueue() {
    static CDownloadQueue* queue = new CDownloadQueue; // lives as long as the process
    return queue;
}

void CDownloadQueue::SetMainWindow(HWND hwnd, CAppDatabase* database) {
    // An update report carries a pointer the main window frees: one sent from
    // another process would name memory of its own choosing.
    tv::win::ipc::keep_message_in_process(UM_DOWNLOAD_REPORT);
    m_hMainWnd = hwnd;
    m_pDatabase = database;
}

int CDownloadQueue::AddTask(CDownloadTask* task) {
    bool start = false;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_tasks.push_back(task);
        if (!m_bWorkerStarted) {
            m_bWorkerStarted = TRUE;
            m_hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            start = true;
        }
    }
    if (start) {
        DWORD id = 0;
        HANDLE thread = CreateThread(nullptr, 0, &CDownloadQueue::WorkerThread, this, 0, &id);
        if (thread)
            CloseHandle(thread);
    }
    SetEvent(m_hWake);
    return 1;
}

BOOL CDownloadQueue::IsWaiting(DWORD appid) {
    CSingleLock lock(&m_lock, TRUE);
    for (const CDownloadTask* task : m_tasks)
        if (task->appid == appid)
            return TRUE;
    return FALSE;
}

CDownloadTask* CDownloadQueue::TakeFirst() {
    CSingleLock lock(&m_lock, TRUE);
    if (m_tasks.empty())
        return nullptr;
    CDownloadTask* task = m_tasks.front();
    m_tasks.erase(m_tasks.begin());
    return task;
}

// Runs for the life of the process. The list is checked under the lock; an
// idle worker sleeps until a task arrives or a second has passed.
DWORD WINAPI CDownloadQueue::WorkerThread(LPVOID param) {
    auto* queue = static_cast<CDownloadQueue*>(param);
    for (;;) {
        std::unique_ptr<CDownloadTask> task(queue->TakeFirst());
        if (!task) {
            WaitForSingleObject(queue->m_hWake, 1000);
            continue;
        }
        DownloadToFile(task->package_url, &CDownloadQueue::Report, task->local_path, task.get());
    }
}

void CDownloadQueue::Report(void* context, int code, int value) {
    auto* task = static_cast<CDownloadTask*>(context);
    CDownloadQueue* queue = GetQueue();
    if (code == REPORT_PROGRESS) {
        if (queue->m_hMainWnd)
            SendMessageW(queue->m_hMainWnd, UM_DOWNLOAD_REPORT, DOWNLOAD_PROGRESS, value);
    } else if (code == REPORT_COMPLETE) {
        CompletePackage(*task);
    }
}
