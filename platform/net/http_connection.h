// CHttpConnection: a server and port of a session, from which requests open.
#pragma once

#include "base/cstring.h"
#include "net/inet_types.h"

#include <memory>

namespace tv::net {
struct SessionSettings;
}

class CHttpFile;

class CHttpConnection {
public:
    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // A request that is not sent yet: add headers, then SendRequest. The
    // caller deletes it. Returns nullptr for an unknown verb number or after
    // Close. Referrer, accept types and version may be nullptr.
    CHttpFile* OpenRequest(int verb, LPCTSTR object_name, LPCTSTR referrer = nullptr,
                           DWORD_PTR context = 1, LPCTSTR* accept_types = nullptr,
                           LPCTSTR version = nullptr, DWORD flags = INTERNET_FLAG_EXISTING_CONNECT);
    CHttpFile* OpenRequest(LPCTSTR verb, LPCTSTR object_name, LPCTSTR referrer = nullptr,
                           DWORD_PTR context = 1, LPCTSTR* accept_types = nullptr,
                           LPCTSTR version = nullptr, DWORD flags = INTERNET_FLAG_EXISTING_CONNECT);
    void Close();

    CString GetServerName() const { return server_; }
    INTERNET_PORT GetPort() const { return port_; }

private:
    friend class CInternetSession;
    CHttpConnection(std::shared_ptr<const tv::net::SessionSettings> settings, CString server,
                    INTERNET_PORT port, CString user, CString password, bool secure);

    std::shared_ptr<const tv::net::SessionSettings> settings_;
    CString server_;
    INTERNET_PORT port_;
    CString user_;
    CString password_;
    bool secure_;
    bool closed_ = false;
};
