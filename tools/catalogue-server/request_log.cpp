/*
 * Formats each form request as one JSON object and appends it as a line to a log file. json_string
 * first normalises the text through a wide-character round trip, then escapes it. to_json adds the
 * body a second time as hex, so bytes lost in that normalisation can still be compared. RequestLog
 * serialises writes from both server threads with a mutex.
 */
#include "request_log.h"

#include "base/codepage.h"

namespace tv::catalogue {

std::string json_string(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    const std::string valid = tv::wide_to_utf8(tv::utf8_to_wide(text));
    std::string out = "\"";
    for (unsigned char c : valid) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

std::string to_json(const LoggedRequest& r) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "{\"server\":" + json_string(r.server) +
                      ",\"method\":" + json_string(r.method) + ",\"path\":" + json_string(r.path) +
                      ",\"query\":" + json_string(r.query) + ",\"headers\":[";
    for (std::size_t i = 0; i < r.headers.size(); ++i) {
        // Each header is a two-element array rather than an object member, so order and repeated
        // names survive.
        out += (i ? ",[" : "[") + json_string(r.headers[i].first) + "," +
               json_string(r.headers[i].second) + "]";
    }
    out += "],\"body\":" + json_string(r.body) + ",\"body_hex\":\"";
    // Two lowercase hex digits per byte. For example, a body of bytes 0xFF 0x00 gives "ff00".
    for (unsigned char c : r.body) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out + "\"}";
}

bool RequestLog::open(const std::string& path) {
    // "ab" appends, so lines from earlier runs stay in the file.
    file_.reset(std::fopen(path.c_str(), "ab"));
    return file_ != nullptr;
}

void RequestLog::write(const LoggedRequest& request) {
    // The line is built before the lock is taken, so only the write itself is serialised.
    const std::string line = to_json(request) + "\n";
    std::lock_guard lock(mutex_);
    // Without a successful open, every write is dropped.
    if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_.get());
        // Tests read the log while the server runs.
        std::fflush(file_.get());
    }
}

} // namespace tv::catalogue
