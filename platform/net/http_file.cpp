/*
 * Holds one HTTP request and then its response. Before sending, header lines are collected in the
 * request options as UTF-8 "Name: value" strings, with names compared case-insensitively.
 * SendRequest merges extra headers, attaches an optional body and starts a Transfer, which Read,
 * Seek, GetLength and the status query then use. Failures of the send and read calls are thrown as
 * internet exceptions through fail, while AddRequestHeaders and QueryInfoStatusCode report through
 * SetLastError and FALSE. Close drops the transfer, after which the read calls throw.
 */
#include "net/http_file.h"

#include "base/codepage.h"
#include "net/internet_exception.h"
#include "net/session_settings.h"
#include "net/transfer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace tv::net {

// A length of zero or less means up to the terminator. Example: "A: 1\r\nB: 2" gives "A: 1" and
// "B: 2".
std::vector<std::string> split_header_lines(LPCTSTR text, long long length) {
    std::vector<std::string> lines;
    if (!text) {
        return lines;
    }
    const std::size_t full = std::wcslen(text);
    const std::size_t n = length <= 0 ? full : std::min(full, static_cast<std::size_t>(length));
    const std::string bytes = tv::wide_to_utf8(std::wstring_view(text, n));
    std::size_t start = 0;
    // The <= lets the text after the last newline be handled; when start equals the size, the
    // empty line is simply skipped.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line without a colon is no header; an empty one ends the block.
        if (line.find(':') != std::string::npos) {
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

// Example: "Host : x" gives "Host"; leading blanks stay part of the name.
std::string header_name(const std::string& line) {
    std::string name = line.substr(0, line.find(':'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.pop_back();
    }
    return name;
}

} // namespace tv::net

namespace {

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// True when only blanks or tabs follow the colon, as in "X-A:  ".
bool empty_value(const std::string& line) {
    const auto colon = line.find(':');
    return line.find_first_not_of(" \t", colon + 1) == std::string::npos;
}

} // namespace

CHttpFile::CHttpFile(std::unique_ptr<tv::net::RequestOptions> options, CString verb, CString object,
                     CString url, DWORD_PTR context)
    : options_(std::move(options)), verb_(std::move(verb)), object_(std::move(object)),
      url_(std::move(url)), context_(context) {}

CHttpFile::~CHttpFile() = default;

void CHttpFile::fail(DWORD error) const {
    AfxThrowInternetException(context_, error);
}

BOOL CHttpFile::AddRequestHeaders(LPCTSTR headers, DWORD flags, int length) {
    // Headers can only be added before sending and before Close.
    if (transfer_ || closed_) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    auto& list = options_->headers;
    for (auto& line : tv::net::split_header_lines(headers, length)) {
        const std::string name = tv::net::header_name(line);
        const auto same = [&](const std::string& l) {
            return same_name(tv::net::header_name(l), name);
        };
        // Whether the name exists is checked before the line changes the list.
        const bool present = std::any_of(list.begin(), list.end(), same);
        // Replace removes every header of that name and re-adds the line only if its value is
        // non-empty and the name existed or ADD is set, so an empty value deletes the header.
        if (flags & HTTP_ADDREQ_FLAG_REPLACE) {
            list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
            if (!empty_value(line) && (present || (flags & HTTP_ADDREQ_FLAG_ADD))) {
                list.push_back(std::move(line));
            }
        } else if ((flags & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && present) {
            // Lines earlier in the same block stay added when a later one fails here.
            SetLastError(ERROR_HTTP_HEADER_ALREADY_EXISTS);
            return FALSE;
        } else {
            list.push_back(std::move(line));
        }
    }
    return TRUE;
}

BOOL CHttpFile::AddRequestHeaders(CString& headers, DWORD flags) {
    return AddRequestHeaders(headers.GetString(), flags, headers.GetLength());
}

BOOL CHttpFile::SendRequest(LPCTSTR headers, DWORD headers_length, LPVOID optional,
                            DWORD optional_length) {
    if (closed_) {
        fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    // A length of (DWORD)-1 becomes -1, which split_header_lines reads as "up to the terminator".
    const long long length = headers_length == static_cast<DWORD>(-1) ? -1 : headers_length;
    auto& list = options_->headers;
    for (auto& line : tv::net::split_header_lines(headers, length)) {
        const std::string name = tv::net::header_name(line);
        // Headers passed to SendRequest replace any of the same name that are already set.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::string& l) {
                                      return same_name(tv::net::header_name(l), name);
                                  }),
                   list.end());
        list.push_back(std::move(line));
    }
    // Without a new body, any body already in the options is kept for this send.
    if (optional && optional_length > 0) {
        options_->body.assign(static_cast<const char*>(optional), optional_length);
        options_->has_body = true;
    }
    send();
    return TRUE;
}

BOOL CHttpFile::SendRequest(CString& headers, LPVOID optional, DWORD optional_length) {
    return SendRequest(headers.GetString(), static_cast<DWORD>(headers.GetLength()), optional,
                       optional_length);
}

void CHttpFile::send() {
    // Sending again starts a fresh exchange with the same request.
    transfer_ = std::make_unique<tv::net::Transfer>(*options_);
    position_ = 0;
    if (const DWORD error = transfer_->start()) {
        // The failed transfer is dropped before throwing, so status and read calls then report a
        // state error.
        transfer_.reset();
        fail(error);
    }
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status_code) const {
    if (!transfer_) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    status_code = static_cast<DWORD>(transfer_->status());
    return TRUE;
}

UINT CHttpFile::Read(void* buffer, UINT count) {
    if (!transfer_ || closed_) {
        fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    // A zero count returns 0 without checking the buffer.
    if (count == 0) {
        return 0;
    }
    if (!buffer) {
        fail(ERROR_INVALID_PARAMETER);
    }
    DWORD error = 0;
    const std::size_t n = transfer_->read(buffer, count, error);
    if (error) {
        fail(error);
    }
    position_ += n;
    return static_cast<UINT>(n);
}

ULONGLONG CHttpFile::Seek(LONGLONG offset, UINT from) {
    if (!transfer_ || closed_) {
        fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    // Only no-op seeks work: end with offset 0 reports the content length (0 if unknown) without
    // moving; current reports the position; begin succeeds only at the current position. After 100
    // bytes, Seek(100, begin) returns 100 and Seek(0, begin) throws.
    if (offset == 0 && from == CFile::end) {
        return transfer_->content_length().value_or(0);
    }
    if (offset == 0 && from == CFile::current) {
        return position_;
    }
    if (from == CFile::begin && offset >= 0 && static_cast<ULONGLONG>(offset) == position_) {
        return position_;
    }
    fail(ERROR_INTERNET_INVALID_OPERATION);
}

ULONGLONG CHttpFile::GetLength() const {
    if (!transfer_ || closed_) {
        fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    DWORD error = 0;
    // This reports what the transfer has available now, not the total content length.
    const std::size_t n = transfer_->available(error);
    if (error) {
        fail(error);
    }
    return n;
}

void CHttpFile::Close() {
    transfer_.reset();
    closed_ = true;
}
