/*
 * Exercises a named-mutex layer that stands in for CreateMutexW on a POSIX system. It checks that
 * names are shared between handles and processes, and that a name disappears once its last handle
 * closes or its holder dies. It also checks that names of any spelling stay inside one private
 * subfolder of the runtime folder, and that the runtime folder falls back to /tmp. The fixture
 * swaps XDG_RUNTIME_DIR in SetUp and puts it back in TearDown, so no names leak between tests.
 * Cross-process checks start this same test binary in a child role selected by TV_TEST_CHILD. The
 * child answers through a FIFO or through its exit code.
 */
#include "base/codepage.h"
#include "base/mutex.h"
#include "base/process.h"
#include "base/runtime.h"
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

using tv::test::TempDir;

namespace {

// Each test gets its own runtime folder through XDG_RUNTIME_DIR; children
// inherit it with the environment.
class NamedMutex : public ::testing::Test {
protected:
    // Saves the previous value first, because setenv overwrites it and TearDown needs it to
    // restore the original state.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }
    // Unsets the variable when it was absent before, so a test never leaves behind a variable that
    // did not exist.
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Starts this test program in a helper role (see process_test.cpp).
    PROCESS_INFORMATION start_child(const std::string& role, const std::string& out = {}) {
        // The child learns its role, the mutex name and an optional output path from its
        // environment. The out value stays empty for roles that answer through their exit code.
        const std::wstring env = tv::test::environment_with(
            {"TV_TEST_CHILD=" + role, "TV_TEST_NAME=" + name, "TV_TEST_OUT=" + out});
        // CreateProcessW may write into the command-line buffer, so it is a mutable wstring rather
        // than a literal.
        std::wstring line = L"base_tests.exe";
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                   CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(env.data()),
                                   nullptr, nullptr, &info));
        // If creation fails, the expectation records it and info stays zeroed, so callers get null
        // handles.
        return info;
    }

    // What CreateMutexW of the name says in a fresh process: 1 exists, 0 new.
    DWORD probe_from_other_process() {
        // The probe role exits with 2 when CreateMutexW returned null, in addition to the two
        // codes listed above.
        PROCESS_INFORMATION info = start_child("mutex-probe");
        WaitForSingleObject(info.hProcess, INFINITE);
        // Keeps 0xDEAD if GetExitCodeProcess fails, so a broken probe cannot pass as 0 or 1.
        DWORD code = 0xDEAD;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return code;
    }

    // The name is ASCII, so it passes unchanged through the UTF-8 environment to children.
    const std::string name = "TARNVALE19841027ABC90x";
    // Built from name in the member initializer, so name must stay declared above it.
    const std::wstring wname = tv::utf8_to_wide(name);
    // Declared before saved_ and lives as long as the fixture, so the folder exists for the whole
    // test.
    TempDir runtime_;
    std::optional<std::string> saved_;
};

} // namespace

