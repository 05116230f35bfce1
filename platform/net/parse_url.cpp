#include "net/parse_url.h"

#include "base/codepage.h"

#include <cwctype>

namespace tv {
namespace {

struct SchemeInfo {
    std::wstring_view name;
    DWORD service;
    INTERNET_PORT port;
};

// A scheme listed here sets both service and default port. "file" gets only a service below, and
// any other valid scheme keeps AFX_INET_SERVICE_UNK and port 0 unless the address names a port.
constexpr SchemeInfo kSchemes[] = {
    {L"http", AFX_INET_SERVICE_HTTP, INTERNET_DEFAULT_HTTP_PORT},
    {L"https", AFX_INET_SERVICE_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
    {L"ftp", AFX_INET_SERVICE_FTP, INTERNET_DEFAULT_FTP_PORT},
};

// First character a letter, the rest ASCII letters, digits, '+', '-' or '.'; "svn+ssh" passes,
// while "1http" and an empty scheme fail.
bool valid_scheme(std::wstring_view s) {
    if (s.empty() || !std::iswalpha(static_cast<wint_t>(s[0]))) {
        return false;
    }
    for (wchar_t c : s) {
        if (!(c < 0x80 &&
              (std::iswalnum(static_cast<wint_t>(c)) || c == L'+' || c == L'-' || c == L'.'))) {
            return false;
        }
    }
    return true;
}

std::optional<INTERNET_PORT> parse_port(std::wstring_view text) {
    // Rejecting more than five digits here keeps value from overflowing: at most 99999, which the
    // range check below catches.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    // Port 0 is refused as well; e.g. "8080" gives 8080, while "65536" and "0" give nullopt.
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<INTERNET_PORT>(value);
}

} // namespace

std::optional<ParsedUrl> parse_url(std::wstring_view url) {
    // Blanks around an address typed or pasted somewhere do not belong to it.
    while (!url.empty() && std::iswspace(static_cast<wint_t>(url.front()))) {
        url.remove_prefix(1);
    }
    while (!url.empty() && std::iswspace(static_cast<wint_t>(url.back()))) {
        url.remove_suffix(1);
    }
    // The first "://" ends the scheme; text without one, such as "not an address", fails here.
    const auto colon = url.find(L"://");
    if (colon == std::wstring_view::npos || !valid_scheme(url.substr(0, colon))) {
        return std::nullopt;
    }
    ParsedUrl out;
    for (wchar_t c : url.substr(0, colon)) {
        // Lower-cased so that "HTTP" and "Http" match the table entries.
        out.scheme.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
    }
    for (const auto& s : kSchemes) {
        if (out.scheme == s.name) {
            out.service = s.service;
            out.port = s.port;
        }
    }
    if (out.scheme == L"file") {
        out.service = AFX_INET_SERVICE_FILE;
    }

    std::wstring_view rest = url.substr(colon + 3);
    // The authority ends at the first '/', '?' or '#'; e.g. "host:81?x=1" gives authority
    // "host:81" and object "?x=1", which the next step turns into "/?x=1".
    const auto authority_end = rest.find_first_of(L"/?#");
    std::wstring_view authority = rest.substr(0, authority_end);
    out.object = authority_end == std::wstring_view::npos ? L"" : rest.substr(authority_end);
    if (out.object.empty() || out.object[0] != L'/') {
        out.object.insert(0, 1, L'/');
    }

    // The last '@' ends the credentials, so an '@' inside the password stays in it; the user ends
    // at the first ':', and without one the password stays empty.
    if (const auto at = authority.rfind(L'@'); at != std::wstring_view::npos) {
        const std::wstring_view credentials = authority.substr(0, at);
        const auto sep = credentials.find(L':');
        out.user = credentials.substr(0, sep);
        if (sep != std::wstring_view::npos) {
            out.password = credentials.substr(sep + 1);
        }
        authority.remove_prefix(at + 1);
    }

    std::wstring_view host = authority;
    std::wstring_view port_text;
    bool has_port = false;
    // A bracketed IPv6 literal keeps its colons. Only a ':' directly after ']' starts a port;
    // anything else after ']' fails.
    if (!authority.empty() && authority[0] == L'[') {
        const auto close = authority.find(L']');
        if (close == std::wstring_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
        const std::wstring_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != L':') {
                return std::nullopt;
            }
            has_port = true;
            port_text = after.substr(1);
        }
    } else if (const auto c = authority.rfind(L':'); c != std::wstring_view::npos) {
        host = authority.substr(0, c);
        has_port = true;
        port_text = authority.substr(c + 1);
    }
    if (host.empty()) {
        return std::nullopt;
    }
    out.server = host;
    if (has_port) {
        const auto port = parse_port(port_text);
        if (!port) {
            return std::nullopt;
        }
        out.port = *port;
    }
    return out;
}

std::string encode_url_for_transfer(std::wstring_view url) {
    static const char hex[] = "0123456789ABCDEF";
    const std::string bytes = wide_to_utf8(url);
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        // Control characters, space, DEL and every byte of a multi-byte UTF-8 sequence are
        // encoded; e.g. a space becomes "%20" and a byte 0xC3 becomes "%C3". '%', '#' and '?' pass
        // unchanged.
        if (c <= 0x20 || c >= 0x7F) {
            out.push_back('%');
            // High nibble first, then low nibble, written as upper-case hex digits.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

} // namespace tv

BOOL AfxParseURL(LPCTSTR url, DWORD& service_type, CString& server, CString& object,
                 INTERNET_PORT& port) {
    // Set before parsing so that a failure reports AFX_INET_SERVICE_UNK; server, object and port
    // are then left untouched.
    service_type = AFX_INET_SERVICE_UNK;
    const auto parsed = url ? tv::parse_url(url) : std::nullopt;
    if (!parsed) {
        return FALSE;
    }
    // The user and password that parse_url found are not passed out.
    service_type = parsed->service;
    server = CString(parsed->server);
    object = CString(parsed->object);
    port = parsed->port;
    return TRUE;
}
