/*
 * Runs the package and API httplib servers and routes their requests. The constructor registers
 * the routes, bind checks the content folder, opens the log and takes both ports, and start runs
 * each server on its own thread. Every GET goes through handle_get: it merges a stored fault with
 * the query's switches, then serves generated bytes, a generated page or a file under the role's
 * content root, always through serve_body. Form endpoints on the API server log each request to
 * RequestLog. Both servers share one FaultTable and one log.
 */
#include "server.h"

#include "content.h"
#include "pages.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

namespace tv::catalogue {
namespace {

// Reads from req.target rather than the parsed params, so the query text keeps its original
// encoding and order.
std::string raw_query(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// Only a % followed by two hex digits is decoded. For example, "%4" or "%zz" stays as literal
// text, and "a%20b+c" becomes "a b c" when plus_is_blank is set.
std::string percent_decode(const std::string& text, bool plus_is_blank) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() + 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else if (c == '+' && plus_is_blank) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text is held by a shared_ptr, so every copy of the returned function reads one string.
// serve_body keeps offset plus size within the text's length.
BodySource string_source(std::string text) {
    auto data = std::make_shared<std::string>(std::move(text));
    return [data](std::uint64_t offset, std::size_t size, char* out) {
        std::memcpy(out, data->data() + offset, size);
        return true;
    };
}

} // namespace

char generated_byte(std::uint64_t i) {
    // For example, i=0 gives 0, i=250 gives 250, and i=251 gives 0 ^ 1 = 1. Each later 251-byte
    // block is XORed with a different value until the block count wraps at 256.
    return static_cast<char>((i % 251) ^ ((i / 251) & 0xFF));
}

std::vector<std::pair<std::string, std::string>> split_query(const std::string& raw) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // An empty query gives no pairs. A trailing "&" moves start to raw.size(), which yields one
    // empty item that is skipped.
    while (start <= raw.size() && !raw.empty()) {
        auto end = raw.find('&', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        const std::string item = raw.substr(start, end - start);
        // Empty items between consecutive "&" are dropped. An item without "=" gets an empty
        // value, so "a=1&&b" gives (a, "1") and (b, "").
        if (!item.empty()) {
            const auto eq = item.find('=');
            pairs.emplace_back(percent_decode(item.substr(0, eq), true),
                               eq == std::string::npos ? std::string()
                                                       : percent_decode(item.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return pairs;
}

// options_ is declared before the root paths, so it is already moved in when they read
// options_.content.
CatalogueServer::CatalogueServer(Options options)
    : options_(std::move(options)),
      package_root_(std::filesystem::path(options_.content) / "package"),
      api_root_(std::filesystem::path(options_.content) / "api") {
    // Routes are registered before any port is bound or any thread started.
    route(package_, Role::package);
    route(api_, Role::api);
}

CatalogueServer::~CatalogueServer() {
    stop();
}

bool CatalogueServer::bind(std::string& error) {
    if (!std::filesystem::is_directory(options_.content)) {
        error = "content folder not found: " + options_.content;
        return false;
    }
    if (!log_.open(options_.log)) {
        error = "cannot open log file: " + options_.log;
        return false;
    }
    // Port 0 asks httplib for any free port, and the chosen port is recorded. A failed bind leaves
    // port at or below zero.
    auto bind_one = [&](httplib::Server& s, int wanted, int& port) {
        port = wanted == 0 ? s.bind_to_any_port("127.0.0.1")
                           : (s.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
        if (port <= 0) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(wanted);
            return false;
        }
        return true;
    };
    // The package server is bound first. The API server is only tried when the package bind
    // succeeded.
    return bind_one(package_, options_.package_port, package_port_) &&
           bind_one(api_, options_.api_port, api_port_);
}

void CatalogueServer::start() {
    package_thread_ = std::thread([this] { package_.listen_after_bind(); });
    api_thread_ = std::thread([this] { api_.listen_after_bind(); });
    // httplib's stop() does nothing to a server whose loop has not begun yet,
    // so a SIGTERM right after start-up would leave the loop running forever.
    while (!package_.is_running() || !api_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Both servers are told to stop before either thread is joined, so neither join waits on a loop
// that has not been asked to end. A second call finds the threads not joinable.
void CatalogueServer::stop() {
    package_.stop();
    api_.stop();
    if (package_thread_.joinable()) {
        package_thread_.join();
    }
    if (api_thread_.joinable()) {
        api_thread_.join();
    }
}

std::string CatalogueServer::package_base() const {
    // An explicit --package-base wins. Otherwise the link uses the port actually bound, which
    // matters when port 0 was requested.
    return options_.package_base.empty() ? "http://127.0.0.1:" + std::to_string(package_port_)
                                         : options_.package_base;
}

void CatalogueServer::route(httplib::Server& server, Role role) {
    server.set_keep_alive_timeout(5);
    // The same FaultTable serves both roles and is keyed by path only. A fault set through either
    // port therefore applies to GETs of that path on both servers.
    server.Post("/_control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        Fault fault;
        std::string error;
        const std::string path = req.get_param_value("path");
        // The "path" parameter itself reaches parse_fault but is ignored there as a non-switch
        // key.
        if (path.empty() || !parse_fault(req.params, fault, error)) {
            res.status = 400;
            res.set_content(path.empty() ? "path missing\n" : error + "\n", "text/plain");
            return;
        }
        faults_.set(path, fault);
        res.set_content("ok\n", "text/plain");
    });
    server.Post("/_control/clear", [this](const httplib::Request&, httplib::Response& res) {
        faults_.clear();
        res.set_content("ok\n", "text/plain");
    });
    // These form handlers are registered before the catch-all GET. httplib tries handlers in
    // registration order, so a GET of message.php is logged rather than served as a file.
    if (role == Role::api) {
        auto form = [this](const httplib::Request& req, httplib::Response& res) {
            log_form(Role::api, req, res);
        };
        server.Post("/api/client/message.php", form);
        server.Get("/api/client/message.php", form);
        server.Put("/api/client/message.php", form);
        server.Post("/web/baoku.php", form);
    }
    server.Get(".*", [this, role](const httplib::Request& req, httplib::Response& res) {
        handle_get(role, req, res);
    });
}

void CatalogueServer::log_form(Role role, const httplib::Request& req, httplib::Response& res) {
    LoggedRequest entry;
    entry.server = role == Role::api ? "api" : "package";
    entry.method = req.method;
    entry.path = req.path;
    entry.query = raw_query(req);
    for (const auto& [name, value] : req.headers) {
        // httplib adds the peer's addresses to the header list.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT") {
            continue;
        }
        entry.headers.emplace_back(name, value);
    }
    entry.body = req.body;
    log_.write(entry);
    res.set_content("OK", "text/plain; charset=utf-8");
}

void CatalogueServer::handle_get(Role role, const httplib::Request& req, httplib::Response& res) {
    Fault fault;
    std::string error;
    // The stored fault is the starting point. Switches in the query are parsed on top of it, so
    // stored tv_slow=100 plus query tv_chunk=1024 applies both.
    if (const auto stored = faults_.find(req.path)) {
        fault = *stored;
    }
    if (!parse_fault(req.params, fault, error)) {
        res.status = 400;
        res.set_content(error + "\n", "text/plain");
        return;
    }
    // The size is read before the text is moved into the source.
    auto serve_text = [&](std::string text, const std::string& type) {
        const auto size = text.size();
        serve_body(res, size, type, string_source(std::move(text)), fault);
    };

    // /_gen/<N>.bin: N generated bytes, for large transfers without files.
    if (req.path.rfind("/_gen/", 0) == 0 && req.path.size() > 10 &&
        req.path.compare(req.path.size() - 4, 4, ".bin") == 0) {
        const std::string digits = req.path.substr(6, req.path.size() - 10);
        std::uint64_t size = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        // Sizes up to 1ull << 36 bytes (64 GiB) are generated. A bad or larger count falls through
        // to the ordinary file lookup.
        if (ec == std::errc() && end == digits.data() + digits.size() && size <= (1ull << 36)) {
            serve_body(
                res, size, "application/octet-stream",
                [](std::uint64_t offset, std::size_t n, char* out) {
                    for (std::size_t i = 0; i < n; ++i) {
                        out[i] = generated_byte(offset + i);
                    }
                    return true;
                },
                fault);
            return;
        }
    }

    if (role == Role::api) {
        if (req.path == "/") {
            return serve_text(home_page(), "text/html; charset=utf-8");
        }
        if (req.path == "/web/baoku.php") {
            return serve_text(
                catalogue_page(read_app_list(api_root_ / "web" / "apps.tsv"), package_base()),
                "text/html; charset=utf-8");
        }
        // Pages that show their query: feedback and rating, and the share
        // services the launcher's share menu opens.
        static const std::pair<const char*, const char*> query_pages[] = {
            {"/web/feedback.php", "意见反馈"}, {"/web/score.php", "应用评分"},
            {"/share/share.php", "分享"},      {"/index.php", "分享"},
            {"/share/buttonshare.do", "分享"}, {"/do/add", "收藏"},
        };
        // The title is used as given, while the query is both shown raw and split into decoded
        // pairs.
        for (const auto& [path, title] : query_pages)
            if (req.path == path)
                return serve_text(query_page(title, raw_query(req), split_query(raw_query(req))),
                                  "text/html; charset=utf-8");
    } else if (req.path.rfind("/apps/", 0) == 0) {
        return serve_text(app_link_page(req.path), "text/html; charset=utf-8");
    }

    // Both API pages and package files that matched none of the cases above end up here.
    const auto file = resolve_file(role == Role::api ? api_root_ : package_root_, req.path);
    if (!file) {
        // An injected status also replaces 404 for a missing file, so a fault can be tested on a
        // path with no content.
        res.status = fault.status ? fault.status : 404;
        res.set_content("not found\n", "text/plain; charset=utf-8");
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*file, ec);
    // The stream is shared by the provider's copies and stays open until httplib drops the
    // provider.
    auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
    if (ec || !*stream) {
        res.status = 500;
        res.set_content("cannot read file\n", "text/plain; charset=utf-8");
        return;
    }
    serve_body(
        res, size, content_type_for(*file),
        [stream](std::uint64_t offset, std::size_t n, char* out) {
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(out, static_cast<std::streamsize>(n));
            return static_cast<std::size_t>(stream->gcount()) == n;
        },
        fault);
}

} // namespace tv::catalogue
