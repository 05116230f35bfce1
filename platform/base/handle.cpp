/*
 * Keeps the process-wide table that maps handle numbers to shared KernelObject instances, and one
 * mutex and condition variable for the signal state of every object. Objects change state under
 * signal_lock and then call signal_changed; WaitForMultipleObjects re-checks is_signaled under the
 * same lock and calls on_acquired before releasing it, so testing and taking an object are one
 * step. CloseHandle only drops the table's reference, and an object stays alive while a waiter
 * holds its shared_ptr.
 */
#include "base/handle.h"

#include "base/thread.h"

#include <chrono>
#include <condition_variable>
#include <unordered_map>
#include <vector>

namespace tv {
namespace {

struct SignalState {
    std::mutex mutex;
    std::condition_variable changed;
};

SignalState& signals() {
    static SignalState* state = new SignalState; // outlives detached threads at exit
    return *state;
}

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values start at 4 and grow by 4, so 0 is never issued, none is reused and none equals the
    // pseudo handles -1 and -2.
    std::uintptr_t next = 4;
};

HandleTable& table() {
    // Leaked like the signal state, so no destructor runs at exit.
    static HandleTable* t = new HandleTable;
    return *t;
}

bool is_pseudo(HANDLE h) {
    return h == TV_PSEUDO_PROCESS_HANDLE || h == TV_PSEUDO_THREAD_HANDLE;
}

} // namespace

std::unique_lock<std::mutex> signal_lock() {
    return std::unique_lock<std::mutex>(signals().mutex);
}

void signal_changed() {
    signals().changed.notify_all();
}

bool signal_wait(std::unique_lock<std::mutex>& lock, DWORD milliseconds,
                 const std::function<bool()>& ready) {
    // Finite waits use the steady clock, so wall-clock changes do not shorten or stretch them;
    // wait_until returns the result of ready at the deadline.
    if (milliseconds == INFINITE) {
        signals().changed.wait(lock, ready);
        return true;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return signals().changed.wait_until(lock, deadline, ready);
}

HANDLE make_handle(std::shared_ptr<KernelObject> object) {
    auto& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> handle_object(HANDLE handle) {
    auto& t = table();
    std::lock_guard<std::mutex> guard(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

} // namespace tv

BOOL CloseHandle(HANDLE handle) {
    if (tv::is_pseudo(handle))
        return TRUE;
    // Destroying the object can run destructors that take other locks, such as a named mutex's
    // registry lock, so it happens after the table mutex is released.
    std::shared_ptr<tv::KernelObject> doomed; // released outside the table lock
    {
        auto& t = tv::table();
        std::lock_guard<std::mutex> guard(t.mutex);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds) {
    // Zero handles, more than 64, or a null array fail.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<tv::KernelObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // handle_object has already set ERROR_INVALID_HANDLE.
        auto object = tv::handle_object(handles[i]);
        if (!object)
            return WAIT_FAILED;
        // Windows refuses the same object twice in a wait-all.
        if (wait_all)
            for (const auto& seen : objects)
                if (seen == object) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
        objects.push_back(std::move(object));
    }

    // The waiter's id lets a mutex already owned by this thread count as signalled.
    const DWORD me = GetCurrentThreadId();
    DWORD which = 0;
    auto ready = [&] {
        if (wait_all) {
            for (const auto& o : objects)
                if (!o->is_signaled(me))
                    return false;
            return true;
        }
        // Handles are scanned in index order, so the lowest signalled one wins; which is captured
        // by reference.
        for (DWORD i = 0; i < count; ++i)
            if (objects[i]->is_signaled(me)) {
                which = i;
                return true;
            }
        return false;
    };

    auto lock = tv::signal_lock();
    // The lock is held from the successful check through on_acquired, so no other waiter can take
    // the objects in between.
    if (!tv::signal_wait(lock, milliseconds, ready))
        return WAIT_TIMEOUT;
    if (wait_all) {
        for (const auto& o : objects)
            o->on_acquired(me);
        which = 0;
    } else {
        objects[which]->on_acquired(me);
    }
    return WAIT_OBJECT_0 + which;
}
