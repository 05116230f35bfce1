/*
 * Turns the command-line arguments into Options. Defaults are filled first, then each switch
 * overwrites its field in argument order, so a later repetition wins. Any unknown switch, missing
 * value or bad port stops parsing with an error and no Options.
 */
#include "options.h"

#include "base/folders.h"

#include <charconv>

namespace tv::catalogue {
namespace {

// Accepts only a whole decimal number from 0 to 65535. Port 0 leaves the choice of port to bind.
bool parse_port(const std::string& text, int& port) {
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For example, "8080x", "-1" and "70000" all fail here, and the caller's port stays unchanged.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

} // namespace

std::string usage() {
    return "usage: catalogue-server [--content DIR] [--package-port N] [--api-port N] [--log "
           "FILE]\n"
           "                        [--package-base URL] [--watch-stdin]\n"
           "Port 0 picks a free port; the chosen ports are printed on one line once both\n"
           "servers listen.\n";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The build puts the demo content beside the program folder.
    o.content = tv::program_folder() + "/../demo-content";
    o.log = "catalogue-server.log";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Computed before the switch is known, because --watch-stdin is the one switch that takes
        // no value.
        const bool has_value = i + 1 < args.size();
        if (a == "--watch-stdin") {
            o.watch_stdin = true;
            continue;
        }
        if (a != "--content" && a != "--log" && a != "--package-port" && a != "--api-port" &&
            a != "--package-base") {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
        if (!has_value) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // Consumes the next argument as the value even if it starts with "--". For example, "--log
        // --content" sets log to "--content".
        const std::string& v = args[++i];
        if (a == "--content") {
            o.content = v;
        } else if (a == "--log") {
            o.log = v;
        } else if (a == "--package-base") {
            o.package_base = v;
        } else if (!parse_port(v, a == "--package-port" ? o.package_port : o.api_port)) {
            error = "not a port number: " + v;
            return std::nullopt;
        }
    }
    return o;
}

} // namespace tv::catalogue
