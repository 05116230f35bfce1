/*
 * Checks ParseVersion and CompareVersion against a table of published and own version texts, each
 * case carrying the reason it should hold.
 */
#include "update_check.h"

#include <gtest/gtest.h>

TEST(Version, ParsingAndComparison) {
    struct Case {
        const wchar_t* published;
        const wchar_t* own;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {L"1.0.0.2", L"1.0.0.1", 1, "last field greater"},
        {L"1.0.1", L"1.0.0.9", 1, "fields compare as numbers; missing fourth is 0"},
        {L"2.0 beta", L"1.9.9.9", 1, "letters and blanks are dropped"},
        {L"1..5", L"1.0.0.0", 0, "parsing stops at the empty field"},
        {L"1.0.0.1", L"1.0.0.1", 0, "equal"},
        {L"1.0.0.1", L"1.0.0.10", -1, "own greater"},
        {L"", L"0.0.0.0", 0, "empty text is all zeros"},
        {L"1.2.3.4.5", L"1.2.3.4", 0, "only four fields count"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CompareVersion(c.published, c.own)) << c.why;
    EXPECT_EQ((std::array<int, 4>{2, 0, 0, 0}), ParseVersion(L"2.0 beta"));
    // The leading letter is dropped, leaving "10.20", so the first two fields are 10 and 20 and
    // the rest stay 0.
    EXPECT_EQ((std::array<int, 4>{10, 20, 0, 0}), ParseVersion(L"v10.20"));
}
