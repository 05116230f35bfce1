/*
 * Checks the CRT helpers: leading-digit integer parsing of wide strings, case-insensitive
 * compares, and _time64.
 */
#include "base/crt.h"

#include <gtest/gtest.h>

TEST(Crt, LeadingDigitConversions) {
    struct Case {
        const wchar_t* text;
        int expected;
    };
    const Case cases[] = {
        {L"12abc", 12}, {L"abc", 0}, {L"  -42|", -42}, {L"+7", 7}, {L"", 0}, {L"- 3", 0},
        {L"4294967295", -1}, // wraps as the 32-bit result does
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, _wtoi(c.text)) << "input '" << static_cast<const void*>(c.text) << "'";
        EXPECT_EQ(c.expected, _wtol(c.text));
    }
    // Null input gives 0 and does not fault.
    EXPECT_EQ(0, _wtoi(nullptr));
}

TEST(Crt, CaseInsensitiveCompareAndTime) {
    EXPECT_EQ(0, _wcsicmp(L"General", L"GENERAL"));
    EXPECT_LT(_wcsicmp(L"abc", L"abd"), 0);
    EXPECT_GT(_wcsicmp(L"abcd", L"abc"), 0);
    EXPECT_EQ(0, _stricmp("Color", "cOLOR"));
    __time64_t t = 0;
    // _time64 both returns the time and stores it through the pointer.
    EXPECT_EQ(_time64(&t), t);
    EXPECT_GT(t, 1700000000);
}
