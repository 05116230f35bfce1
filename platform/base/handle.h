// Kernel object handles: one table for every waitable object of the process
// (processes, threads, events, mutexes), CloseHandle for all of them and the
// two wait functions.
#pragma once

#include "base/types.h"

#include <functional>
#include <memory>
#include <mutex>

#ifndef WINAPI
#define WINAPI
#endif

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259
#define ERROR_NOT_OWNER 288L

// Pseudo handles name the caller; they are never in the table and closing
// them is a no-op, as on Windows.
#define TV_PSEUDO_PROCESS_HANDLE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define TV_PSEUDO_THREAD_HANDLE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)))

BOOL CloseHandle(HANDLE handle);
// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, or WAIT_FAILED with the error set.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Wait-any returns WAIT_OBJECT_0 + the index of the lowest signalled handle;
// wait-all takes every object at once or none of them.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds);

namespace tv {

// A waitable object. All signal state of all objects is guarded by one lock
// (signal_lock), which makes wait-all across objects of different kinds
// simple and atomic; the system waits on a handful of objects at most.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Both are called with the signal lock held. `thread` is the waiter's id.
    virtual bool is_signaled(DWORD thread) const = 0;
    // The waiter got the object: auto-reset events reset, mutexes get an owner.
    virtual void on_acquired(DWORD /*thread*/) {}
};

std::unique_lock<std::mutex> signal_lock();
// Wakes every waiter to look again; call with the signal lock held after a change.
void signal_changed();
// Waits with the signal lock held until `ready` holds or `milliseconds`
// (INFINITE = no limit) have passed; false on timeout.
bool signal_wait(std::unique_lock<std::mutex>& lock, DWORD milliseconds,
                 const std::function<bool()>& ready);

// Adds an object to the table and returns its new handle. Handle values are
// small multiples of four and never reused while the process runs.
HANDLE make_handle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (error set to ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> handle_object(HANDLE handle);
template <typename T> std::shared_ptr<T> handle_object_as(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(handle_object(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace tv
