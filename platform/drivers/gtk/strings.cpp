// UTF-8 (GTK's strings) to and from wide strings (one code point per wchar_t).
#include "drivers/gtk/internal.h"

#include <cwchar>

namespace tv::gtk {

std::string to_utf8(const wchar_t* s) {
    std::string out;
    if (!s)
        return out;
    for (; *s; ++s) {
        auto c = gunichar(*s);
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            c = 0xFFFD; // not a character: keep the rest of the text
        char buf[6];
        out.append(buf, std::size_t(g_unichar_to_utf8(c, buf)));
    }
    return out;
}

std::wstring to_wide(const char* utf8) {
    std::wstring out;
    if (!utf8)
        return out;
    const char* p = utf8;
    while (*p) {
        gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            out.push_back(L'\uFFFD'); // a broken byte: skip just that byte
            ++p;
            continue;
        }
        out.push_back(wchar_t(c));
        p = g_utf8_next_char(p);
    }
    return out;
}

bool copy_out(const std::wstring& s, wchar_t* out, int capacity) {
    if (!out || capacity <= 0 || s.size() >= std::size_t(capacity))
        return false;
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    return true;
}

} // namespace tv::gtk
