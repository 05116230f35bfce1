// CString and CStringA: the framework's string classes over std::basic_string.
// Positions and lengths count characters; a wide character holds a whole code
// point. Format follows the Windows conventions (see format.h).
#pragma once

#include "base/types.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace tv {
std::wstring to_wide(std::string_view utf8);
std::string to_narrow(std::wstring_view wide);
} // namespace tv

template <typename Ch> class CStringT {
public:
    using XCHAR = Ch;
    using PCXSTR = const Ch*;
    using Other = std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t>;

    CStringT() = default;
    // A null pointer gives an empty string instead of being handed to std::basic_string, which
    // needs a valid C string.
    CStringT(const Ch* s) : s_(s ? s : empty_literal()) {}
    CStringT(const Ch* s, int length)
        : s_(s ? std::basic_string<Ch>(s, clamp_len(length)) : std::basic_string<Ch>()) {}
    // A repeat of zero or less gives an empty string; CStringT('x', 3) gives "xxx".
    CStringT(Ch ch, int repeat = 1) : s_(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}
    CStringT(const std::basic_string<Ch>& s) : s_(s) {}
    CStringT(std::basic_string<Ch>&& s) : s_(std::move(s)) {}
    CStringT(std::basic_string_view<Ch> s) : s_(s) {}
    // Text of the other width converts through the ANSI code page (UTF-8).
    CStringT(const Other* s) : s_(s ? convert(s) : std::basic_string<Ch>()) {}
    // GetString returns c_str(), which is never null, so this needs no null check, unlike the
    // pointer form above it.
    CStringT(const CStringT<Other>& s) : s_(convert(s.GetString())) {}

    // Access
    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const Ch* GetString() const { return s_.c_str(); }
    operator const Ch*() const { return s_.c_str(); }
    // std::basic_string::at throws std::out_of_range outside 0 to GetLength() - 1. A negative
    // index becomes a huge size_t, so GetAt(-1) throws as well.
    Ch GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
    Ch operator[](int i) const { return GetAt(i); }
    // The bounds check is the same as in GetAt, so SetAt cannot grow the string.
    void SetAt(int i, Ch ch) { s_.at(static_cast<std::size_t>(i)) = ch; }
    const std::basic_string<Ch>& str() const { return s_; }
    // Writes through this reference change the string directly. Any pointer got earlier from
    // GetString may then be invalid.
    std::basic_string<Ch>& str() { return s_; }

    // Buffer access: GetBuffer hands out room for at least min_length
    // characters; ReleaseBuffer(-1) takes the length up to the first zero.
    Ch* GetBuffer(int min_length = 0);
    Ch* GetBufferSetLength(int length);
    void ReleaseBuffer(int new_length = -1);

    // Search: positions are 0-based; -1 means not found.
    int Find(Ch ch, int start = 0) const;
    int Find(const Ch* sub, int start = 0) const;
    int ReverseFind(Ch ch) const;
    int FindOneOf(const Ch* chars) const;

    // Extraction: out-of-range arguments are clamped, as the framework does.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const;
    CStringT Left(int count) const;
    CStringT Right(int count) const;
    CStringT SpanIncluding(const Ch* chars) const;
    CStringT SpanExcluding(const Ch* chars) const;
    CStringT Tokenize(const Ch* delims, int& start) const;

    // Modification; the counting ones return how many were changed.
    int Replace(Ch old_ch, Ch new_ch);
    int Replace(const Ch* old_text, const Ch* new_text);
    int Remove(Ch ch);
    int Insert(int index, Ch ch);
    int Insert(int index, const Ch* text);
    int Delete(int index, int count = 1);
    // Both halves return *this, so the right side is trimmed first and the left trim then works on
    // that result.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& Trim(const Ch* chars) { return TrimRight(chars).TrimLeft(chars); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(Ch ch);
    CStringT& TrimLeft(const Ch* chars);
    CStringT& TrimRight();
    CStringT& TrimRight(Ch ch);
    CStringT& TrimRight(const Ch* chars);
    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();
    // A null text appends nothing.
    void Append(const Ch* text) { s_ += text ? text : empty_literal(); }
    void AppendChar(Ch ch) { s_.push_back(ch); }

    // Comparison
    int Compare(const Ch* other) const;
    int CompareNoCase(const Ch* other) const;

    // Formatting with Windows conventions for %s, %S, %l and %I64.
    void Format(const Ch* format, ...);
    void FormatV(const Ch* format, va_list args);
    void AppendFormat(const Ch* format, ...);

    CStringT& operator=(const Ch* s) {
        s_ = s ? s : empty_literal();
        return *this;
    }
    // Replaces the whole contents with exactly one character.
    CStringT& operator=(Ch ch) {
        s_.assign(1, ch);
        return *this;
    }
    CStringT& operator=(const Other* s) {
        s_ = s ? convert(s) : std::basic_string<Ch>();
        return *this;
    }
    CStringT& operator+=(const CStringT& s) {
        s_ += s.s_;
        return *this;
    }
    CStringT& operator+=(const Ch* s) {
        Append(s);
        return *this;
    }
    CStringT& operator+=(Ch ch) {
        s_.push_back(ch);
        return *this;
    }

    // Each operator builds a new std::basic_string and moves it into the result through the rvalue
    // constructor.
    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        return CStringT(a.s_ + b.s_);
    }
    friend CStringT operator+(const CStringT& a, const Ch* b) {
        return CStringT(a.s_ + (b ? b : empty_literal()));
    }
    friend CStringT operator+(const Ch* a, const CStringT& b) {
        return CStringT((a ? a : empty_literal()) + b.s_);
    }
    friend CStringT operator+(const CStringT& a, Ch b) { return CStringT(a.s_ + b); }
    friend CStringT operator+(Ch a, const CStringT& b) { return CStringT(a + b.s_); }
    // Compares contents code unit by code unit; the pointer forms go through Compare instead.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
    friend bool operator==(const Ch* a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator!=(const Ch* a, const CStringT& b) { return !(b == a); }
    // Uses std::basic_string ordering, which is case-sensitive by code unit, so the type can serve
    // as an ordered map key.
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.s_ < b.s_; }

private:
    // Returns the address of a static zero character: an empty C string that lives as long as the
    // program, used wherever a null pointer is replaced.
    static const Ch* empty_literal() {
        static const Ch zero = 0;
        return &zero;
    }
    // Non-positive lengths become 0; for example -5 gives 0 and 3 gives 3.
    static std::size_t clamp_len(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
    static std::basic_string<Ch> convert(const Other* s);

    // The only state. Pointers from GetString or the conversion operator last only until the next
    // change to it.
    std::basic_string<Ch> s_;
};

using CString = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CStringW = CStringT<wchar_t>;

// These extern template declarations stop implicit instantiation here, so the members defined
// outside this header must come from an explicit instantiation in some other translation unit.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;
