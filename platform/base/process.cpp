/*
 * Starts child processes with posix_spawn and exposes them as kernel objects. start_process spawns
 * the program and gives each child a detached watcher thread that blocks in waitid, then records
 * the exit code, reaps the child and sets ended under the signal lock before waking waiters. The
 * process handle and the primary-thread handle both signal from that one ended flag.
 * CreateProcessW splits the command line, finds the program, converts arguments, environment and
 * directory into a ProcessRequest and calls start_process. GetExitCodeProcess and TerminateProcess
 * read and change the same state under the signal lock.
 */
#include "base/process.h"

#include "base/cmdline.h"
#include "base/codepage.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/thread.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

class ProcessObject : public tv::KernelObject {
public:
    explicit ProcessObject(pid_t id) : pid(id) {}
    bool is_signaled(DWORD) const override { return ended; }

    const pid_t pid;
    // Guarded by the signal lock.
    bool ended = false;
    bool terminated = false;
    // STILL_ACTIVE (259) until the watcher records the real code.
    DWORD exit_code = STILL_ACTIVE;
    DWORD terminate_code = 0;
};

// The handle CreateProcessW returns for the child's first thread: it ends
// with the process.
class PrimaryThreadObject : public tv::KernelObject {
public:
    explicit PrimaryThreadObject(std::shared_ptr<ProcessObject> p) : process(std::move(p)) {}
    bool is_signaled(DWORD thread) const override { return process->is_signaled(thread); }

    const std::shared_ptr<ProcessObject> process;
};

// A normal exit gives its status; a kill from TerminateProcess gives the requested code; any other
// signal gives 128 plus its number, so SIGKILL (9) from elsewhere reports 137.
DWORD exit_code_of(const siginfo_t& info, const ProcessObject& process) {
    if (info.si_code == CLD_EXITED)
        return static_cast<DWORD>(info.si_status);
    if (process.terminated)
        return process.terminate_code;
    return 128u + static_cast<DWORD>(info.si_status);
}

// Waits for the child's end without reaping it, records the result and
// reaps it under the signal lock. TerminateProcess checks `ended` under the
// same lock, so it never signals a process id that was reaped and reused.
void watch(std::shared_ptr<ProcessObject> process) {
    siginfo_t info{};
    int rc;
    // WNOWAIT leaves the child unreaped, so its process id cannot be reused before the signal lock
    // is taken; EINTR is retried.
    do
        rc = ::waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT);
    while (rc != 0 && errno == EINTR);
    auto lock = tv::signal_lock();
    if (rc == 0) {
        // The child is reaped only after its code is recorded, under the same lock.
        process->exit_code = exit_code_of(info, *process);
        ::waitpid(process->pid, nullptr, WNOHANG);
    } else {
        // Someone else reaped it (SIGCHLD ignored): the status is lost.
        process->exit_code = process->terminated ? process->terminate_code : 0;
    }
    process->ended = true;
    tv::signal_changed();
}

// RAII for the two posix_spawn structures.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Maps posix_spawn errors to system error codes; any other error becomes ERROR_ACCESS_DENIED.
DWORD error_from_spawn(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The block is a run of zero-terminated strings ending with an empty one; wide entries are
// converted to UTF-8.
std::vector<std::string> environment_block(const void* block, bool wide) {
    std::vector<std::string> out;
    if (wide) {
        for (auto* p = static_cast<const wchar_t*>(block); *p; p += std::wcslen(p) + 1)
            out.push_back(tv::wide_to_utf8(p));
    } else {
        for (auto* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1)
            out.emplace_back(p);
    }
    return out;
}

} // namespace

