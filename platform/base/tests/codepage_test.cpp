/*
 * Checks the code-page conversion functions: every page round-trips as UTF-8, invalid input
 * becomes U+FFFD or fails under MB_ERR_INVALID_CHARS, and size queries and short buffers follow
 * the Windows rules.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CodePage, RoundTripsEveryPageAsUtf8) {
    const std::wstring text = L"Tom's \"best\" 游戏 \U0001F600";
    for (UINT cp : {CP_ACP, CP_OEMCP, CP_THREAD_ACP, CP_UTF8}) {
        // The first call only measures; with length -1 the count includes the terminator, and the
        // second call must write exactly that many.
        const int n = WideCharToMultiByte(cp, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::vector<char> narrow(static_cast<size_t>(n));
        ASSERT_EQ(n, WideCharToMultiByte(cp, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr));
        const int m = MultiByteToWideChar(cp, 0, narrow.data(), -1, nullptr, 0);
        std::vector<wchar_t> wide(static_cast<size_t>(m));
        ASSERT_EQ(m, MultiByteToWideChar(cp, 0, narrow.data(), -1, wide.data(), m));
        EXPECT_EQ(text, std::wstring(wide.data())) << "code page " << cp;
    }
}

TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::wstring expected;
        const char* why;
    };
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFD" "b", "byte that never starts a sequence"},
        {"\xE6\xB8", L"\uFFFD", "sequence cut short at the end"},
        {"\xE6" "A", L"\uFFFD" "A", "lead byte followed by ASCII"},
        {"\xC0\xAF", L"\uFFFD\uFFFD", "overlong encoding"},
        {"\xED\xA0\x80", L"\uFFFD", "encoded surrogate"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, tv::utf8_to_wide(c.bytes)) << c.why;
    // With MB_ERR_INVALID_CHARS, bad input fails with 0 instead of being replaced.
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST(CodePage, SizesAndShortBuffers) {
    // Explicit length converts no terminator; -1 converts it.
    EXPECT_EQ(2, MultiByteToWideChar(CP_ACP, 0, "\xE6\xB8\xB8\xE6\x88\x8F", 6, nullptr, 0));
    EXPECT_EQ(3, MultiByteToWideChar(CP_ACP, 0, "\xE6\xB8\xB8\xE6\x88\x8F", -1, nullptr, 0));
    wchar_t small[2];
    // "abc" with -1 needs 4 characters, so a 2-character buffer gives 0 and
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    char out[8];
    const wchar_t bad[] = {L'x', static_cast<wchar_t>(0xD800), 0};
    // The lone surrogate becomes a three-byte replacement: 1 + 3 + terminator = 5 bytes.
    ASSERT_EQ(5, WideCharToMultiByte(CP_UTF8, 0, bad, -1, out, 8, nullptr, nullptr));
    EXPECT_STREQ("x\xEF\xBF\xBD", out);
}
