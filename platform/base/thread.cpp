/*
 * Windows-style threads on top of detached std::threads. Each thread has a ThreadObject shared by
 * the std::thread and the handle, with fields guarded by tv's signal lock. Every change is
 * followed by signal_changed so waiters recheck. A new thread first publishes its kernel id, then
 * waits until it is not suspended, runs the routine, and finally stores the exit code and marks
 * itself ended, which signals the handle; the creator blocks until the id is published.
 */
#include "base/thread.h"

#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

class ThreadObject : public tv::KernelObject {
public:
    // A wait on the handle therefore waits for the routine to return.
    bool is_signaled(DWORD) const override { return ended; }

    // Guarded by the signal lock.
    DWORD id = 0;
    bool started = false;
    bool suspended = false;
    bool ended = false;
    DWORD exit_code = STILL_ACTIVE;
};

HANDLE start_thread(std::function<DWORD()> body, DWORD flags, DWORD* thread_id) {
    // Both the thread's lambda and the handle hold the object, so closing the handle leaves the
    // running thread its copy.
    auto object = std::make_shared<ThreadObject>();
    object->suspended = (flags & CREATE_SUSPENDED) != 0;
    try {
        std::thread([object, body = std::move(body)] {
            {
                auto lock = tv::signal_lock();
                object->id = GetCurrentThreadId();
                object->started = true;
                tv::signal_changed();
                // ResumeThread clears suspended and signals, which ends this wait.
                tv::signal_wait(lock, INFINITE, [&] { return !object->suspended; });
            }
            // The routine runs without the lock, so other threads can wait on or resume handles
            // meanwhile.
            const DWORD code = body();
            auto lock = tv::signal_lock();
            object->exit_code = code;
            object->ended = true;
            tv::signal_changed();
        }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the kernel's, so wait until the thread has told us.
    DWORD id = 0;
    {
        auto lock = tv::signal_lock();
        tv::signal_wait(lock, INFINITE, [&] { return object->started; });
        id = object->id;
    }
    if (thread_id)
        *thread_id = id;
    return tv::make_handle(std::move(object));
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD thread_id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return start_thread([start, parameter] { return start(parameter); }, flags, thread_id);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned(WINAPI* start)(void*), void* argument,
                              unsigned flags, unsigned* thread_id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD id = 0;
    HANDLE h =
        start_thread([start, argument] { return static_cast<DWORD>(start(argument)); }, flags, &id);
    if (thread_id)
        *thread_id = id;
    return reinterpret_cast<std::uintptr_t>(h);
}

// There is no real suspend count: the result is 1 if the thread was held and 0 otherwise; an
// unknown handle gives 0xFFFFFFFF.
DWORD ResumeThread(HANDLE thread) {
    auto object = tv::handle_object_as<ThreadObject>(thread);
    if (!object)
        return static_cast<DWORD>(-1);
    auto lock = tv::signal_lock();
    const DWORD previous = object->suspended ? 1 : 0;
    object->suspended = false;
    tv::signal_changed();
    return previous;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
    auto object = tv::handle_object_as<ThreadObject>(thread);
    if (!object || !exit_code) {
        // ERROR_INVALID_PARAMETER is set only for a valid handle with a null out pointer.
        if (object)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = tv::signal_lock();
    *exit_code = object->exit_code;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // thread_local, so the gettid syscall runs once per thread.
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

HANDLE GetCurrentThread() {
    return TV_PSEUDO_THREAD_HANDLE;
}

void Sleep(DWORD milliseconds) {
    // 0 yields; INFINITE sleeps in day-long steps and never returns.
    if (milliseconds == 0)
        std::this_thread::yield();
    else if (milliseconds == INFINITE)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
