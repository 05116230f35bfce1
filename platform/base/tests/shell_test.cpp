/*
 * Checks ShellExecuteW on a POSIX host by launching a small shell script that writes what it
 * received into a FIFO. The report holds the argument count, each argument in brackets, the
 * script's physical working folder and, when it leads its own session, the word own-session. The
 * ShellExecute fixture creates the FIFO and the script in a temporary folder and saves PATH, and
 * TearDown puts PATH back. Each test pairs one launch with one report() read. Results above 32
 * count as success; anything else is compared with the SE_ERR code the case expects.
 */
#include "base/codepage.h"
#include "base/path.h"
#include "base/shell.h"
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

using tv::test::TempDir;

namespace {

// A program that reports to the FIFO `report`: the argument count, each
// argument in brackets, its folder and whether it leads a session of its own.
std::string dump_script(const std::string& report) {
    // All output is grouped in braces and redirected once, so the FIFO is opened a single time for
    // the whole report. The sixth field of /proc/<pid>/stat is the session id, which equals the
    // shell's own pid only for a session leader.
    return R"SH(#!/bin/sh
{
  echo "$#"
  for a in "$@"; do printf '[%s]\n' "$a"; done
  pwd -P
  if [ "$(cut -d' ' -f6 /proc/$$/stat)" = "$$" ]; then echo own-session; fi
} > ")SH" + report +
           "\"\n";
}

class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tv::test::make_fifo(dir_.file("report")));
        tv::test::write_executable(dir_.file("dump"), dump_script(dir_.file("report")));
        // With PATH unset, saved_path_ stays empty and TearDown then sets PATH to the empty
        // string.
        if (const char* old = std::getenv("PATH"))
            saved_path_ = old;
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    std::optional<std::string> report() { return tv::test::read_fifo(dir_.file("report")); }
    // ShellExecuteW receives Windows-form paths, so native paths from dir_ go through
    // tv::windows_path before use.
    std::wstring win(const std::string& native) const { return tv::windows_path(native); }
    std::string real_dir() const {
        char buf[4096];
        // Resolves links in the temporary folder's path so it matches the script's pwd -P output;
        // an empty result makes the folder comparison fail.
        return ::realpath(dir_.path().c_str(), buf) ? buf : "";
    }
    // Puts a stand-in xdg-open, made of the dump script, first on PATH.
    void fake_desktop_opener() {
        ::mkdir(dir_.file("bin").c_str(), 0755);
        // The report script under the name xdg-open, so the report shows the exact target handed
        // to the desktop opener.
        tv::test::write_executable(dir_.file("bin/xdg-open"), dump_script(dir_.file("report")));
        ::setenv("PATH", (dir_.file("bin") + ":" + saved_path_).c_str(), 1);
    }

    TempDir dir_;
    std::string saved_path_;
};

// ShellExecuteW returns its status as an HINSTANCE; the integer lets tests compare it with 32 and
// with SE_ERR codes.
INT_PTR code(HINSTANCE h) {
    return reinterpret_cast<INT_PTR>(h);
}

} // namespace

// The parameter text must reach the program as exactly one argument, unsplit and unchanged, with
// quotes, backslashes, blanks and non-ASCII text kept; empty or null text gives no argument.
TEST_F(ShellExecute, ProgramGetsTheParameterTextAsOneArgument) {
    struct Case {
        const wchar_t* parameters;
        std::string args;
        const char* why;
    };
    const Case cases[] = {
        {L"@1|\"a b,\\\"c\\\"\"", "1\n[@1|\"a b,\\\"c\\\"\"]\n", "quotes and backslashes kept"},
        {L"@123|\"800,600,0,1,42,我的 应用,http://127.0.0.1:1/x?a=1&b=2\"",
         "1\n[@123|\"800,600,0,1,42,我的 应用,http://127.0.0.1:1/x?a=1&b=2\"]\n",
         "launch text of the client"},
        {L"19990316KQW584|tok en", "1\n[19990316KQW584|tok en]\n", "updater text"},
        {L"  padded  ", "1\n[  padded  ]\n", "blanks kept"},
        {L"", "0\n", "empty text: no argument"},
        {nullptr, "0\n", "no text: no argument"},
    };
    // Only `dump` exists on disk, so a successful launch shows that a name ending in .exe also
    // resolves without the suffix.
    const std::wstring program = win(dir_.file("dump.exe")); // .exe falls back
    for (const auto& c : cases) {
        EXPECT_GT(
            code(ShellExecuteW(nullptr, L"open", program.c_str(), c.parameters, nullptr, SW_SHOW)),
            32)
            << c.why;
        const auto text = report();
        ASSERT_TRUE(text) << c.why;
        // rfind(prefix, 0) == 0 is a prefix test: the report must start with the count and the
        // bracketed argument, e.g. "1\n[  padded  ]\n", and the folder line after it is not
        // checked here.
        EXPECT_EQ(0u, text->rfind(c.args, 0)) << c.why << ": " << *text;
        EXPECT_NE(std::string::npos, text->find("own-session")) << c.why;
    }
}

