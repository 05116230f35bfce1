// The catalogue server: the package server and the client API server on two
// loopback ports, each in its own httplib server.
#pragma once

#include "faults.h"
#include "options.h"
#include "request_log.h"

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace tv::catalogue {

class CatalogueServer {
public:
    explicit CatalogueServer(Options options);
    ~CatalogueServer();

    // Binds both ports on 127.0.0.1 and opens the log; false with `error`.
    bool bind(std::string& error);
    int package_port() const { return package_port_; }
    int api_port() const { return api_port_; }
    // Serves on two threads until stop().
    void start();
    void stop();

private:
    enum class Role { package, api };
    void route(httplib::Server& server, Role role);
    void handle_get(Role role, const httplib::Request& req, httplib::Response& res);
    void log_form(Role role, const httplib::Request& req, httplib::Response& res);
    std::string package_base() const;

    Options options_;
    std::filesystem::path package_root_;
    std::filesystem::path api_root_;
    httplib::Server package_;
    httplib::Server api_;
    RequestLog log_;
    FaultTable faults_;
    int package_port_ = 0;
    int api_port_ = 0;
    std::thread package_thread_;
    std::thread api_thread_;
};

// Byte `i` of the generated bodies at /_gen/<N>.bin: a pattern that shifts
// every 251 bytes, so a lost or repeated chunk shows.
char generated_byte(std::uint64_t i);

// The query text after "?" of a request target, split into decoded pairs in
// their order.
std::vector<std::pair<std::string, std::string>> split_query(const std::string& raw);

} // namespace tv::catalogue
