/*
 * Implements printf-style formatting for narrow and wide strings by walking the format one
 * directive at a time in format_impl. Integer and floating conversions are rebuilt as a narrow
 * directive and handed to snprintf, whose ASCII output is widened into the result. Strings,
 * characters and pointers are converted between encodings with as_text and padded here by
 * append_text. vformat works on a copy of the caller's va_list, and format is the variadic wrapper
 * around vformat.
 */
#include "base/format.h"

#include "base/codepage.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace tv {
namespace {

// The size prefix read from a directive: h and hh narrow an integer, l32 is a 32-bit read, i64 a
// 64-bit read, ptr a pointer-sized read (I, z, t, j), and wide selects wide text for %s and %c.
enum class Size { normal, h, hh, l32, i64, ptr, wide, narrow };

// Each byte becomes one Ch without decoding, so UTF-8 sequences would not be converted; the
// callers pass snprintf output of numbers.
template <typename Ch> void append_ascii(std::basic_string<Ch>& out, const char* s) {
    while (*s)
        out.push_back(static_cast<Ch>(static_cast<unsigned char>(*s++)));
}

// Appends a text argument honouring width, precision (max characters) and '-'.
template <typename Ch, typename Text>
void append_text(std::basic_string<Ch>& out, const Text& text, bool left, int width,
                 int precision) {
    // Precision caps the length in Ch units: "abcdef" with precision 3 gives "abc"; a negative
    // precision means no cap.
    std::size_t len = text.size();
    if (precision >= 0 && static_cast<std::size_t>(precision) < len)
        len = static_cast<std::size_t>(precision);
    // Example: width 6 and len 3 give pad 3; a width at or below len, or negative, gives no
    // padding.
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > len
                                ? static_cast<std::size_t>(width) - len
                                : 0;
    if (!left)
        out.append(pad, static_cast<Ch>(' '));
    out.append(text.data(), len);
    if (left)
        out.append(pad, static_cast<Ch>(' '));
}

// A null pointer prints as "(null)"; otherwise the text is converted to the output's character
// type.
template <typename Ch> std::basic_string<Ch> as_text(const wchar_t* s) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return s ? std::wstring(s) : std::wstring(L"(null)");
    else
        return s ? wide_to_utf8(s) : std::string("(null)");
}

template <typename Ch> std::basic_string<Ch> as_text(const char* s) {
    if constexpr (std::is_same_v<Ch, char>)
        return s ? std::string(s) : std::string("(null)");
    else
        return s ? utf8_to_wide(s) : std::wstring(L"(null)");
}

