/*
 * Runs one HTTP request through a libcurl easy handle inside a multi handle, entirely on the
 * caller's thread. start() sets the options, attaches the handle and calls pump() until the final
 * response head is in or the transfer ends. read() and available() go through fill(), which pumps
 * until body bytes sit in buffer_. on_body appends to that buffer and pauses libcurl when it would
 * grow past buffer_limit, and fill() resumes libcurl once the reader has emptied it. Both
 * callbacks reach the Transfer's fields through the this pointer that start() registers.
 */
#include "net/transfer.h"

#include "net/inet_types.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tv::net {
namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// curl_global_init runs once per process, whichever thread starts the first transfer; call_once
// makes concurrent first callers wait for it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Compares without regard to case, so "expect: 100-continue" matches "Expect:"; a text shorter
// than the prefix is false.
bool starts_with_nocase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

} // namespace

struct Transfer::Impl {
    // Destroyed in reverse order: the easy handle first, then the multi
    // handle, and the header list only once no handle refers to it.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::unique_ptr<CURLM, MultiDeleter> multi;
    std::unique_ptr<CURL, EasyDeleter> easy;
    // Set only after curl_multi_add_handle succeeds, so the destructor detaches the easy handle
    // only if it was added, and before either handle is cleaned up.
    bool attached = false;

    ~Impl() {
        if (attached) {
            curl_multi_remove_handle(multi.get(), easy.get());
        }
    }
};

