/*
 * Tests the process layer that implements CreateProcessW, exit codes, waiting, TerminateProcess
 * and translation of Windows command lines into native arguments. The same binary also hosts the
 * child roles used here and in mutex_test.cpp. A static initializer checks TV_TEST_CHILD before
 * gtest starts; when the variable is set, the binary plays that role and exits without running
 * tests. start wraps CreateProcessW into a Started record of the result, the error code and the
 * handles. finish waits for the child, reads its exit code and closes both handles, so every
 * successful start is paired with a finish. Native paths are given Windows spelling with win
 * before going into command lines, and the tests check how they arrive back in native form.
 */
#include "base/cmdline.h"
#include "base/folders.h"
#include "base/mutex.h"
#include "base/path.h"
#include "base/process.h"
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

using tv::test::TempDir;

namespace {

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// when the call returns.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The test program doubles as the child of the process and mutex tests.
// Started with TV_TEST_CHILD set, it plays that role before any test runs.
[[noreturn]] void play_child_role(const std::string& role) {
    // The argv and mutex-hold roles need this path; mutex-probe answers through its exit code
    // instead.
    const char* out = std::getenv("TV_TEST_OUT");
    if (role == "argv" && out) {
        // One argument per line, then what GetCommandLineW shows.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        // Reads the whole buffer, in which arguments are separated by NUL bytes.
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        // Starting after the first NUL skips argv[0]. The check pos + 1 < size stops at the
        // trailing NUL. For example, prog\0a\0\0b\0 yields [a], [] and [b].
        std::size_t pos = raw.find('\0');
        while (pos != std::string::npos && pos + 1 < raw.size()) {
            const std::size_t end = raw.find('\0', pos + 1);
            text += "[" + raw.substr(pos + 1, end - pos - 1) + "]\n";
            pos = end;
        }
        // The rebuilt Windows command line follows the arguments, so the test compares both views
        // in one file.
        text += tv::wide_to_utf8(GetCommandLineW()) + "\n";
        write_file(out, text);
        // std::_Exit skips static destructors and atexit handlers, including those of gtest, so
        // the child leaves no test output.
        std::_Exit(0);
    }
    const char* name = std::getenv("TV_TEST_NAME");
    if (role == "mutex-hold" && out && name) {
        // Reports the result of CreateMutexW, then holds the name until killed.
        CreateMutexW(nullptr, FALSE, tv::utf8_to_wide(name).c_str());
        // Writing to the FIFO releases the parent, which is blocked in read_fifo.
        write_file(out, std::to_string(GetLastError()));
        // The loop keeps the handle open until a signal ends the process.
        for (;;)
            ::pause();
    }
    if (role == "mutex-probe" && name) {
        HANDLE h = CreateMutexW(nullptr, FALSE, tv::utf8_to_wide(name).c_str());
        // The exit code is 2 for a null handle, 1 when the name already existed and 0 when it was
        // new.
        std::_Exit(!h ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
    }
    // Exit code 99 signals an unknown role or missing variables.
    std::_Exit(99);
}

// Runs during static initialization, before main and gtest. Only the side effect matters; the
// stored value is never read.
[[maybe_unused]] const bool child_role_played = [] {
    if (const char* role = std::getenv("TV_TEST_CHILD"))
        play_child_role(role);
    return false;
}();

// Holds what CreateProcessW returned, its last error and the process information. info stays
// zeroed on failure.
struct Started {
    BOOL ok = FALSE;
    DWORD error = 0;
    PROCESS_INFORMATION info{};
};

// line is taken by value so that line.data() is writable. Handle inheritance is always on. show
// and si_flags fill STARTUPINFOW so that tests can request a hidden window or standard handles.
Started start(std::wstring line, DWORD flags = 0, const std::wstring* env = nullptr,
              const wchar_t* directory = nullptr, WORD show = SW_SHOW, DWORD si_flags = 0) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = si_flags;
    si.wShowWindow = show;
    Started s;
    if (env)
        flags |= CREATE_UNICODE_ENVIRONMENT;
    s.ok =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                       env ? const_cast<wchar_t*>(env->data()) : nullptr, directory, &si, &s.info);
    // Read immediately after the call, before anything else can overwrite the last error.
    s.error = GetLastError();
    return s;
}

