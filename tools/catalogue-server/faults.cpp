/*
 * Parses the tv_ fault switches and applies a Fault to an outgoing body. parse_fault layers the
 * switches onto the Fault it is given, so a stored fault can be overridden by a request's own
 * query. FaultTable holds one Fault per path behind a mutex for all server threads. serve_body
 * either answers with the injected status or installs an httplib content provider that pulls the
 * body chunk by chunk from a BodySource.
 */
#include "faults.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tv::catalogue {
namespace {

// True only when the whole text is a number of type T. For example, "12x", an empty string or an
// out-of-range value all fail.
template <typename T> bool parse_number(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool parse_fault(const httplib::Params& params, Fault& fault, std::string& error) {
    // Keys that are not switches, such as path on the control endpoint, are skipped. A repeated
    // switch keeps its last value.
    for (const auto& [key, value] : params) {
        bool ok = true;
        if (key == "tv_status") {
            // tv_status=0 fails this range check, so a query cannot switch off a status stored for
            // the path.
            ok = parse_number(value, fault.status) && fault.status >= 100 && fault.status <= 599;
        } else if (key == "tv_drop") {
            std::uint64_t n = 0;
            ok = parse_number(value, n);
            fault.drop_after = n;
        } else if (key == "tv_chunked") {
            // Any value other than "0" turns the switch on, including an empty value.
            fault.chunked = value != "0";
        } else if (key == "tv_nolength") {
            fault.no_length = value != "0";
        } else if (key == "tv_slow") {
            ok = parse_number(value, fault.slow_ms) && fault.slow_ms >= 0 && fault.slow_ms <= 60000;
        } else if (key == "tv_chunk") {
            // This bounds the per-response buffer that serve_body allocates at 1u << 24 bytes,
            // which is 16777216.
            ok = parse_number(value, fault.chunk) && fault.chunk > 0 && fault.chunk <= (1u << 24);
        }
        if (!ok) {
            error = "bad value for " + key + ": " + value;
            return false;
        }
    }
    return true;
}

void FaultTable::set(const std::string& path, const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Returns a copy, so the caller can change it after the lock is released.
std::optional<Fault> FaultTable::find(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(path);
    return it == faults_.end() ? std::nullopt : std::optional<Fault>(it->second);
}

void serve_body(httplib::Response& res, std::uint64_t size, const std::string& content_type,
                BodySource source, const Fault& fault) {
    if (fault.status != 0) {
        res.status = fault.status;
        res.set_content("status " + std::to_string(fault.status) + " on request\n",
                        "text/plain; charset=utf-8");
        return;
    }
    // With size 1000 and tv_drop=300, limit is 300. A tv_drop at or above size leaves limit at
    // size and no drop.
    const std::uint64_t limit = std::min(size, fault.drop_after.value_or(size));
    // Without a length the body ends with the connection; httplib would keep
    // it open after done(), so such a body ends the way a drop does.
    const bool drops = limit < size || (fault.no_length && !fault.chunked);
    const std::size_t chunk = fault.chunk;
    const int slow_ms = fault.slow_ms;
    // One chunk buffer per response, shared by the provider's calls.
    auto buffer = std::make_shared<std::vector<char>>(chunk);
    // httplib passes the offset it has reached. With limit 300 and chunk 16384, the first call
    // writes 300 bytes, and the call at offset 300 either ends the body or drops the connection.
    auto provide = [=](std::size_t offset, httplib::DataSink& sink) -> bool {
        if (offset >= limit) {
            if (drops) {
                return false; // httplib closes the connection mid-body
            }
            sink.done();
            return true;
        }
        if (slow_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(slow_ms));
        }
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - offset));
        if (!source(offset, n, buffer->data())) {
            return false;
        }
        return sink.write(buffer->data(), n);
    };
    if (fault.chunked) {
        res.set_chunked_content_provider(content_type, provide);
    } else if (fault.no_length) {
        res.set_header("Connection", "close");
        res.set_content_provider(content_type, provide);
    } else {
        // The announced length is the full size even when limit is smaller, so a drop leaves the
        // client short of Content-Length.
        res.set_content_provider(
            static_cast<std::size_t>(size), content_type,
            [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return provide(offset, sink);
            });
    }
}

} // namespace tv::catalogue