template <typename Ch> std::basic_string<Ch> format_impl(const Ch* fmt, va_list args) {
    std::basic_string<Ch> out;
    // A null format yields an empty string and reads no arguments.
    if (!fmt)
        return out;
    constexpr bool is_wide = std::is_same_v<Ch, wchar_t>;
    const Ch* p = fmt;
    while (*p) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        // The start of the directive is kept so a truncated or unknown directive can be copied
        // through verbatim.
        const Ch* start = p++;
        if (*p == '%') {
            out.push_back('%');
            ++p;
            continue;
        }
        // Flags, width and precision are rebuilt into a narrow directive for the C
        // library; text arguments are laid out here.
        std::string directive = "%";
        bool left = false;
        // The *p test comes first because strchr would also match the terminating zero.
        while (*p && std::strchr("-+ #0", static_cast<int>(*p))) {
            if (*p == '-')
                left = true;
            directive.push_back(static_cast<char>(*p++));
        }
        int width = -1;
        if (*p == '*') {
            // A negative '*' width means left-justify with its absolute value, as in C: -5 adds
            // "-" and then "5" to the directive.
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                directive.push_back('-');
                width = -width;
            }
            directive += std::to_string(width);
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9') {
                width = width * 10 + (*p - '0');
                directive.push_back(static_cast<char>(*p++));
            }
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                // A negative '*' precision counts as absent, so the check below leaves it out of
                // the directive.
                precision = va_arg(args, int);
                ++p;
            } else {
                // Precision digits are not copied as read; they are written again below from the
                // parsed value.
                while (*p >= '0' && *p <= '9')
                    precision = precision * 10 + (*p++ - '0');
            }
            if (precision >= 0) {
                directive.push_back('.');
                directive += std::to_string(precision);
            }
        }
        Size size = Size::normal;
        if (*p == 'h') {
            ++p;
            size = Size::h;
            if (*p == 'h') {
                ++p;
                size = Size::hh;
            }
        } else if (*p == 'l') {
            ++p;
            size = Size::l32;
            if (*p == 'l') {
                ++p;
                size = Size::i64;
            }
        } else if (*p == 'w') {
            ++p;
            size = Size::wide;
        } else if (*p == 'I') {
            // "I64" and "I32" take three characters; a bare "I" takes one and means pointer size.
            if (p[1] == '6' && p[2] == '4') {
                p += 3;
                size = Size::i64;
            } else if (p[1] == '3' && p[2] == '2') {
                p += 3;
                size = Size::l32;
            } else {
                ++p;
                size = Size::ptr;
            }
        } else if (*p == 'z' || *p == 't' || *p == 'j') {
            ++p;
            size = Size::ptr;
        }
        const Ch conv = *p;
        // A format that ends inside a directive copies the partial directive and stops.
        if (!conv) {
            out.append(start, p);
            break;
        }
        ++p;
        // Output longer than 511 bytes is cut off by snprintf.
        char buf[512];
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const bool is_signed = conv == 'd' || conv == 'i';
            // "ll" is always used because the argument is first widened to long long: "%hd" with
            // 65535 becomes short -1 and prints "-1", while "%hu" prints 65535.
            directive += "ll";
            directive.push_back(static_cast<char>(conv));
            long long sv = 0;
            unsigned long long uv = 0;
            // Pointer-sized values are read as intptr_t and sign-extended, so "%Iu" of -1 prints
            // the 64-bit maximum.
            if (size == Size::i64 || size == Size::ptr) {
                if (size == Size::ptr)
                    sv = static_cast<long long>(va_arg(args, std::intptr_t));
                else
                    sv = va_arg(args, long long);
                uv = static_cast<unsigned long long>(sv);
            } else {
                // Without a 64-bit or pointer prefix, including 'l', exactly one 32-bit unsigned
                // int is read.
                const unsigned int raw = va_arg(args, unsigned int);
                if (size == Size::h) {
                    sv = static_cast<short>(raw);
                    uv = static_cast<unsigned short>(raw);
                } else if (size == Size::hh) {
                    sv = static_cast<signed char>(raw);
                    uv = static_cast<unsigned char>(raw);
                } else {
                    sv = static_cast<int>(raw);
                    uv = raw;
                }
            }
            if (is_signed)
                std::snprintf(buf, sizeof buf, directive.c_str(), sv);
            else
                std::snprintf(buf, sizeof buf, directive.c_str(), uv);
            append_ascii(out, buf);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            directive.push_back(static_cast<char>(conv));
            // Floating arguments are read as double, since varargs promote float to double.
            std::snprintf(buf, sizeof buf, directive.c_str(), va_arg(args, double));
            append_ascii(out, buf);
            break;
        }
        case 'p': {
            // Pointers print in uppercase hex, zero-padded to twice the pointer size (16 digits
            // with 8-byte pointers); only width and '-' are applied afterwards.
            std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                          static_cast<unsigned long long>(
                              reinterpret_cast<std::uintptr_t>(va_arg(args, void*))));
            std::basic_string<Ch> text;
            append_ascii(text, buf);
            append_text(out, text, left, width, -1);
            break;
        }
        case 's':
        case 'S': {
            // %s takes the output's own width and %S the other; an h prefix forces narrow and l or
            // w force wide. Example: in a narrow format %S and %ls both read a const wchar_t*.
            bool arg_wide = (conv == 's') == is_wide;
            if (size == Size::h)
                arg_wide = false;
            else if (size == Size::l32 || size == Size::wide)
                arg_wide = true;
            if (arg_wide)
                append_text(out, as_text<Ch>(va_arg(args, const wchar_t*)), left, width, precision);
            else
                append_text(out, as_text<Ch>(va_arg(args, const char*)), left, width, precision);
            break;
        }
        case 'c':
        case 'C': {
            bool arg_wide = (conv == 'c') == is_wide;
            if (size == Size::h)
                arg_wide = false;
            else if (size == Size::l32 || size == Size::wide)
                arg_wide = true;
            // Character arguments arrive promoted to int and are truncated to wchar_t or char.
            const int ch = va_arg(args, int);
            std::basic_string<Ch> one;
            if (arg_wide) {
                const wchar_t w[2] = {static_cast<wchar_t>(ch), 0};
                one = as_text<Ch>(w);
            } else {
                const char c[2] = {static_cast<char>(ch), 0};
                one = as_text<Ch>(c);
            }
            append_text(out, one, left, width, -1);
            break;
        }
        default:
            // Unknown conversion: keep the text as written.
            out.append(start, p);
            break;
        }
    }
    return out;
}

} // namespace

// format_impl consumes the copy, so the caller's va_list keeps its position.
std::wstring vformat(const wchar_t* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    std::wstring out = format_impl(format, copy);
    va_end(copy);
    return out;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    std::string out = format_impl(format, copy);
    va_end(copy);
    return out;
}

std::wstring format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::wstring out = vformat(fmt, args);
    va_end(args);
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

} // namespace tv