// The first create of a fresh name reports ERROR_SUCCESS. A second create in the same process gets
// a new handle and ERROR_ALREADY_EXISTS, even with bInitialOwner TRUE.
TEST_F(NamedMutex, SecondCreateInThisProcessFindsTheName) {
    HANDLE first = CreateMutexW(nullptr, FALSE, wname.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    HANDLE second = CreateMutexW(nullptr, TRUE, wname.c_str());
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_NE(first, second);
    // Both handles name one object; ownership was not granted to an existing name.
    EXPECT_FALSE(ReleaseMutex(second));
    // The zero-timeout wait takes ownership for this thread through first. Because both handles
    // name one object, release through second then succeeds.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
    EXPECT_TRUE(ReleaseMutex(second));

    // The name lives while any handle is open: closing first leaves it alive through second, and
    // closing every handle makes the next create fresh.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexW(nullptr, FALSE, wname.c_str());
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError()) << "second still open";
    CloseHandle(third);
    CloseHandle(second);
    HANDLE again = CreateMutexW(nullptr, FALSE, wname.c_str());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "all handles were closed";
    CloseHandle(again);

    // The subfolder that holds the names is created with owner-only mode 0700.
    struct stat st {};
    ASSERT_EQ(0, ::stat((runtime_.path() + "/tarnvale").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

// read_fifo blocks until the holder has written, so the holder has certainly created the name
// before this process looks. The text "0" is ERROR_SUCCESS.
TEST_F(NamedMutex, OtherProcessSeesTheNameUntilItIsKilled) {
    const std::string fifo = runtime_.file("report");
    ASSERT_TRUE(tv::test::make_fifo(fifo));
    PROCESS_INFORMATION holder = start_child("mutex-hold", fifo);
    ASSERT_NE(nullptr, holder.hProcess);
    ASSERT_EQ(std::optional<std::string>("0"), tv::test::read_fifo(fifo)) << "holder was first";

    HANDLE mine = CreateMutexW(nullptr, FALSE, wname.c_str());
    ASSERT_NE(nullptr, mine);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    CloseHandle(mine);

    // SIGKILL gives the holder no chance to clean up; the name goes anyway.
    ASSERT_TRUE(TerminateProcess(holder.hProcess, 1));
    // Waits until the holder is fully gone before creating again, so the fresh create cannot race
    // with a dying holder.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder.hProcess, INFINITE));
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    mine = CreateMutexW(nullptr, FALSE, wname.c_str());
    ASSERT_NE(nullptr, mine);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());

    // And now this process is the holder that others see.
    EXPECT_EQ(1u, probe_from_other_process());
    CloseHandle(mine);
    EXPECT_EQ(0u, probe_from_other_process());
}

// The child is started with bInheritHandles TRUE while the handle is open. The probe still reports
// a new name after this process closes its handle, even though sleep keeps running.
TEST_F(NamedMutex, AChildStartedMeanwhileDoesNotKeepTheName) {
    HANDLE mine = CreateMutexW(nullptr, FALSE, wname.c_str());
    ASSERT_NE(nullptr, mine);
    std::wstring line = L"sleep 600";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &si, &child));
    CloseHandle(mine);
    EXPECT_EQ(0u, probe_from_other_process());
    // Only cleanup; the sleeping child is killed and both handles closed.
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

TEST_F(NamedMutex, NamesStayInsideTheFolderAndDoNotCollide) {
    const std::wstring names[] = {L"a/b",      L"a%2Fb", L"../../escape",
                                  L"Local\\x", L"应用",  std::wstring(MAX_PATH, L'长')};
    std::vector<HANDLE> handles;
    for (const auto& n : names) {
        handles.push_back(CreateMutexW(nullptr, FALSE, n.c_str()));
        ASSERT_NE(nullptr, handles.back());
        // ERROR_SUCCESS for each name shows that no two collide. For example, a/b and a%2Fb stay
        // separate mutexes.
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError()) << "names are distinct";
    }
    for (const auto& entry : std::filesystem::directory_iterator(runtime_.path()))
        EXPECT_EQ("tarnvale", entry.path().filename()) << "nothing outside the folder";
    for (HANDLE h : handles)
        CloseHandle(h);

    // MAX_PATH + 1 characters is refused with ERROR_FILENAME_EXCED_RANGE, so MAX_PATH is the
    // longest accepted name.
    EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, std::wstring(MAX_PATH + 1, L'x').c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
}

// Points XDG_RUNTIME_DIR at a folder that does not exist, so user_runtime_folder must fall back to
// a /tmp folder suffixed with the uid.
TEST_F(NamedMutex, RuntimeFolderFallsBackToAPrivateTmpFolder) {
    ::setenv("XDG_RUNTIME_DIR", runtime_.file("missing").c_str(), 1);
    const std::string folder = tv::user_runtime_folder();
    EXPECT_EQ("/tmp/tarnvale-" + std::to_string(::getuid()), folder);
    struct stat st {};
    // Uses lstat so that a symbolic link at that path would fail the directory check. Ownership
    // and mode 0700 are also verified.
    ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ(::getuid(), st.st_uid);
}
