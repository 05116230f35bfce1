/*
 * CStringT members for wchar_t and char, each a thin layer over the std::basic_string s_ with
 * MFC-style int positions, where -1 means "not found" or "no more". A null text argument is read
 * as empty through view. Wide case mapping uses a C.UTF-8 locale so that all of Unicode maps
 * whatever locale the process has; narrow mapping touches ASCII letters only. Both widths are
 * instantiated explicitly at the end, so other files can link against them.
 */
#include "base/cstring.h"

#include "base/codepage.h"
#include "base/format.h"

#include <algorithm>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace tv {
std::wstring to_wide(std::string_view utf8) {
    return utf8_to_wide(utf8);
}
std::string to_narrow(std::wstring_view wide) {
    return wide_to_utf8(wide);
}
} // namespace tv

namespace {

// Case mapping covers all of Unicode whatever locale the process runs in.
locale_t unicode_locale() {
    // Created once. If newlocale fails, the null result makes to_upper and to_lower fall back to
    // the current locale.
    static const locale_t loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return loc;
}

template <typename Ch> bool is_space(Ch c) {
    // The unsigned cast keeps a char byte of 0x80 or above from sign-extending into a negative
    // wint_t.
    return std::iswspace(static_cast<wint_t>(static_cast<std::make_unsigned_t<Ch>>(c))) != 0;
}
template <typename Ch> Ch to_upper(Ch c) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return static_cast<wchar_t>(unicode_locale()
                                        ? ::towupper_l(static_cast<wint_t>(c), unicode_locale())
                                        : std::towupper(static_cast<wint_t>(c)));
    else
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
template <typename Ch> Ch to_lower(Ch c) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return static_cast<wchar_t>(unicode_locale()
                                        ? ::towlower_l(static_cast<wint_t>(c), unicode_locale())
                                        : std::towlower(static_cast<wint_t>(c)));
    else
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
template <typename Ch> std::basic_string_view<Ch> view(const Ch* s) {
    return s ? std::basic_string_view<Ch>(s) : std::basic_string_view<Ch>();
}

} // namespace

template <typename Ch> std::basic_string<Ch> CStringT<Ch>::convert(const Other* s) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return tv::utf8_to_wide(s);
    else
        return tv::wide_to_utf8(s);
}

template <typename Ch> Ch* CStringT<Ch>::GetBuffer(int min_length) {
    // Only grows, filling with zeros. Callers write into the buffer and then call ReleaseBuffer to
    // set the real length.
    if (min_length > GetLength())
        s_.resize(static_cast<std::size_t>(min_length));
    return s_.data();
}

template <typename Ch> Ch* CStringT<Ch>::GetBufferSetLength(int length) {
    s_.resize(clamp_len(length));
    return s_.data();
}

template <typename Ch> void CStringT<Ch>::ReleaseBuffer(int new_length) {
    // With -1 the text is cut at the first NUL: a buffer grown to 10 with "abc" written keeps
    // length 3. A given length can only shorten the text.
    if (new_length < 0) {
        const auto zero = s_.find(Ch(0));
        if (zero != std::basic_string<Ch>::npos)
            s_.resize(zero);
    } else {
        s_.resize(std::min(static_cast<std::size_t>(new_length), s_.size()));
    }
}

