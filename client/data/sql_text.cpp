#include "sql_text.h"

namespace sql_text {

CString Escape(const CString& value, wchar_t quote) {
    CString out;
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == quote)
            out += quote;
        out += value[i];
    }
    return out;
}

CString single_quoted_literals(const CString& sql) {
    const std::wstring& in = sql.str();
    std::wstring out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size();) {
        const wchar_t c = in[i];
        if (c != L'\'' && c != L'"') {
            out.push_back(in[i++]);
            continue;
        }
        // Read the literal up to its closing quote; a doubled quote stands
        // for one quote character inside it.
        std::wstring body;
        std::size_t j = i + 1;
        bool closed = false;
        while (j < in.size()) {
            if (in[j] == c) {
                if (j + 1 < in.size() && in[j + 1] == c) {
                    body.push_back(c);
                    j += 2;
                    continue;
                }
                closed = true;
                ++j;
                break;
            }
            body.push_back(in[j++]);
        }
        if (!closed) { // malformed: pass the rest through for SQLite to reject
            out.append(in, i, std::wstring::npos);
            break;
        }
        out.push_back(L'\'');
        for (wchar_t b : body) {
            if (b == L'\'')
                out.push_back(L'\'');
            out.push_back(b);
        }
        out.push_back(L'\'');
        i = j;
    }
    return CString(out);
}

} // namespace sql_text
