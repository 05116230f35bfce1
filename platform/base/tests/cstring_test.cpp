/*
 * Checks CString and CStringA: Format with Windows conversions, searching and extraction with
 * out-of-range indexes, in-place edits, the buffer API, Tokenize, and narrow-to-wide construction.
 */
#include "base/cstring.h"

#include <gtest/gtest.h>

TEST(CStringFormat, WindowsConventions) {
    CString s;
    // In a wide format %s is wide and %S is narrow; %lu holds 4000000000 and %I64d holds 2^40 =
    // 1099511627776.
    s.Format(L"%s|%S|%d|%lu|%I64d|%5.2f|%-4s|%c", L"宽", "窄", -7, static_cast<DWORD>(4000000000u),
             static_cast<long long>(1) << 40, 3.14159, L"ab", L'游');
    EXPECT_EQ(CString(L"宽|窄|-7|4000000000|1099511627776| 3.14|ab  |游"), s);

    CStringA a;
    // In a narrow format the roles swap, and %S takes a wide string.
    a.Format("%s=%S;%x", "k", L"值", 255u);
    EXPECT_STREQ("k=值;ff", a);

    // The launch-argument shape the client builds.
    s.Format(L"@%lu|\"%d,%d,%d,%d,%d,%s,%s\"", 123456u, 800, 600, 0, 1, 42, L"Tom's 游戏",
             L"http://127.0.0.1/x");
    EXPECT_EQ(CString(L"@123456|\"800,600,0,1,42,Tom's 游戏,http://127.0.0.1/x\""), s);
}

TEST(CStringOps, SearchAndExtract) {
    const CString s(L"Data\\Favorites\\12\\logo.ico");
    EXPECT_EQ(4, s.Find(L'\\'));
    // The search starts at index 5 and finds the next backslash at 14; a start past the end gives
    // -1.
    EXPECT_EQ(14, s.Find(L'\\', 5));
    EXPECT_EQ(-1, s.Find(L'\\', 100));
    EXPECT_EQ(5, s.Find(L"Fav"));
    EXPECT_EQ(17, s.ReverseFind(L'\\'));
    EXPECT_EQ(CString(L"logo.ico"), s.Mid(18));
    EXPECT_EQ(CString(L"Fav"), s.Mid(5, 3));
    EXPECT_EQ(CString(), s.Mid(99, 3));
    // A negative start is treated as 0, so Mid(-3, 4) still gives the first four characters.
    EXPECT_EQ(CString(L"Data"), s.Mid(-3, 4));
    EXPECT_EQ(CString(L"Data"), s.Left(4));
    EXPECT_EQ(s, s.Left(500));
    EXPECT_EQ(CString(L"ico"), s.Right(3));
    EXPECT_EQ(CString(), s.Right(-1));
}

TEST(CStringOps, ModifyCompareAndBuffers) {
    CString s(L"  a|b|c|\n ");
    EXPECT_EQ(CString(L"a|b|c|"), CString(s).Trim());
    EXPECT_EQ(3, s.Remove(L'|'));
    EXPECT_EQ(CString(L"  abc\n "), s);
    CString r(L"aaa");
    // "aaa" has one non-overlapping match of "aa" from the left, so the result is "ba" and the
    // count is 1.
    EXPECT_EQ(1, r.Replace(L"aa", L"b")); // non-overlapping, left to right
    EXPECT_EQ(CString(L"ba"), r);
    // An empty search string replaces nothing and returns 0.
    EXPECT_EQ(0, r.Replace(L"", L"x"));
    EXPECT_EQ(0, CString(L"Kindlebay").CompareNoCase(L"KINDLEBAY"));
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_EQ(CString(L"ÄB"), CString(L"äb").MakeUpper());

    CString b;
    wchar_t* p = b.GetBuffer(10);
    wcscpy(p, L"hi");
    // The length is recomputed from the terminator that wcscpy wrote, which gives 2.
    b.ReleaseBuffer();
    EXPECT_EQ(2, b.GetLength());
    EXPECT_EQ(CString(L"hi"), b);

    CString tokens(L"1|2||3");
    int pos = 0;
    std::vector<CString> got;
    // Empty tokens between "||" are skipped, and the loop stops when Tokenize sets pos to -1.
    for (CString t = tokens.Tokenize(L"|", pos); pos != -1; t = tokens.Tokenize(L"|", pos))
        got.push_back(t);
    EXPECT_EQ((std::vector<CString>{L"1", L"2", L"3"}), got);

    // The narrow constructor decodes UTF-8 and does not use a locale code page.
    EXPECT_EQ(CString(L"游戏"), CString("游戏")); // narrow text converts as UTF-8
}
