/*
 * Implements the session, which owns the request settings (agent, proxy choice, timeouts) and
 * creates requests and connections from them. The constructor fills a SessionSettings object held
 * by shared_ptr, and each GetHttpConnection hands that same pointer to the connection it creates.
 * OpenURL copies the current values into a RequestOptions, so only requests built after a
 * SetOption call see the new timeouts. OpenURL checks the address, builds a GET, sends it at once
 * and gives the file to the caller. Close only sets a flag that later calls check.
 */
#include "net/internet_session.h"

#include "base/codepage.h"
#include "base/folders.h"
#include "net/http_connection.h"
#include "net/http_file.h"
#include "net/internet_exception.h"
#include "net/parse_url.h"
#include "net/session_settings.h"

#include <cstring>

namespace {

// Gives the last path component of the running executable, or the whole path when it has no slash;
// used as the agent when the caller gives none.
std::string program_name() {
    const std::string path = tv::executable_path();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD access_type,
                                   LPCTSTR proxy_name, LPCTSTR proxy_bypass, DWORD /*flags*/)
    : settings_(std::make_shared<tv::net::SessionSettings>()), context_(context) {
    // An empty agent string counts as absent, just like null.
    settings_->agent = agent && *agent ? tv::wide_to_utf8(agent) : program_name();
    // Any other access type, and PROXY without a name, leave proxy_mode at the settings' default
    // ProxyMode::system.
    if (access_type == INTERNET_OPEN_TYPE_DIRECT) {
        settings_->proxy_mode = tv::net::ProxyMode::direct;
    } else if (access_type == INTERNET_OPEN_TYPE_PROXY && proxy_name && *proxy_name) {
        settings_->proxy_mode = tv::net::ProxyMode::named;
        settings_->proxy = tv::wide_to_utf8(proxy_name);
        // The bypass list is separated by blanks or semicolons; libcurl wants commas.
        std::string bypass = proxy_bypass ? tv::wide_to_utf8(proxy_bypass) : std::string();
        // e.g. "a;b c" becomes "a,b,c"; each separator is replaced in place, so the length never
        // changes.
        for (char& c : bypass) {
            if (c == ';' || c == ' ') {
                c = ',';
            }
        }
        settings_->proxy_bypass = bypass;
    }
}

CInternetSession::~CInternetSession() {
    Close();
}

void CInternetSession::Close() {
    closed_ = true;
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value, DWORD /*flags*/) {
    // A closed session refuses options with FALSE and sets no last error.
    if (closed_) {
        return FALSE;
    }
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        // Stored in the shared settings, so it reaches only requests whose options are built after
        // this call.
        settings_->connect_timeout_ms = static_cast<long>(value);
        return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        settings_->receive_timeout_ms = static_cast<long>(value);
        return TRUE;
    default:
        // Only the two timeouts are supported; any other option reports
        // ERROR_INTERNET_INVALID_OPTION through the last error.
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return FALSE;
    }
}

// Also works on a closed session, unlike SetOption; an unknown option gives FALSE and leaves value
// untouched.
BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const {
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        value = static_cast<DWORD>(settings_->connect_timeout_ms);
        return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        value = static_cast<DWORD>(settings_->receive_timeout_ms);
        return TRUE;
    default:
        return FALSE;
    }
}

CHttpFile* CInternetSession::OpenURL(LPCTSTR url, DWORD_PTR context, DWORD flags, LPCTSTR headers,
                                     DWORD headers_length) {
    // The order of checks decides the error code: closed session first, then an unparsable
    // address, then a scheme other than http or https. An ftp address parses but is refused here.
    if (closed_) {
        AfxThrowInternetException(context, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    const auto parsed = url ? tv::parse_url(url) : std::nullopt;
    if (!parsed) {
        AfxThrowInternetException(context, ERROR_INTERNET_INVALID_URL);
    }
    if (parsed->service != AFX_INET_SERVICE_HTTP && parsed->service != AFX_INET_SERVICE_HTTPS) {
        AfxThrowInternetException(context, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    auto options = std::make_unique<tv::net::RequestOptions>(
        settings_->request(tv::encode_url_for_transfer(url), "GET"));
    options->follow_redirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    // (DWORD)-1 must become -1 before widening, or it would read as 4294967295 characters;
    // split_header_lines takes -1 and 0 as the whole text.
    const long long length = headers_length == static_cast<DWORD>(-1) ? -1 : headers_length;
    for (auto& line : tv::net::split_header_lines(headers, length)) {
        options->headers.push_back(std::move(line));
    }
    // The unique_ptr frees the file when send() throws; release() hands ownership to the caller
    // only after a send that succeeded.
    std::unique_ptr<CHttpFile> file(
        new CHttpFile(std::move(options), CString(L"GET"), CString(parsed->object), url, context));
    file->send();
    return file.release();
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, INTERNET_PORT port,
                                                     LPCTSTR user, LPCTSTR password) {
    // Flags 0 means plain HTTP, so an invalid port later becomes the HTTP default.
    return GetHttpConnection(server, DWORD{0}, port, user, password);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, DWORD flags,
                                                     INTERNET_PORT port, LPCTSTR user,
                                                     LPCTSTR password) {
    // A closed session or a null or empty server name returns null with the reason in the last
    // error, instead of throwing as OpenURL does.
    if (closed_ || !server || !*server) {
        SetLastError(closed_ ? ERROR_INTERNET_INCORRECT_HANDLE_STATE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    // e.g. port 0 with INTERNET_FLAG_SECURE becomes the HTTPS default and without it the HTTP
    // default; an explicit port is kept.
    if (port == INTERNET_INVALID_PORT_NUMBER) {
        port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    }
    // Null credentials become empty strings, so the connection always receives valid text
    // pointers.
    return new CHttpConnection(settings_, server, port, user ? user : L"",
                               password ? password : L"", secure);
}
