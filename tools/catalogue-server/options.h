// Command line of the catalogue server.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tv::catalogue {

// Ports the client talks to when nothing overrides them.
constexpr int default_package_port = 18080;
constexpr int default_api_port = 18081;

struct Options {
    std::string content; // folder with package/ and api/
    std::string log;     // JSON lines of the form requests
    int package_port = default_package_port;
    int api_port = default_api_port;
    // Base of the store links in the catalogue page; empty: this server's
    // own package address.
    std::string package_base;
    bool watch_stdin = false; // stop when standard input closes
};

// nullopt with `error` set for unknown switches or bad values.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
std::string usage();

} // namespace tv::catalogue