// Maps libcurl results to internet error codes. Both resolve failures give
// ERROR_INTERNET_NAME_NOT_RESOLVED, and any code not listed gives ERROR_INTERNET_INTERNAL_ERROR.
DWORD error_from_curl(int code) {
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

Transfer::Transfer(RequestOptions options) : options_(std::move(options)) {}

Transfer::~Transfer() = default;

DWORD Transfer::start() {
    global_init();
    impl_ = std::make_unique<Impl>();
    impl_->multi.reset(curl_multi_init());
    impl_->easy.reset(curl_easy_init());
    if (!impl_->multi || !impl_->easy) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    CURL* h = impl_->easy.get();
    curl_easy_setopt(h, CURLOPT_URL, options_.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only http and https are accepted, for the first URL and for every redirect target; any other
    // scheme ends with CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options_.follow_redirects ? 1L : 0L);
    // An eleventh redirect fails with CURLE_TOO_MANY_REDIRECTS, which is reported as
    // ERROR_HTTP_REDIRECT_FAILED.
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
    // A receive timeout: a response that stalls for that long fails. Paused
    // transfers (the reader is slow) are not counted by libcurl.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, at least 1: 60000 ms gives 60 s, and 500 ms gives 0, which is raised to 1 s.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, options_.receive_timeout_ms / 1000));
    curl_easy_setopt(h, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    // The callbacks are static, so this pointer is their only way back to the Transfer.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    switch (options_.proxy_mode) {
    case ProxyMode::system:
        break; // libcurl reads http_proxy, HTTPS_PROXY, no_proxy itself
    case ProxyMode::direct:
        // An empty proxy string switches off every proxy, including those from the environment.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        break;
    case ProxyMode::named:
        curl_easy_setopt(h, CURLOPT_PROXY, options_.proxy.c_str());
        curl_easy_setopt(h, CURLOPT_NOPROXY, options_.proxy_bypass.c_str());
        break;
    }

    curl_slist* list = nullptr;
    bool has_expect = false;
    for (const auto& line : options_.headers) {
        list = curl_slist_append(list, line.c_str());
        has_expect = has_expect || starts_with_nocase(line, "Expect:");
    }
    // libcurl would hold back a larger body for a "100 Continue" first.
    if (options_.has_body && !has_expect) {
        // An "Expect:" line with no value drops the header libcurl would add, so the body goes out
        // at once.
        list = curl_slist_append(list, "Expect:");
    }
    // With no headers and no body, list stays null and no custom header is sent.
    impl_->headers.reset(list);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);

    if (options_.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (options_.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (options_.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else {
        // Any other method string is sent as written, e.g. "PUT" or "DELETE".
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, options_.method.c_str());
    }
    if (options_.has_body || options_.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(options_.body.size()));
        // POSTFIELDS keeps only the pointer, so the body must live in options_ for the whole
        // transfer. The explicit size lets an empty body, or one with NUL bytes, go out as it is.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, options_.body.data());
    }

    if (curl_multi_add_handle(impl_->multi.get(), h) != CURLM_OK) {
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
    impl_->attached = true;

    // head_done_ is set by on_header at the final head or by on_body at the first body byte.
    while (!head_done_ && !done_) {
        pump();
    }
    // A body that broke off after a complete head is the reader's failure:
    // the request itself was answered, and the bytes that came are readable.
    if (done_ && result_ != CURLE_OK && !head_done_) {
        return error_from_curl(result_);
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    status_ = code;
    // Stays -1 when the response gives no length, and content_length_ then stays empty.
    curl_off_t length = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0) {
        content_length_ = static_cast<std::uint64_t>(length);
    }
    return 0;
}

// One step: perform does whatever work is ready, and info_read records completion and its result.
// It waits up to 1000 ms for socket activity only when there is something to wait for, not when
// the transfer is done, paused, or already holds bytes for the reader.
void Transfer::pump() {
    int running = 0;
    curl_multi_perform(impl_->multi.get(), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            done_ = true;
            result_ = msg->data.result;
        }
    }
    if (done_ || paused_ || (head_done_ && buffered() > 0)) {
        return;
    }
    curl_multi_poll(impl_->multi.get(), nullptr, 0, 1000, nullptr);
}

// Returns true once unread bytes are buffered, and false at the end or on failure. A null impl_
// means start() has not made the handles yet.
bool Transfer::fill(DWORD& error) {
    error = 0;
    if (!impl_) {
        error = ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        return false;
    }
    while (buffered() == 0) {
        if (done_) {
            if (result_ != CURLE_OK) {
                error = error_from_curl(result_);
            }
            return false;
        }
        if (paused_) {
            // The buffer is empty again; libcurl hands over what it held back
            // from inside this call.
            paused_ = false;
            // paused_ is cleared before this call because on_body may run inside it and pause
            // again.
            curl_easy_pause(impl_->easy.get(), CURLPAUSE_CONT);
            continue;
        }
        pump();
    }
    return true;
}

// Loops until size bytes are copied or the body ends. For example, asking for 100 bytes when 40
// remain before the end returns 40.
std::size_t Transfer::read(void* dst, std::size_t size, DWORD& error) {
    error = 0;
    if (size == 0) {
        return 0;
    }
    auto* out = static_cast<char*>(dst);
    std::size_t total = 0;
    while (total < size) {
        DWORD failed = 0;
        if (!fill(failed)) {
            // A failure after some bytes is reported by the next read, which
            // finds the finished transfer again.
            if (total == 0) {
                error = failed;
            }
            break;
        }
        const std::size_t n = std::min(size - total, buffered());
        std::memcpy(out + total, buffer_.data() + buffer_pos_, n);
        buffer_pos_ += n;
        total += n;
        // A drained buffer is reset, so the next append starts at the front with nothing to erase.
        if (buffer_pos_ == buffer_.size()) {
            buffer_.clear();
            buffer_pos_ = 0;
        }
    }
    return total;
}

std::size_t Transfer::available(DWORD& error) {
    return fill(error) ? buffered() : 0;
}

// Any body chunk means the final head has passed. libcurl keeps a refused chunk and delivers it
// again after CURLPAUSE_CONT. An empty buffer takes any chunk: with 200000 bytes held, a
// 100000-byte chunk pauses, but a 300000-byte chunk into an empty buffer is appended whole.
std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    t->head_done_ = true;
    if (t->buffered() > 0 && t->buffered() + n > buffer_limit) {
        t->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Consumed bytes are dropped from the front before appending, so buffer_ holds only unread
    // data.
    if (t->buffer_pos_ > 0) {
        t->buffer_.erase(0, t->buffer_pos_);
        t->buffer_pos_ = 0;
    }
    t->buffer_.append(data, n);
    return n;
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    const std::string line(data, n);
    // A new status line starts a new head, so a Location from an earlier redirect does not count
    // for the next response.
    if (starts_with_nocase(line, "HTTP/")) {
        t->saw_location_ = false;
    } else if (starts_with_nocase(line, "Location:")) {
        t->saw_location_ = true;
    } else if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(t->impl_->easy.get(), CURLINFO_RESPONSE_CODE, &code);
        // A 1xx head such as 100 Continue, and a redirect that libcurl will follow, are skipped. A
        // 302 with Location and follow_redirects set keeps waiting; without follow_redirects the
        // caller sees the 302.
        const bool interim = code < 200;
        const bool redirect =
            t->options_.follow_redirects && t->saw_location_ &&
            (code == 301 || code == 302 || code == 303 || code == 307 || code == 308);
        if (!interim && !redirect) {
            t->head_done_ = true;
        }
    }
    return n;
}

} // namespace tv::net
