// In-process synchronisation: critical sections (recursive, as on Windows),
// the framework's lock classes and unnamed events.
#pragma once

#include "base/file.h"
#include "base/handle.h"

#include <mutex>

#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif

// The section lives inside the struct, so it needs no allocation; the
// Initialize/Delete pair constructs and destroys it in place.
struct CRITICAL_SECTION {
    alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spin_count);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Events are process-local; a name fails with ERROR_NOT_SUPPORTED rather
// than pretending to be shared with other processes.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial_state, LPCWSTR name);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial_state, LPCSTR name);
// An auto-reset event lets exactly one waiter through per SetEvent.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

// Recursive: the owning thread may lock again and unlocks as often.
class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() {
        mutex_.lock();
        return TRUE;
    }
    // FALSE when the timeout passed without getting the lock.
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override {
        mutex_.unlock();
        return TRUE;
    }

private:
    std::recursive_timed_mutex mutex_;
};

// Locks a sync object for a scope; unlocks in its destructor if still locked.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initial_lock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return locked_; }

private:
    CSyncObject* object_;
    BOOL locked_ = FALSE;
};
