// CInternetSession: agent text, proxy choice and timeouts shared by the
// requests it opens.
#pragma once

#include "base/cstring.h"
#include "net/inet_types.h"

#include <memory>

namespace tv::net {
struct SessionSettings;
}

class CHttpConnection;
class CHttpFile;

class CInternetSession {
public:
    // A null agent is the program's name. With PRE_CONFIG_INTERNET_ACCESS the
    // proxy comes from the environment (http_proxy, https_proxy, no_proxy).
    explicit CInternetSession(LPCTSTR agent = nullptr, DWORD_PTR context = 1,
                              DWORD access_type = PRE_CONFIG_INTERNET_ACCESS,
                              LPCTSTR proxy_name = nullptr, LPCTSTR proxy_bypass = nullptr,
                              DWORD flags = 0);
    virtual ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Sends a GET for an http or https address with the extra header lines and
    // waits for the response head; the caller deletes the file. Throws
    // CInternetException* when the address is not one of those or the server
    // cannot be reached. INTERNET_FLAG_NO_AUTO_REDIRECT stops at a redirect.
    CHttpFile* OpenURL(LPCTSTR url, DWORD_PTR context = 1,
                       DWORD flags = INTERNET_FLAG_TRANSFER_ASCII, LPCTSTR headers = nullptr,
                       DWORD headers_length = 0);
    // Nothing is contacted until a request is sent. Port 0 is the HTTP port.
    // The caller deletes the connection.
    CHttpConnection* GetHttpConnection(LPCTSTR server,
                                       INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR user = nullptr, LPCTSTR password = nullptr);
    CHttpConnection* GetHttpConnection(LPCTSTR server, DWORD flags, INTERNET_PORT port,
                                       LPCTSTR user = nullptr, LPCTSTR password = nullptr);

    // INTERNET_OPTION_CONNECT_TIMEOUT and INTERNET_OPTION_RECEIVE_TIMEOUT, in
    // milliseconds; they apply to requests opened afterwards.
    BOOL SetOption(DWORD option, DWORD value, DWORD flags = 0);
    BOOL QueryOption(DWORD option, DWORD& value) const;

    // Later OpenURL and GetHttpConnection calls throw or fail; files and
    // connections opened before stay usable until they are deleted.
    virtual void Close();
    DWORD_PTR GetContext() const { return context_; }

private:
    std::shared_ptr<tv::net::SessionSettings> settings_;
    DWORD_PTR context_;
    bool closed_ = false;
};