// Waits for the child, returns its exit code and closes both handles.
DWORD finish(const PROCESS_INFORMATION& info) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, INFINITE));
    // The thread handle must also be signaled once the process has ended.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hThread, 0));
    // 0xDEAD remains only if GetExitCodeProcess fails.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    return code;
}

// Turns a native path into the Windows spelling that the layer accepts, using tv::windows_path.
std::wstring win(const std::string& native) {
    return tv::windows_path(native);
}

} // namespace

// The cases cover an absolute program, a PATH lookup, an .exe name that falls back to the bare
// name, backslash and quoted spellings, and death by signal. A signal death reports 128 plus the
// signal number; SIGKILL gives 137.
TEST(Process, ExitCodesOfChildren) {
    struct Case {
        const wchar_t* line;
        DWORD code;
        const char* why;
    };
    const Case cases[] = {
        {L"/bin/sh -c \"exit 3\"", 3, "absolute program"},
        {L"sh -c \"exit 0\"", 0, "found on PATH"},
        {L"sh.exe -c \"exit 7\"", 7, ".exe falls back to the bare name"},
        {L"\\bin\\sh -c \"exit 5\"", 5, "Windows spelling of the program path"},
        {L"\"\\bin\\\\sh.exe\" -c \"exit 6\"", 6, "quoted, doubled separator and .exe"},
        {L"sh -c \"kill -9 $$\"", 128 + 9, "killed by a signal"},
    };
    for (const auto& c : cases) {
        Started s = start(c.line);
        ASSERT_TRUE(s.ok) << c.why << " error " << s.error;
        EXPECT_NE(0u, s.info.dwProcessId);
        // The process id is used directly as the POSIX pid for the check below.
        const pid_t pid = static_cast<pid_t>(s.info.dwProcessId);
        EXPECT_EQ(c.code, finish(s.info)) << c.why;
        // Reaped before the wait returned: no zombie is left behind.
        EXPECT_EQ(-1, ::kill(pid, 0)) << c.why;
        // kill with signal 0 only probes for the process; ESRCH means it no longer exists.
        EXPECT_EQ(ESRCH, errno) << c.why;
    }
}

// plain.txt has no execute bit and maps to ERROR_ACCESS_DENIED. garbage is executable but has no
// known format and maps to ERROR_BAD_EXE_FORMAT.
TEST(Process, FailuresAreReportedByCreateProcess) {
    TempDir dir;
    write_file(dir.file("plain.txt"), "not a program");
    tv::test::write_executable(dir.file("garbage"), "\x01\x02\x03 no format");
    struct Case {
        std::wstring line;
        const wchar_t* directory;
        DWORD error;
        const char* why;
    };
    const std::wstring missing_dir = win(dir.file("missing"));
    const Case cases[] = {
        {L"tv-no-such-program x", nullptr, ERROR_FILE_NOT_FOUND, "not on any search path"},
        {L"\\no\\such\\folder\\prog.exe", nullptr, ERROR_FILE_NOT_FOUND, "missing path"},
        {L"\"" + win(dir.file("plain.txt")) + L"\"", nullptr, ERROR_ACCESS_DENIED,
         "no execute permission"},
        {win(dir.file("garbage")), nullptr, ERROR_BAD_EXE_FORMAT, "not a program format"},
        {L"sh -c \"exit 0\"", missing_dir.c_str(), ERROR_DIRECTORY, "missing start folder"},
        {L"", nullptr, ERROR_INVALID_PARAMETER, "empty command line"},
    };
    for (const auto& c : cases) {
        Started s = start(c.line, 0, nullptr, c.directory);
        EXPECT_FALSE(s.ok) << c.why;
        EXPECT_EQ(c.error, s.error) << c.why;
        // On failure the process handle stays null.
        EXPECT_EQ(nullptr, s.info.hProcess) << c.why;
    }
    // Things this layer does not do are refused, not half done.
    EXPECT_FALSE(start(L"sh -c \"exit 0\"", CREATE_SUSPENDED).ok);
    EXPECT_FALSE(start(L"sh -c \"exit 0\"", 0, nullptr, nullptr, SW_SHOW, STARTF_USESTDHANDLES).ok);
}

