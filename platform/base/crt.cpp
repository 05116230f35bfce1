/*
 * Windows C run-time functions written over the standard C library. One shared template parses the
 * leading numbers for _wtoi, _wtol and _wtoi64. The case-insensitive comparisons stop at the first
 * difference or at a common terminator. _wfopen turns the Windows-spelled path and the mode text
 * into their native forms before calling fopen.
 */
#include "base/crt.h"

#include "base/codepage.h"
#include "base/path.h"

#include <ctime>
#include <cwctype>

namespace {

template <typename Int> Int parse_leading(const wchar_t* text) {
    if (!text)
        return 0;
    // Skips a blank and \t through \r.
    while (*text == L' ' || (*text >= L'\t' && *text <= L'\r'))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    std::uint64_t value = 0;
    while (*text >= L'0' && *text <= L'9')
        value = value * 10 + static_cast<std::uint64_t>(*text++ - L'0');
    // Negation is done in unsigned 64-bit arithmetic and the cast then wraps into Int. "-1" gives
    // -1, and "4294967297" read as an int gives 1.
    if (negative)
        value = ~value + 1;
    return static_cast<Int>(static_cast<std::make_unsigned_t<Int>>(value));
}

} // namespace

int _wtoi(const wchar_t* text) {
    return parse_leading<int>(text);
}
LONG _wtol(const wchar_t* text) {
    return parse_leading<LONG>(text);
}
long long _wtoi64(const wchar_t* text) {
    return parse_leading<long long>(text);
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = std::towlower(static_cast<wint_t>(a[i]));
        const auto y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        // Both characters are equal here, so a NUL means both strings ended together.
        if (x == 0)
            return 0;
    }
    return 0;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
    // The largest size_t works as "no limit"; the loop ends at the terminator.
    return _wcsnicmp(a, b, static_cast<std::size_t>(-1));
}

int _stricmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(*a);
        int y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

__time64_t _time64(__time64_t* out) {
    const __time64_t now = static_cast<__time64_t>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode)
        return nullptr;
    // "b" and "t" mean nothing on this system; "ccs=" encodings are not used.
    std::string m = tv::wide_to_utf8(mode);
    // fopen on POSIX ignores 'b' but does not accept 't', so only 't' is removed.
    std::erase(m, 't');
    return std::fopen(tv::native_path(path).c_str(), m.c_str());
}
