/*
 * Checks split_command_line and CommandLineToArgvW against one shared table of Windows quoting
 * cases, then checks this process's own command line in its wide and narrow forms.
 */
#include "base/cmdline.h"
#include "base/codepage.h"
#include "base/folders.h"
#include "base/path.h"

#include <gtest/gtest.h>

namespace {

// One expected split: the raw line, the arguments it must give, and a note printed when it fails.
struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> args;
    const char* why;
};

// The C escapes double each backslash: L"p a\\\\\"b c\"" is the line p a\\"b c", where two
// backslashes before a quote become one and the quote opens a group, giving a\b c.
const SplitCase split_cases[] = {
    {L"prog a b", {L"prog", L"a", L"b"}, "blanks separate"},
    {L"p   a\t b  ", {L"p", L"a", L"b"}, "runs of blanks and tabs, no empty tail"},
    {L"\"C:\\Program Files\\x.exe\" a",
     {L"C:\\Program Files\\x.exe", L"a"},
     "program: quotes group, backslashes literal"},
    {L"\"pr\"og a", {L"prog", L"a"}, "program: quotes are removed anywhere"},
    {L"p \"a b\" c", {L"p", L"a b", L"c"}, "quotes group"},
    {L"p a\"b\"c", {L"p", L"abc"}, "quotes inside a word"},
    {L"p -o\"\\x y\\z\"", {L"p", L"-o\\x y\\z"}, "switch with a quoted path"},
    {L"p a\\\\b", {L"p", L"a\\\\b"}, "backslashes not before a quote are literal"},
    {L"p a\\\"b", {L"p", L"a\"b"}, "odd backslashes escape the quote"},
    {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}, "even backslashes halve, the quote groups"},
    {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}, "three backslashes: one, then a literal quote"},
    {L"p \"a\"\"b\"", {L"p", L"a\"b"}, "doubled quote inside quotes is a quote"},
    {L"p \"\" x", {L"p", L"", L"x"}, "empty quoted argument"},
    {L"p \"open b", {L"p", L"open b"}, "unterminated quote runs to the end"},
    {L"p \"a b\\\\\"", {L"p", L"a b\\"}, "trailing backslash before the closing quote"},
    {L"S @1|\"800,600,0,1,42,My App,http://h/x?a=1\"",
     {L"S", L"@1|800,600,0,1,42,My App,http://h/x?a=1"},
     "launch text re-split loses its quotes: why it travels as one argument"},
    {L"7za.exe x \"\\h\\D\\\\1.bin\" -o\"\\h\\F\\1\" -p~#q@@**z(ok -y",
     {L"7za.exe", L"x", L"\\h\\D\\\\1.bin", L"-o\\h\\F\\1", L"-p~#q@@**z(ok", L"-y"},
     "the unpack command"},
};

} // namespace

TEST(CommandLine, SplitByTheWindowsRules) {
    for (const auto& c : split_cases)
        EXPECT_EQ(c.args, tv::split_command_line(c.line)) << c.why;
}

TEST(CommandLine, CommandLineToArgvW) {
    for (const auto& c : split_cases) {
        // Starts at -1 so the test would notice if the count were never written.
        int count = -1;
        LPWSTR* argv = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(nullptr, argv) << c.why;
        std::vector<std::wstring> got(argv, argv + count);
        // The array must also end with a null pointer after the last argument.
        EXPECT_EQ(nullptr, argv[count]) << c.why;
        EXPECT_EQ(c.args, got) << c.why;
        // A single LocalFree releases the pointer array together with its strings.
        LocalFree(argv);
    }
    // An empty line names the program itself.
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(L"", &count);
    ASSERT_NE(nullptr, argv);
    ASSERT_EQ(1, count);
    EXPECT_EQ(tv::windows_path(tv::executable_path()), argv[0]);
    LocalFree(argv);
    // Without a place to store the count the call fails and returns null.
    EXPECT_EQ(nullptr, CommandLineToArgvW(L"x", nullptr));
}

TEST(CommandLine, OwnCommandLineStartsWithTheQuotedWindowsPath) {
    const std::wstring line = GetCommandLineW();
    const std::wstring quoted = L"\"" + tv::windows_path(tv::executable_path()) + L"\"";
    // rfind with start position 0 only matches at index 0, so this is a prefix test.
    ASSERT_EQ(0u, line.rfind(quoted, 0));
    // The client looks for its switch after the last '/': the path has none.
    EXPECT_EQ(std::wstring::npos, quoted.find(L'/'));
    EXPECT_EQ(line, tv::utf8_to_wide(GetCommandLineA()));
}
