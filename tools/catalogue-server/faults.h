// Fault switches for tests. Any GET that serves a body honours them, either
// from its own query or from a fault stored for its path by the control
// endpoint:
//
//   tv_status=N    answer status N with a short text body
//   tv_drop=N      announce the whole length, send N body bytes, close
//   tv_chunked=1   chunked encoding, no Content-Length
//   tv_nolength=1  no Content-Length; the body ends when the connection closes
//   tv_slow=MS     wait MS milliseconds before each chunk
//   tv_chunk=N     chunk size in bytes (default 16384)
#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tv::catalogue {

struct Fault {
    int status = 0; // 0: none
    std::optional<std::uint64_t> drop_after;
    bool chunked = false;
    bool no_length = false;
    int slow_ms = 0;
    std::size_t chunk = 16384;

    bool any() const { return status != 0 || drop_after || chunked || no_length || slow_ms > 0; }
};

// The switches among `params`; false with `error` set for a bad value.
bool parse_fault(const httplib::Params& params, Fault& fault, std::string& error);

// Faults stored per path by POST /_control/fault?path=P&tv_...; cleared by
// POST /_control/clear.
class FaultTable {
public:
    void set(const std::string& path, const Fault& fault);
    void clear();
    std::optional<Fault> find(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

// Reads `size` bytes at `offset` of a body into `out`; false on failure.
using BodySource = std::function<bool(std::uint64_t offset, std::size_t size, char* out)>;

// Sets `res` to serve a body of `size` bytes from `source` with `fault` applied.
void serve_body(httplib::Response& res, std::uint64_t size, const std::string& content_type,
                BodySource source, const Fault& fault);

} // namespace tv::catalogue
