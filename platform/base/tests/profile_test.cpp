/*
 * Tests the INI-profile layer. Reads through GetPrivateProfileString and GetPrivateProfileInt
 * follow Windows matching, trimming and quoting rules. WritePrivateProfileString edits one entry
 * and keeps every other line. Writes stay whole under concurrent processes, a failed write and a
 * killed writer. The fixture gives each test a temporary Settings.ini both as a native path, used
 * to write and read raw text, and as a backslash-spelled path, used with the API. get returns
 * exactly the characters the API copied.
 */
#include "base/codepage.h"
#include "base/profile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using tv::test::read_text;
using tv::test::TempDir;
using tv::test::write_text;

namespace {

std::wstring wide(const std::string& s) {
    return tv::utf8_to_wide(s);
}

// The return value counts the copied characters without the terminator, so substr drops the unused
// rest of the buffer. With size 2 only one character fits.
std::wstring get(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                 const wchar_t* def = L"dflt", DWORD size = 256) {
    std::wstring buf(size, L'\0');
    const DWORD n = GetPrivateProfileStringW(section, key, def, buf.data(), size, file.c_str());
    return buf.substr(0, n);
}

class Profile : public ::testing::Test {
protected:
    TempDir dir;
    // Initialized from dir, so dir must be declared above it; file is built from native in turn.
    std::string native = dir.file("Settings.ini");
    // The programs spell paths with backslashes; the layer translates them.
    std::wstring file = [this] {
        std::wstring w = wide(native);
        for (auto& c : w)
            if (c == L'/')
                c = L'\\';
        return w;
    }();
};

} // namespace

TEST_F(Profile, ReadsWithWindowsSemantics) {
    // The file uses CRLF endings, a comment line, blanks around key and value, quoted values and a
    // duplicate key in a second section.
    write_text(native, "; comment\r\n[General]\r\n  Color =  20  \r\nquoted=\"  a b  \"\r\n"
                       "single='x'\r\nhalf=\"x\r\nempty=\r\nnum=12abc\r\nneg=-5\r\n"
                       "[other]\r\ncolor=99\r\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring expected;
        const char* why;
    };
    const Case cases[] = {
        {L"general", L"COLOR", L"20", "names match without case; blanks trimmed"},
        {L"General", L"quoted", L"  a b  ", "one pair of quotes removed, inner blanks kept"},
        {L"General", L"single", L"x", "single quotes count too"},
        {L"General", L"half", L"\"x", "an unmatched quote stays"},
        {L"General", L"empty", L"", "an empty value is a value, not the default"},
        {L"General", L"missing", L"dflt", "missing key gives the default"},
        {L"Nowhere", L"color", L"dflt", "missing section gives the default"},
        {L"other", L"color", L"99", "keys belong to their own section"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, get(file, c.section, c.key)) << c.why;

    EXPECT_EQ(L"2", get(file, L"General", L"color", L"", 2)) << "cut to buffer size - 1";
    EXPECT_EQ(L"d", get(file, L"General", L"missing", L"d   ")) << "default loses trailing blanks";
    // Parsing stops at the first non-digit, so 12abc yields 12. -5 is returned as the UINT bit
    // pattern of -5.
    EXPECT_EQ(12u, GetPrivateProfileIntW(L"General", L"num", 7, file.c_str()));
    EXPECT_EQ(static_cast<UINT>(-5), GetPrivateProfileIntW(L"General", L"neg", 7, file.c_str()));
    EXPECT_EQ(7u, GetPrivateProfileIntW(L"General", L"missing", 7, file.c_str()));
    // A file that does not exist gives the default through the ANSI entry point.
    EXPECT_EQ(3u, GetPrivateProfileIntA("General", "missing", 3, (native + ".none").c_str()));

    // Section and key lists come back zero-separated with a double zero.
    wchar_t list[64];
    const DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"", list, 64, file.c_str());
    // The null section returns every section name. n counts up to the final terminator: 7 + 1 + 5
    // + 1 = 14.
    EXPECT_EQ(std::wstring(L"General\0other\0", 14), std::wstring(list, n));
}

