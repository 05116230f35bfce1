// One HTTP exchange over libcurl, driven on demand from the caller's thread.
// Nothing runs in the background: start() pumps until the response head has
// arrived, read() pumps until bytes are there. The body passes through a
// bounded buffer (libcurl is paused when it is full), so memory stays flat
// however large the body is.
#pragma once

#include "base/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tv::net {

enum class ProxyMode { system, direct, named };

struct RequestOptions {
    std::string url; // already encoded for the wire
    std::string method = "GET";
    std::vector<std::string> headers; // "Name: value" lines
    std::string body;
    bool has_body = false;
    std::string agent;
    ProxyMode proxy_mode = ProxyMode::system;
    std::string proxy;
    std::string proxy_bypass;
    bool follow_redirects = true;
    long connect_timeout_ms = 60000;
    long receive_timeout_ms = 60000;
};

class Transfer {
public:
    // Upper bound of body bytes held between libcurl and the reader.
    static constexpr std::size_t buffer_limit = 256 * 1024;

    explicit Transfer(RequestOptions options);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sends the request and waits for the final response head. Returns 0 or
    // an internet error code (ERROR_INTERNET_...).
    DWORD start();
    long status() const { return status_; }
    std::optional<std::uint64_t> content_length() const { return content_length_; }

    // Fills `dst` with `size` body bytes, fewer only at the end of the body
    // (0 once it has ended). `error` is set when the transfer failed before
    // any byte of this call arrived.
    std::size_t read(void* dst, std::size_t size, DWORD& error);
    // Waits for body bytes and returns how many can be read without waiting;
    // 0 at the end of the body or on failure (then `error` is set).
    std::size_t available(DWORD& error);
    // Bytes held in the buffer right now (for tests of the memory bound).
    std::size_t buffered() const { return buffer_.size() - buffer_pos_; }

private:
    struct Impl;
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    bool fill(DWORD& error);
    void pump();

    RequestOptions options_;
    std::unique_ptr<Impl> impl_;
    std::string buffer_;
    std::size_t buffer_pos_ = 0;
    long status_ = 0;
    std::optional<std::uint64_t> content_length_;
    bool head_done_ = false;
    bool saw_location_ = false;
    bool paused_ = false;
    bool done_ = false;
    int result_ = 0; // CURLcode of a finished transfer
};

// The internet error code for a libcurl result.
DWORD error_from_curl(int code);

} // namespace tv::net
