/*
 * Provides Windows-style synchronisation in one process. Critical sections place a recursive_mutex
 * inside the caller's struct; Initialize must come before Enter or Leave, and Delete comes last.
 * Events are KernelObjects whose state changes under the shared signal lock, and waiters are woken
 * through signal_changed. CSingleLock tracks whether it holds its CSyncObject, so its destructor
 * unlocks only what it locked.
 */
#include "base/sync.h"

#include "base/thread.h"

#include <chrono>
#include <new>

namespace {

std::recursive_mutex& section_mutex(LPCRITICAL_SECTION section) {
    // The mutex was made by placement new in raw byte storage, so launder is needed to get a
    // pointer to that object.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

class EventObject : public tv::KernelObject {
public:
    EventObject(bool manual_reset, bool initial) : manual_reset(manual_reset), state(initial) {}
    bool is_signaled(DWORD) const override { return state; }
    // Runs when a waiter takes the event: an auto-reset event clears itself here, which lets only
    // one waiter through for each set.
    void on_acquired(DWORD) override {
        if (!manual_reset)
            state = false;
    }

    const bool manual_reset;
    bool state; // guarded by the signal lock
};

BOOL set_state(HANDLE event, bool state) {
    auto object = tv::handle_object_as<EventObject>(event);
    if (!object)
        return FALSE;
    auto lock = tv::signal_lock();
    object->state = state;
    // Only setting wakes waiters; a reset changes the state under the lock without notifying
    // anyone.
    if (state)
        tv::signal_changed();
    return TRUE;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    new (section->storage) std::recursive_mutex();
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitializeCriticalSection(section);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    section_mutex(section).lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return section_mutex(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    section_mutex(section).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    // Destroys the mutex in place; the storage belongs to the caller and is not freed.
    section_mutex(section).~recursive_mutex();
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
    if (name && *name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // The last error is cleared on success so callers can check it after a null-or-not test.
    SetLastError(ERROR_SUCCESS);
    return tv::make_handle(std::make_shared<EventObject>(manual_reset, initial_state));
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
    if (name && *name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return CreateEventW(sa, manual_reset, initial_state, nullptr);
}

BOOL SetEvent(HANDLE event) {
    return set_state(event, true);
}
BOOL ResetEvent(HANDLE event) {
    return set_state(event, false);
}

BOOL CCriticalSection::Lock(DWORD timeout) {
    if (timeout == INFINITE)
        return Lock();
    // INFINITE takes the blocking path; any other value waits at most that many milliseconds, and
    // 0 makes a single attempt.
    return mutex_.try_lock_for(std::chrono::milliseconds(timeout)) ? TRUE : FALSE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initial_lock) : object_(object) {
    if (initial_lock)
        Lock();
}

CSingleLock::~CSingleLock() {
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout) {
    // Returns the current state without locking again, so one Unlock always balances this object's
    // hold.
    if (!object_ || locked_)
        return locked_;
    locked_ = object_->Lock(timeout);
    return locked_;
}

BOOL CSingleLock::Unlock() {
    if (object_ && locked_)
        locked_ = !object_->Unlock();
    return !locked_;
}