TEST_F(ShellExecute, ProgramStartsInTheGivenFolder) {
    ::mkdir(dir_.file("work").c_str(), 0755);
    tv::test::write_executable(dir_.file("work/tool"), dump_script(dir_.file("report")));
    const std::wstring folder = win(dir_.file("work"));
    // A bare name is looked up in the given folder first.
    ASSERT_GT(code(ShellExecuteW(nullptr, nullptr, L"tool.exe", L"x", folder.c_str(), SW_HIDE)),
              32);
    // The whole report is compared, folder included; value_or turns a failed read into a mismatch
    // instead of an exception.
    EXPECT_EQ("1\n[x]\n" + real_dir() + "/work\nown-session\n", report().value_or("none"));
}

// Addresses, folders and documents reach xdg-open as one native argument, a trailing backslash
// becoming a trailing slash; verbs match regardless of case and a null verb acts as open.
TEST_F(ShellExecute, AddressesFoldersAndDocumentsGoToTheDesktop) {
    fake_desktop_opener();
    ::mkdir(dir_.file("folder").c_str(), 0755);
    tv::test::write_text(dir_.file("notes.txt"), "text");
    struct Case {
        std::wstring file;
        const wchar_t* verb;
        std::string target;
        const char* why;
    };
    const Case cases[] = {
        {L"http://127.0.0.1:18080/x?a=1&b=2", L"open", "http://127.0.0.1:18080/x?a=1&b=2",
         "web address"},
        {L"https://example.invalid/", nullptr, "https://example.invalid/", "no verb is open"},
        {L"mailto:someone@example.invalid", L"OPEN", "mailto:someone@example.invalid", "mail"},
        {win(dir_.file("folder")) + L"\\", L"open", dir_.file("folder") + "/", "folder"},
        {win(dir_.file("folder")), L"explore", dir_.file("folder"), "explore a folder"},
        {win(dir_.file("notes.txt")), L"open", dir_.file("notes.txt"), "document"},
    };
    for (const auto& c : cases) {
        EXPECT_GT(code(ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, SW_SHOW)),
                  32)
            << c.why;
        const auto text = report();
        ASSERT_TRUE(text) << c.why;
        EXPECT_EQ(0u, text->rfind("1\n[" + c.target + "]\n", 0)) << c.why << ": " << *text;
    }
}

TEST_F(ShellExecute, FailuresGiveWindowsCodes) {
    struct Case {
        std::wstring file;
        const wchar_t* verb;
        const wchar_t* directory;
        INT_PTR result;
        const char* why;
    };
    const std::wstring missing_folder = win(dir_.file("nowhere"));
    // A verb other than open on the script, or explore on a file, gives SE_ERR_NOASSOC; a missing
    // parent or working folder gives SE_ERR_PNF.
    const Case cases[] = {
        {win(dir_.file("missing.exe")), L"open", nullptr, SE_ERR_FNF, "missing program"},
        {win(dir_.file("nowhere/x.txt")), L"open", nullptr, SE_ERR_PNF, "missing folder"},
        {win(dir_.file("dump")), L"print", nullptr, SE_ERR_NOASSOC, "unknown verb"},
        {win(dir_.file("dump")), L"explore", nullptr, SE_ERR_NOASSOC, "explore a file"},
        {win(dir_.file("dump")), L"open", missing_folder.c_str(), SE_ERR_PNF, "bad folder"},
        {L"", L"open", nullptr, SE_ERR_FNF, "empty name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, code(ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr,
                                               c.directory, SW_SHOW)))
            << c.why;
    EXPECT_EQ(SE_ERR_FNF, code(ShellExecuteW(nullptr, L"open", nullptr, nullptr, nullptr, 0)));

    // Without a desktop opener an address has no association.
    ::setenv("PATH", dir_.file("empty").c_str(), 1);
    // PATH names only a folder that was never created, so no xdg-open can be found.
    EXPECT_EQ(SE_ERR_NOASSOC,
              code(ShellExecuteW(nullptr, L"open", L"http://x.invalid/", nullptr, nullptr, 0)));
}