// The child runs in the argv role and writes each native argument in brackets, followed by its
// rebuilt command line.
TEST(Process, ArgumentsArriveSplitByWindowsRules) {
    TempDir dir;
    ASSERT_TRUE(tv::make_folders(dir.file("Data/Favorites")));
    const std::string out = dir.file("argv.txt");
    const std::wstring env =
        tv::test::environment_with({"TV_TEST_CHILD=argv", "TV_TEST_OUT=" + out});
    // The test program is found in the program folder by its .exe name.
    const std::wstring data = win(dir.file("Data")) + L"\\";
    // The quoted @1| argument uses backslash-quote pairs, which become literal quotes by Windows
    // rules, giving @1|"a b,"c"". "" is an empty argument. The trailing -p argument contains a
    // backslash but is not a path and must stay unchanged.
    std::wstring line =
        L"base_tests.exe plain \"two  words\" \"@1|\\\"a b,\\\"c\\\"\\\"\" 中文 \"\" "
        L"x \"" +
        data + L"\\12.bin\" -o\"" + data + L"Favorites\\12\" -p~#q@@**\\z(ok";
    Started s = start(line, 0, &env);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(0u, finish(s.info));

    const std::string native_data = dir.file("Data");
    const std::string expected_args =
        "[plain]\n[two  words]\n[@1|\"a b,\"c\"\"]\n[中文]\n[]\n[x]\n[" + native_data +
        "/12.bin]\n[-o" + native_data + "/Favorites/12]\n[-p~#q@@**\\z(ok]\n";
    // The rebuilt line quotes the full Windows path of the program without .exe. It then joins the
    // native arguments with single spaces and no quoting, so the empty argument shows up as two
    // spaces between 中文 and x.
    const std::string self = tv::wide_to_utf8(win(tv::program_folder() + "/base_tests"));
    const std::string expected_line =
        "\"" + self + "\" plain two  words @1|\"a b,\"c\"\" 中文  x " + native_data + "/12.bin -o" +
        native_data + "/Favorites/12 -p~#q@@**\\z(ok\n";
    EXPECT_EQ(expected_args + expected_line, tv::test::read_text(out));
}

TEST(Process, HiddenConsoleOutputGoesToNull) {
    // The child checks where its standard input and output point. With input
    // on /dev/null a prompt (7-Zip asking for a password) ends instead of
    // blocking a caller that waits without limit.
    const std::wstring check = L"sh -c \"test \\\"$(readlink /proc/$$/fd/0)\\\" = /dev/null && "
                               L"test \\\"$(readlink /proc/$$/fd/1)\\\" = /dev/null\"";
    // A hidden window given by SW_HIDE with STARTF_USESHOWWINDOW, and CREATE_NO_WINDOW on its own,
    // each give the child /dev/null on descriptors 0 and 1. The script exits 0 only when both
    // point there.
    Started hidden = start(check, 0, nullptr, nullptr, SW_HIDE, STARTF_USESHOWWINDOW);
    ASSERT_TRUE(hidden.ok);
    EXPECT_EQ(0u, finish(hidden.info));
    Started no_window = start(check, CREATE_NO_WINDOW);
    ASSERT_TRUE(no_window.ok);
    EXPECT_EQ(0u, finish(no_window.info));
}

TEST(Process, StartsInTheGivenFolder) {
    TempDir dir;
    // The trailing doubled backslash checks that the start folder is still accepted.
    const std::wstring folder = win(dir.path()) + L"\\\\";
    // here.txt is a relative path, so it lands in the start folder only if the child really starts
    // there.
    Started s = start(L"sh -c \"pwd -P > here.txt\"", 0, nullptr, folder.c_str());
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(0u, finish(s.info));
    char real[4096];
    // pwd -P prints the physical path, so the expected text comes from realpath in case the
    // temporary folder sits behind a symbolic link.
    ASSERT_NE(nullptr, ::realpath(dir.path().c_str(), real));
    EXPECT_EQ(std::string(real) + "\n", tv::test::read_text(dir.file("here.txt")));
}

