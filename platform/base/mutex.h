// Mutexes. An unnamed mutex belongs to this process. A named one is also
// visible to the user's other processes: while any process holds a handle
// to the name, CreateMutexW of that name reports ERROR_ALREADY_EXISTS. The
// name goes away with its last holder, even one that crashed.
#pragma once

#include "base/file.h"
#include "base/handle.h"

#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

// Returns a handle, also when the name already exists (then the error is
// ERROR_ALREADY_EXISTS and `initial_owner` is ignored, as on Windows);
// otherwise the error is cleared. Ownership (waits, ReleaseMutex) is
// arbitrated between the threads of this process; across processes only the
// name's existence is shared, which is what a single-instance check needs.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
