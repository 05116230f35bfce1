/*
 * Builds HTTP requests for one server of a session. The numbered OpenRequest maps a verb number to
 * its text and forwards to the string overload. That overload checks the connection state and the
 * verb, then assembles an absolute URL from the scheme, optional credentials, server, port and
 * object path. Shared session settings turn that URL into request options, extended with Referer
 * and Accept headers, which the returned unsent CHttpFile owns. Close only marks the connection,
 * so later OpenRequest calls fail.
 */
#include "net/http_connection.h"

#include "base/codepage.h"
#include "net/http_file.h"
#include "net/parse_url.h"
#include "net/session_settings.h"

#include <cwctype>

namespace {

// Verb numbers of OpenRequest, in the order the framework numbers them.
const wchar_t* verb_text(int verb) {
    // Unmapped numbers return nullptr, and the caller reports ERROR_INVALID_PARAMETER.
    switch (verb) {
    case HTTP_VERB_POST:
        return L"POST";
    case HTTP_VERB_GET:
        return L"GET";
    case HTTP_VERB_HEAD:
        return L"HEAD";
    case HTTP_VERB_PUT:
        return L"PUT";
    case HTTP_VERB_DELETE:
        return L"DELETE";
    default:
        return nullptr;
    }
}

// A verb must be non-empty and consist only of ASCII letters, so "GET" passes and "GET " or "X-1"
// fail.
bool plain_token(LPCTSTR text) {
    if (!text || !*text) {
        return false;
    }
    for (; *text; ++text) {
        if (*text >= 0x80 || !std::iswalpha(static_cast<wint_t>(*text))) {
            return false;
        }
    }
    return true;
}

} // namespace

CHttpConnection::CHttpConnection(std::shared_ptr<const tv::net::SessionSettings> settings,
                                 CString server, INTERNET_PORT port, CString user, CString password,
                                 bool secure)
    : settings_(std::move(settings)), server_(std::move(server)), port_(port),
      user_(std::move(user)), password_(std::move(password)), secure_(secure) {}

CHttpConnection::~CHttpConnection() = default;

void CHttpConnection::Close() {
    closed_ = true;
}

CHttpFile* CHttpConnection::OpenRequest(int verb, LPCTSTR object_name, LPCTSTR referrer,
                                        DWORD_PTR context, LPCTSTR* accept_types, LPCTSTR version,
                                        DWORD flags) {
    const wchar_t* text = verb_text(verb);
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenRequest(text, object_name, referrer, context, accept_types, version, flags);
}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR verb, LPCTSTR object_name, LPCTSTR referrer,
                                        DWORD_PTR context, LPCTSTR* accept_types,
                                        LPCTSTR /*version*/, DWORD flags) {
    // A closed connection takes priority over a bad verb when choosing the error code.
    if (closed_ || !plain_token(verb)) {
        SetLastError(closed_ ? ERROR_INTERNET_INCORRECT_HANDLE_STATE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A null or empty object becomes "/", and "index.html" becomes "/index.html".
    std::wstring object = object_name && *object_name ? object_name : L"/";
    if (object[0] != L'/') {
        object.insert(0, 1, L'/');
    }
    std::wstring url = secure_ ? L"https://" : L"http://";
    if (!user_.IsEmpty()) {
        url += user_.str();
        if (!password_.IsEmpty()) {
            url += L':' + password_.str();
        }
        url += L'@';
    }
    const bool ipv6 = server_.Find(L':') >= 0;
    url += ipv6 ? L"[" + server_.str() + L"]" : server_.str();
    url += L':' + std::to_wstring(port_) + object;

    auto options = std::make_unique<tv::net::RequestOptions>(
        settings_->request(tv::encode_url_for_transfer(url), tv::wide_to_utf8(verb)));
    // Redirects are followed unless INTERNET_FLAG_NO_AUTO_REDIRECT is set.
    options->follow_redirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    if (referrer && *referrer) {
        options->headers.push_back("Referer: " + tv::wide_to_utf8(referrer));
    }
    if (accept_types && *accept_types) {
        std::string accept;
        // The accept list ends at its first null entry, and its entries are joined with ", ".
        for (LPCTSTR* t = accept_types; *t; ++t) {
            accept += (accept.empty() ? "" : ", ") + tv::wide_to_utf8(*t);
        }
        options->headers.push_back("Accept: " + accept);
    }
    // The version argument is unused, and the caller owns the returned file.
    return new CHttpFile(std::move(options), verb, CString(object), CString(url), context);
}