TEST(Process, TerminateEndsARunningChild) {
    Started s = start(L"sleep 600");
    ASSERT_TRUE(s.ok) << s.error;
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(s.info.hProcess, &code));
    // A running child reports STILL_ACTIVE, and zero-timeout waits on both handles time out.
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s.info.hProcess, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s.info.hThread, 0));
    EXPECT_TRUE(TerminateProcess(s.info.hProcess, 9));
    // The code passed to TerminateProcess is the exit code that is read back, not a value derived
    // from a signal.
    EXPECT_EQ(9u, finish(s.info));
}

TEST(Process, TerminateAfterTheEndFails) {
    Started s = start(L"sh -c \"exit 4\"");
    ASSERT_TRUE(s.ok);
    // The child has ended, but its handles are still open.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.info.hProcess, INFINITE));
    // Terminating it now fails with ERROR_ACCESS_DENIED, and exit code 4 is kept.
    EXPECT_FALSE(TerminateProcess(s.info.hProcess, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(4u, finish(s.info));
    // Other kinds of handles are no process handles.
    DWORD code = 0;
    // An unnamed mutex serves as an ordinary handle that is not a process handle.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_FALSE(GetExitCodeProcess(mutex, &code));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    CloseHandle(mutex);
}

// The client unpacks packages this way: 7za found by name, a hidden window,
// Windows-spelled paths with a doubled separator, and a wait without limit.
TEST(Process, UnpacksWithSevenZipLikeTheClient) {
    // The test depends on an installed 7za, so it is skipped without one.
    if (tv::find_program("7za").empty())
        GTEST_SKIP() << "7za is not installed";
    TempDir dir;
    ASSERT_TRUE(tv::make_folders(dir.file("src")));
    ASSERT_TRUE(tv::make_folders(dir.file("Data/Favorites")));
    write_file(dir.file("src/config.ini"), "[Setting]\nwidth=640\n");
    const std::wstring root = win(dir.path()) + L"\\";
    auto run_hidden = [](std::wstring line) {
        Started s = start(std::move(line), 0, nullptr, nullptr, SW_HIDE, STARTF_USESHOWWINDOW);
        EXPECT_TRUE(s.ok) << s.error;
        return s.ok ? finish(s.info) : 0xDEADu;
    };
    // root already ends with a backslash, so root + "\Data" contains a doubled separator. -y
    // answers every prompt with yes.
    EXPECT_EQ(0u, run_hidden(L"7za.exe a \"" + root + L"\\Data\\12.bin\" \"" + root +
                             L"src\\config.ini\" -pPW~#x -y"));
    EXPECT_EQ(0u, run_hidden(L"7za.exe x \"" + root + L"\\Data\\12.bin\" -o\"" + root +
                             L"\\Data\\Favorites\\12\" -pPW~#x -y"));
    EXPECT_EQ("[Setting]\nwidth=640\n",
              tv::test::read_text(dir.file("Data/Favorites/12/config.ini")));
    // Without the password 7-Zip would ask for it; hidden, it cannot and fails.
    EXPECT_NE(0u, run_hidden(L"7za.exe x \"" + root + L"Data\\12.bin\" -o\"" + root +
                             L"Data\\other\" -y"));
}

// tv::native_argument converts a Windows path, also after a switch prefix such as -o, only when
// the folder it names exists. The file itself need not exist. Text under a missing folder, entries
// directly below the root, relative text and other strings stay as they are.
TEST(Process, NativeArguments) {
    TempDir dir;
    const std::string d = dir.path();
    const std::wstring w = win(d);
    struct Case {
        std::wstring in;
        std::string out;
        const char* why;
    };
    const Case cases[] = {
        {w + L"\\a.bin", d + "/a.bin", "absolute path in an existing folder"},
        {w + L"\\\\sub\\", d + "/sub/", "doubled separators fold"},
        {L"-o" + w + L"\\out", "-o" + d + "/out", "after a switch"},
        {w + L"\\missing\\a.bin", tv::wide_to_utf8(w) + "\\missing\\a.bin", "folder missing"},
        {L"\\x", "\\x", "directly below the root: could be data"},
        {L"-p\\secret", "-p\\secret", "switch with data"},
        {L"a\\b", "a\\b", "relative text stays"},
        {L"@1|\"x\"", "@1|\"x\"", "not a path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, tv::native_argument(c.in)) << c.why;
}
