// CHttpFile: one HTTP request and its response, read as a stream.
#pragma once

#include "base/cstring.h"
#include "net/cfile.h"
#include "net/inet_types.h"

#include <memory>
#include <string>
#include <vector>

namespace tv::net {
class Transfer;
struct RequestOptions;
} // namespace tv::net

class CHttpConnection;
class CInternetSession;

class CHttpFile : public CFile {
public:
    ~CHttpFile() override;

    // Adds "Name: value" lines (CR LF separated; `length` -1 for a terminated
    // text) to a request that has not been sent. HTTP_ADDREQ_FLAG_ADD_IF_NEW
    // fails for a name that is already there, HTTP_ADDREQ_FLAG_REPLACE
    // replaces it (an empty value removes it), HTTP_ADDREQ_FLAG_ADD adds.
    BOOL AddRequestHeaders(LPCTSTR headers, DWORD flags = HTTP_ADDREQ_FLAG_ADD_IF_NEW,
                           int length = -1);
    BOOL AddRequestHeaders(CString& headers, DWORD flags = HTTP_ADDREQ_FLAG_ADD_IF_NEW);

    // Sends the request with extra header lines (they replace earlier lines of
    // the same name; a length of 0 or -1 takes the text up to its terminator)
    // and the body bytes, and waits for the response head. Throws
    // CInternetException* when the server cannot be reached or answers no
    // HTTP. Any status, 404 and 500 included, is a successful send.
    BOOL SendRequest(LPCTSTR headers = nullptr, DWORD headers_length = 0, LPVOID optional = nullptr,
                     DWORD optional_length = 0);
    BOOL SendRequest(CString& headers, LPVOID optional = nullptr, DWORD optional_length = 0);

    // FALSE before the request was sent.
    BOOL QueryInfoStatusCode(DWORD& status_code) const;

    // Reads `count` body bytes, waiting for them as the framework does; fewer
    // only at the end of the body, 0 after it. So one read of 260 bytes gets
    // a short text whole, however the server cut it into packets. Throws
    // CInternetException* when the transfer breaks off (a dropped connection,
    // a body shorter than its Content-Length); bytes that arrived before the
    // break are returned first.
    UINT Read(void* buffer, UINT count) override;
    // The stream cannot move. Seek(0, CFile::end) gives the body's total size
    // from Content-Length without moving (0 when the server sends none);
    // Seek(0, CFile::current) gives the read position, and Seek(0, CFile::begin)
    // before the first read is a no-op giving 0.
    // Any other seek throws CInternetException* (ERROR_INTERNET_INVALID_OPERATION).
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    // The number of body bytes that can be read without waiting; waits for
    // data when none is there yet and gives 0 at the end of the body.
    ULONGLONG GetLength() const override;
    // Ends the transfer; reading afterwards throws.
    void Close() override;

    CString GetVerb() const { return verb_; }
    CString GetFileURL() const { return url_; }

private:
    friend class CHttpConnection;
    friend class CInternetSession;

    CHttpFile(std::unique_ptr<tv::net::RequestOptions> options, CString verb, CString object,
              CString url, DWORD_PTR context);
    void send();
    [[noreturn]] void fail(DWORD error) const;

    std::unique_ptr<tv::net::RequestOptions> options_;
    std::unique_ptr<tv::net::Transfer> transfer_;
    CString verb_;
    CString object_;
    CString url_;
    DWORD_PTR context_;
    ULONGLONG position_ = 0;
    bool closed_ = false;
};
