/*
 * Conversions between UTF-8 and wide text, where each wchar_t holds one whole code point with no
 * surrogate pairs. The decoder validates lead bytes, continuation bytes, overlong forms and the
 * scalar range, putting U+FFFD in place of each broken sequence and counting them. The
 * Windows-named wrappers accept only the code pages in known_code_page and treat every one of them
 * as UTF-8. They add the Windows size query, the buffer checks and the strict-error flags on top
 * of the two tv functions.
 */
#include "base/codepage.h"

#include <cstring>

namespace tv {
namespace {

constexpr wchar_t replacement = 0xFFFD;

bool is_scalar(std::uint32_t cp) {
    // Surrogates D800–DFFF and anything above 10FFFF are not scalar values.
    return cp < 0xD800 || (cp > 0xDFFF && cp <= 0x10FFFF);
}

} // namespace

bool known_code_page(UINT cp) {
    return cp == CP_ACP || cp == CP_OEMCP || cp == CP_MACCP || cp == CP_THREAD_ACP || cp == CP_UTF8;
}

std::wstring utf8_to_wide(std::string_view text, std::size_t* bad) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t errors = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        // C0 and C1 are rejected as lead bytes, since they could only start overlong two-byte
        // forms. F5 and above would go past 10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(replacement);
            ++errors;
            ++i;
            continue;
        }
        // A truncated or broken sequence yields one U+FFFD for the bytes read so
        // far; the offending byte starts over as a lead byte.
        std::size_t j = 1;
        for (; j <= static_cast<std::size_t>(extra); ++j) {
            // The sequence stops at the first byte that is not a continuation. For E4 B8 41, j
            // stops at 2: one U+FFFD covers E4 B8, and 41 is decoded next as 'A'.
            if (i + j >= n || (p[i + j] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        // Overlong and out-of-range forms are caught here. E0 80 80 decodes to 0, below 0x800, and
        // F4 90 80 80 decodes to 0x110000; each becomes a single U+FFFD for all of its bytes.
        if (j <= static_cast<std::size_t>(extra) || cp < min || !is_scalar(cp)) {
            out.push_back(replacement);
            ++errors;
            i += j;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += j;
    }
    if (bad)
        *bad = errors;
    return out;
}

std::string wide_to_utf8(std::wstring_view text, std::size_t* bad) {
    std::string out;
    out.reserve(text.size());
    std::size_t errors = 0;
    for (wchar_t wc : text) {
        auto cp = static_cast<std::uint32_t>(wc);
        if (!is_scalar(cp)) {
            cp = replacement;
            ++errors;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // For example 钟 U+949F is written E9 92 9F: 0x9 under E0, then 0x12 and 0x1F each
            // under 80.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    if (bad)
        *bad = errors;
    return out;
}

} // namespace tv

// Both conversions follow the Windows contract: a length of -1 means the input
// is zero-terminated and the terminator is converted too; a zero output size
// asks for the size needed; a too-small buffer fails with
// ERROR_INSUFFICIENT_BUFFER and 0.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst,
                        int dst_len) {
    if (!tv::known_code_page(code_page) || !src || src_len == 0 || dst_len < 0 ||
        (dst_len > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminating NUL is part of the input, so the result and the count include one.
    std::size_t in_len = src_len < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(src_len);
    std::size_t bad = 0;
    std::wstring wide = tv::utf8_to_wide(std::string_view(src, in_len), &bad);
    // Without the flag, the U+FFFD replacements stay in the output and the call succeeds.
    if (bad && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // The count is in wide characters, not bytes.
    const int needed = static_cast<int>(wide.size());
    if (dst_len == 0)
        return needed;
    if (needed > dst_len) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Nothing beyond the converted input is written, so the output is terminated only when the
    // input's own terminator was converted.
    std::wmemcpy(dst, wide.data(), wide.size());
    return needed;
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst,
                        int dst_len, LPCSTR /*default_char*/, PBOOL used_default) {
    if (!tv::known_code_page(code_page) || !src || src_len == 0 || dst_len < 0 ||
        (dst_len > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t in_len = src_len < 0 ? std::wcslen(src) + 1 : static_cast<std::size_t>(src_len);
    std::size_t bad = 0;
    std::string narrow = tv::wide_to_utf8(std::wstring_view(src, in_len), &bad);
    // default_char is never used, so a given flag is always reported FALSE once the arguments pass
    // the checks.
    if (used_default)
        *used_default = FALSE;
    if (bad && (flags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const int needed = static_cast<int>(narrow.size());
    if (dst_len == 0)
        return needed;
    if (needed > dst_len) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, narrow.data(), narrow.size());
    return needed;
}