namespace tv {

DWORD start_process(const ProcessRequest& request, HANDLE* process_handle, HANDLE* thread_handle,
                    pid_t* pid_out) {
    SpawnSetup setup;
    auto* actions = &setup.actions;
    // Standard input is /dev/null when quiet or detached; standard output and error only when
    // quiet.
    if (request.quiet || request.detached)
        posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.quiet) {
        posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(actions, request.directory.c_str());
    // Our descriptors (display connection, sockets, lock files) are ours.
    posix_spawn_file_actions_addclosefrom_np(actions, 3);

    // An empty mask and default handlers for every signal mean the child does not inherit the
    // parent's blocked or ignored signals.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A hidden console program gets no terminal, as on Windows where nobody
    // can type into its console: a prompt fails instead of waiting forever.
    if (request.detached || request.quiet)
        flags |= POSIX_SPAWN_SETSID;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<char*> argv;
    for (const auto& a : request.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Without a given environment the child gets this process's environ.
    if (request.environment) {
        for (const auto& e : *request.environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }

    pid_t pid = 0;
    // posix_spawn does not search PATH; program is already a resolved path.
    const int rc = ::posix_spawn(&pid, request.program.c_str(), actions, &setup.attributes,
                                 argv.data(), request.environment ? envp.data() : environ);
    if (rc != 0)
        return error_from_spawn(rc);

    auto process = std::make_shared<ProcessObject>(pid);
    try {
        // The watcher thread holds its own reference, so the object outlives closed handles until
        // the child ends.
        std::thread(watch, process).detach();
    } catch (const std::system_error&) {
        // Without a waiter the child could not be reaped; do not leave it.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (pid_out)
        *pid_out = pid;
    // The thread handle is made first because the process pointer is moved into the process
    // handle.
    if (thread_handle)
        *thread_handle = make_handle(std::make_shared<PrimaryThreadObject>(process));
    if (process_handle)
        *process_handle = make_handle(std::move(process));
    return 0;
}

std::string find_program(const std::string& name) {
    if (name.empty())
        return {};
    // A name containing a slash is never searched; it only has to be an existing regular file.
    if (name.find('/') != std::string::npos) {
        // An explicit path that exists is tried, so that a file without
        // execute permission is reported as such rather than as missing.
        std::string path = resolve_program_file(name);
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
    }
    // The program's own folder comes first, then each non-empty PATH entry in order:
    // "/usr/bin::/bin" adds /usr/bin and /bin.
    std::vector<std::string> folders{program_folder()};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto folder = rest.substr(0, colon);
            if (!folder.empty())
                folders.emplace_back(folder);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const auto& folder : folders) {
        std::string candidate = resolve_program_file(folder + "/" + name);
        if (is_executable_file(candidate))
            return candidate;
    }
    return {};
}

// Example: "-o\home\ann\out.txt" skips "-o" (start 2) and becomes "-o/home/ann/out.txt" when
// /home/ann is a folder; anything else is returned unchanged.
std::string native_argument(std::wstring_view argument) {
    std::string text = wide_to_utf8(argument);
    std::size_t start = 0;
    if (text.size() > 1 && text[0] == '-') {
        start = 1;
        while (start < text.size() && std::isalpha(static_cast<unsigned char>(text[start])))
            ++start;
    }
    if (start >= text.size() || text[start] != '\\')
        return text;
    const std::string path = native_path(std::string_view(text).substr(start));
    // Trailing slashes are skipped when finding the parent: "/home/ann/" gives the parent "/home".
    const auto last = path.find_last_not_of('/');
    const auto slash = last == std::string::npos ? last : path.find_last_of('/', last);
    // A path directly below the root is too weak a sign: "\x" may be data.
    if (slash == std::string::npos || slash == 0 || !is_folder(path.substr(0, slash)))
        return text;
    return text.substr(0, start) + path;
}

} // namespace tv

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment, LPCWSTR directory,
                    LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
    const DWORD unsupported =
        CREATE_SUSPENDED | DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS | EXTENDED_STARTUPINFO_PRESENT;
    // info is required; suspended, debugged and extended starts and explicit standard handles are
    // refused.
    if (!info || (flags & unsupported) || (startup && (startup->dwFlags & STARTF_USESTDHANDLES))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::wstring> args;
    if (command_line && *command_line)
        args = tv::split_command_line(command_line);
    // An application with no command line becomes the only argument.
    if (application && *application) {
        if (args.empty())
            args.push_back(application);
    } else if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // An explicit application without a slash gets "./", so it is found relative to the current
    // folder and never through PATH.
    const std::string wanted =
        tv::native_path(application && *application ? application : args[0].c_str());
    // An explicit application is taken as a path, never searched.
    const std::string program =
        application && *application
            ? tv::find_program(wanted.find('/') == std::string::npos ? "./" + wanted : wanted)
            : tv::find_program(wanted);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    tv::ProcessRequest request;
    request.program = program;
    // argv[0] is the resolved program path, not the first word as written.
    request.argv.push_back(program);
    for (std::size_t i = 1; i < args.size(); ++i)
        request.argv.push_back(tv::native_argument(args[i]));
    std::vector<std::string> env;
    if (environment) {
        env = environment_block(environment, (flags & CREATE_UNICODE_ENVIRONMENT) != 0);
        request.environment = &env;
    }
    if (directory && *directory) {
        request.directory = tv::native_path(directory);
        if (!is_folder(request.directory)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    const bool hidden =
        startup && (startup->dwFlags & STARTF_USESHOWWINDOW) && startup->wShowWindow == SW_HIDE;
    // Quiet when the window is hidden or when CREATE_NO_WINDOW or DETACHED_PROCESS is set.
    request.quiet = hidden || (flags & (CREATE_NO_WINDOW | DETACHED_PROCESS)) != 0;

    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    pid_t pid = 0;
    if (const DWORD error = tv::start_process(request, &process, &thread, &pid)) {
        SetLastError(error);
        return FALSE;
    }
    info->hProcess = process;
    info->hThread = thread;
    info->dwProcessId = static_cast<DWORD>(pid);
    // The process id also serves as the thread id.
    info->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
    auto object = tv::handle_object_as<ProcessObject>(process);
    if (!object)
        return FALSE;
    if (!exit_code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read under the signal lock, so the value is either STILL_ACTIVE or the recorded exit code.
    auto lock = tv::signal_lock();
    *exit_code = object->exit_code;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exit_code) {
    auto object = tv::handle_object_as<ProcessObject>(process);
    if (!object)
        return FALSE;
    auto lock = tv::signal_lock();
    // Once ended, the child may be reaped and its id reused, so it is not signalled.
    if (object->ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Set before the kill so that exit_code_of reports terminate_code instead of 128 plus the
    // signal number.
    object->terminated = true;
    object->terminate_code = exit_code;
    ::kill(object->pid, SIGKILL);
    return TRUE;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

// The pseudo handle is not in the table, so handle_object_as finds no ProcessObject for it.
HANDLE GetCurrentProcess() {
    return TV_PSEUDO_PROCESS_HANDLE;
}
