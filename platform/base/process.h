// Child processes: CreateProcessW with the Windows command-line rules,
// exit codes, termination. Every child is reaped when it ends, whether or
// not a handle to it is still open, so a long-running program never
// collects zombies.
#pragma once

#include "base/file.h"
#include "base/handle.h"
#include "base/thread.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define EXTENDED_STARTUPINFO_PRESENT 0x00080000
#define CREATE_NO_WINDOW 0x08000000
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Without `application` the program is the command line's first token,
// looked up in the program folder, then on PATH; "7za.exe" runs "7za" when
// only that exists. The line is split by the Windows rules and arguments
// that are Windows-spelled absolute paths (also after a switch such as
// -o"\x\y") become Unix paths. A hidden window (STARTF_USESHOWWINDOW with
// SW_HIDE), CREATE_NO_WINDOW or DETACHED_PROCESS puts the child in a session
// of its own, without a terminal, its input and output on /dev/null. The child gets no descriptors
// beyond 0-2 and, as far as our handles go, nothing is inherited. Fails with ERROR_FILE_NOT_FOUND
// for a missing program, ERROR_DIRECTORY for a missing folder, and ERROR_INVALID_PARAMETER for what
// is not supported (standard handles, suspended or debugged starts). dwThreadId is the child's
// process id.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                    LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                    LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                    LPPROCESS_INFORMATION info);
// STILL_ACTIVE while running; the exit status after a normal end; the code
// given to TerminateProcess; 128 + the signal number after another signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
// Kills the process (SIGKILL); FALSE with ERROR_ACCESS_DENIED once it ended.
BOOL TerminateProcess(HANDLE process, UINT exit_code);
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();

namespace tv {

struct ProcessRequest {
    std::string program;                                   // native path, already resolved
    std::vector<std::string> argv;                         // argv[0] included
    const std::vector<std::string>* environment = nullptr; // null: ours
    std::string directory;                                 // empty: ours
    bool quiet = false;    // own session; stdin, stdout and stderr on /dev/null
    bool detached = false; // own session, stdin on /dev/null
};

// Starts a process; 0 or a Windows error code. The handles are optional; the
// child is reaped by a waiter of its own either way.
DWORD start_process(const ProcessRequest& request, HANDLE* process, HANDLE* thread, pid_t* pid);
// A name with a separator is a path (relative to the current folder); a bare
// name is searched in the program folder, then on PATH. The .exe/.dll
// fallback applies. Empty when nothing is found (a path needs to name a
// file; a searched name needs to be executable).
std::string find_program(const std::string& native_name);
// An argument that is an absolute Windows-spelled path whose parent folder
// exists, possibly after a switch prefix such as "-o", as a Unix path;
// anything else unchanged.
std::string native_argument(std::wstring_view argument);

} // namespace tv
