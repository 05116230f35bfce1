// Threads with Windows handles and ids, and the thread-related timing calls.
#pragma once

#include "base/file.h"
#include "base/handle.h"

#include <cstdint>

#define CREATE_SUSPENDED 0x00000004

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);

// Starts a thread; the handle is signalled when the routine returns and its
// result becomes the exit code. Closing the handle of a running thread
// leaves the thread running. With CREATE_SUSPENDED the routine waits for
// ResumeThread. The stack size is a hint and is not used.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD thread_id);
// The C run-time's variant: same thread, handle returned as an integer
// (0 on failure), routine returning unsigned.
std::uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(WINAPI* start)(void*),
                              void* argument, unsigned flags, unsigned* thread_id);
// Previous suspend count (1 for a thread created suspended, then 0).
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
// The kernel's id of the calling thread: unique among live threads, 32 bits.
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
