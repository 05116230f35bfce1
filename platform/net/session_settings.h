// What a session hands down to its connections and requests.
#pragma once

#include "net/transfer.h"

#include <string>

namespace tv::net {

struct SessionSettings {
    std::string agent;
    ProxyMode proxy_mode = ProxyMode::system;
    std::string proxy;
    std::string proxy_bypass;
    long connect_timeout_ms = 60000;
    long receive_timeout_ms = 60000;

    RequestOptions request(std::string url, std::string method) const {
        RequestOptions o;
        o.url = std::move(url);
        o.method = std::move(method);
        o.agent = agent;
        o.proxy_mode = proxy_mode;
        o.proxy = proxy;
        o.proxy_bypass = proxy_bypass;
        o.connect_timeout_ms = connect_timeout_ms;
        o.receive_timeout_ms = receive_timeout_ms;
        return o;
    }
};

// Header text as the callers pass it: lines separated by CR LF (or LF), of
// which the first `length` characters count (all of them for -1 or 0).
std::vector<std::string> split_header_lines(LPCTSTR text, long long length);
// The name of a "Name: value" line, without blanks.
std::string header_name(const std::string& line);

} // namespace tv::net