template <typename Ch> int CStringT<Ch>::Find(Ch ch, int start) const {
    // A start equal to the length finds no character. The substring form below allows that start,
    // so an empty substring is found at the end.
    if (start < 0 || start >= GetLength())
        return -1;
    const auto pos = s_.find(ch, static_cast<std::size_t>(start));
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::Find(const Ch* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const auto pos = s_.find(sub, static_cast<std::size_t>(start));
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::ReverseFind(Ch ch) const {
    const auto pos = s_.rfind(ch);
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> int CStringT<Ch>::FindOneOf(const Ch* chars) const {
    if (!chars)
        return -1;
    const auto pos = s_.find_first_of(chars);
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Mid(int first, int count) const {
    first = std::max(first, 0);
    count = std::max(count, 0);
    // A start past the end gives an empty result; substr caps count at the characters that remain.
    if (first >= GetLength())
        return {};
    return CStringT(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Left(int count) const {
    return CStringT(s_.substr(0, clamp_len(count)));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Right(int count) const {
    const std::size_t n = std::min(clamp_len(count), s_.size());
    return CStringT(s_.substr(s_.size() - n));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::SpanIncluding(const Ch* chars) const {
    const auto pos = s_.find_first_not_of(view(chars));
    // Gives the prefix made only of characters in the set, or the whole string when every
    // character is in it.
    return pos == std::basic_string<Ch>::npos ? *this : Left(static_cast<int>(pos));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::SpanExcluding(const Ch* chars) const {
    const auto pos = s_.find_first_of(view(chars));
    return pos == std::basic_string<Ch>::npos ? *this : Left(static_cast<int>(pos));
}

template <typename Ch> CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* delims, int& start) const {
    // start is set to -1 to signal the end. For "a,,b" with ",": "a" comes first with start 2,
    // then "b" with start 4, then an empty result with -1. Empty tokens between delimiters are
    // never returned.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return {};
    }
    const auto d = view(delims);
    const auto from = s_.find_first_not_of(d, static_cast<std::size_t>(start));
    if (from == std::basic_string<Ch>::npos) {
        start = -1;
        return {};
    }
    auto to = s_.find_first_of(d, from);
    if (to == std::basic_string<Ch>::npos)
        to = s_.size();
    // min keeps start from going past the length when the token ends the string.
    start = static_cast<int>(std::min(to + 1, s_.size()));
    return CStringT(s_.substr(from, to - from));
}

template <typename Ch> int CStringT<Ch>::Replace(Ch old_ch, Ch new_ch) {
    int n = 0;
    for (auto& c : s_)
        if (c == old_ch) {
            c = new_ch;
            ++n;
        }
    return n;
}

template <typename Ch> int CStringT<Ch>::Replace(const Ch* old_text, const Ch* new_text) {
    const auto from = view(old_text);
    const auto to = view(new_text);
    // An empty search text would match everywhere, so it replaces nothing.
    if (from.empty())
        return 0;
    int n = 0;
    std::basic_string<Ch> out;
    std::size_t pos = 0;
    for (;;) {
        const auto hit = s_.find(from, pos);
        if (hit == std::basic_string<Ch>::npos)
            break;
        out.append(s_, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
        ++n;
    }
    // The string is rebuilt only when something matched.
    if (n) {
        out.append(s_, pos);
        s_ = std::move(out);
    }
    return n;
}

template <typename Ch> int CStringT<Ch>::Remove(Ch ch) {
    const auto old = s_.size();
    std::erase(s_, ch);
    return static_cast<int>(old - s_.size());
}

template <typename Ch> int CStringT<Ch>::Insert(int index, Ch ch) {
    // An index past the end inserts at the end; the new length is returned.
    const std::size_t at = std::min(clamp_len(index), s_.size());
    s_.insert(at, 1, ch);
    return GetLength();
}

template <typename Ch> int CStringT<Ch>::Insert(int index, const Ch* text) {
    const std::size_t at = std::min(clamp_len(index), s_.size());
    s_.insert(at, view(text));
    return GetLength();
}

template <typename Ch> int CStringT<Ch>::Delete(int index, int count) {
    const std::size_t at = clamp_len(index);
    // erase caps count at the characters after index.
    if (at < s_.size() && count > 0)
        s_.erase(at, static_cast<std::size_t>(count));
    return GetLength();
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimLeft() {
    std::size_t i = 0;
    while (i < s_.size() && is_space(s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimLeft(Ch ch) {
    const Ch set[2] = {ch, 0};
    return TrimLeft(set);
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimLeft(const Ch* chars) {
    const auto pos = s_.find_first_not_of(view(chars));
    // When every character is in the set, the whole string is trimmed.
    s_.erase(0, pos == std::basic_string<Ch>::npos ? s_.size() : pos);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimRight() {
    while (!s_.empty() && is_space(s_.back()))
        s_.pop_back();
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimRight(Ch ch) {
    const Ch set[2] = {ch, 0};
    return TrimRight(set);
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::TrimRight(const Ch* chars) {
    const auto pos = s_.find_last_not_of(view(chars));
    // When every character is in the set, erasing from 0 empties the string.
    s_.erase(pos == std::basic_string<Ch>::npos ? 0 : pos + 1);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::MakeUpper() {
    for (auto& c : s_)
        c = to_upper(c);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::MakeLower() {
    for (auto& c : s_)
        c = to_lower(c);
    return *this;
}

template <typename Ch> CStringT<Ch>& CStringT<Ch>::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

template <typename Ch> int CStringT<Ch>::Compare(const Ch* other) const {
    const int r = s_.compare(view(other));
    // std::basic_string::compare may return any sign value; the result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <typename Ch> int CStringT<Ch>::CompareNoCase(const Ch* other) const {
    const auto b = view(other);
    const std::size_t n = std::min(s_.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Lower-cased units are compared unsigned, so narrow bytes at 0x80 and above sort after
        // ASCII. When one string is a prefix of the other, the shorter one is less.
        const auto x = static_cast<std::make_unsigned_t<Ch>>(to_lower(s_[i]));
        const auto y = static_cast<std::make_unsigned_t<Ch>>(to_lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return s_.size() == b.size() ? 0 : (s_.size() < b.size() ? -1 : 1);
}

template <typename Ch> void CStringT<Ch>::Format(const Ch* format, ...) {
    va_list args;
    va_start(args, format);
    // Format replaces the text, while AppendFormat below adds to it.
    s_ = tv::vformat(format, args);
    va_end(args);
}

template <typename Ch> void CStringT<Ch>::FormatV(const Ch* format, va_list args) {
    s_ = tv::vformat(format, args);
}

template <typename Ch> void CStringT<Ch>::AppendFormat(const Ch* format, ...) {
    va_list args;
    va_start(args, format);
    s_ += tv::vformat(format, args);
    va_end(args);
}

// The member definitions live only in this file, so both widths must be instantiated here for
// other files to link.
template class CStringT<wchar_t>;
template class CStringT<char>;