TEST_F(Profile, WritesKeepEverythingElse) {
    // The file uses LF endings only. The rewritten lines below keep LF, whereas the new file in
    // the next test gets CRLF.
    write_text(native, "; keep me\n[General]\nautorun=0\n\n[Extra]\nunknown=yes\n");
    // The key is found without regard to case, and its line is rewritten in place using the
    // spelling from the call.
    ASSERT_TRUE(WritePrivateProfileStringW(L"general", L"AUTORUN", L"1", file.c_str()));
    // A new key is appended at the end of its section, before the blank line.
    ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"topmost", L"0", file.c_str()));
    // A new section is appended at the end of the file, and the UTF-8 text given through the A
    // entry point is stored byte for byte.
    ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "游戏", tv::wide_to_utf8(file).c_str()));
    EXPECT_EQ("; keep me\n[General]\nAUTORUN=1\ntopmost=0\n\n[Extra]\nunknown=yes\n[New]\nk=游戏\n",
              read_text(native));
    // A null value deletes the key but keeps its section header. A null key then deletes the whole
    // New section.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Extra", L"unknown", nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"New", nullptr, nullptr, file.c_str()));
    EXPECT_EQ("; keep me\n[General]\nAUTORUN=1\ntopmost=0\n\n[Extra]\n", read_text(native));
}

TEST_F(Profile, WriteCreatesFileAndFailsCleanlyWithoutFolder) {
    ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"color", L"20", file.c_str()));
    EXPECT_EQ("[General]\r\ncolor=20\r\n", read_text(native));
    // Names a folder that does not exist; the write fails instead of creating folders.
    const std::wstring nowhere = file + L"\\..\\missing\\x.ini";
    EXPECT_FALSE(WritePrivateProfileStringW(L"General", L"color", L"1", nowhere.c_str()));
}

// Each process writes 200 distinct keys to its own section. Every key is found afterwards only if
// each read-modify-write of one process excludes the other.
TEST_F(Profile, ConcurrentWritersInTwoProcessesLoseNothing) {
    constexpr int rounds = 200;
    const pid_t child = ::fork();
    // The child ends with _exit so that the inherited gtest state never runs its exit handlers.
    if (child == 0) {
        for (int i = 0; i < rounds; ++i)
            WritePrivateProfileStringW(L"Child", (L"k" + std::to_wstring(i)).c_str(), L"c",
                                       file.c_str());
        ::_exit(0);
    }
    for (int i = 0; i < rounds; ++i)
        WritePrivateProfileStringW(L"Parent", (L"k" + std::to_wstring(i)).c_str(), L"p",
                                   file.c_str());
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(L"c", get(file, L"Child", (L"k" + std::to_wstring(i)).c_str())) << i;
        EXPECT_EQ(L"p", get(file, L"Parent", (L"k" + std::to_wstring(i)).c_str())) << i;
    }
}

TEST_F(Profile, InterruptedOrFailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"keep", L"1", file.c_str()));
    const std::string before = read_text(native);

    // A writer that runs out of room (a file size limit stands in for a full
    // disk) fails and leaves the old contents in place.
    const pid_t limited = ::fork();
    if (limited == 0) {
        // With SIGXFSZ ignored, passing the 4-byte size limit makes the write return an error
        // instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const BOOL ok = WritePrivateProfileStringW(L"General", L"big",
                                                   std::wstring(5000, L'x').c_str(), file.c_str());
        ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    ::waitpid(limited, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the failed write reported success";
    EXPECT_EQ(before, read_text(native));

    // A writer killed at an arbitrary moment never leaves a partial file.
    const pid_t killed = ::fork();
    // The child rewrites the file in an endless loop until it is killed.
    if (killed == 0) {
        for (int i = 0;; ++i)
            WritePrivateProfileStringW(L"Loop", L"n", std::to_wstring(i).c_str(), file.c_str());
    }
    // Each of the 200 reads must still find keep=1 while the child writes, so a reader never sees
    // a half-written file.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(L"1", get(file, L"General", L"keep")) << "reader saw a partial file";
    ::kill(killed, SIGKILL);
    ::waitpid(killed, &status, 0);
    EXPECT_EQ(L"1", get(file, L"General", L"keep"));
}
