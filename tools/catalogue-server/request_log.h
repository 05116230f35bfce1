// One JSON line per form request: method, path, query, headers and the raw body
// (as text and as hex, so that tests can compare it byte for byte).
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tv::catalogue {

struct LoggedRequest {
    std::string server; // "package" or "api"
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class RequestLog {
public:
    // False when the file cannot be opened for appending.
    bool open(const std::string& path);
    void write(const LoggedRequest& request);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::mutex mutex_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

// A JSON string literal of `text`; valid UTF-8 passes through, other bytes
// become U+FFFD.
std::string json_string(const std::string& text);
std::string to_json(const LoggedRequest& request);

} // namespace tv::catalogue
