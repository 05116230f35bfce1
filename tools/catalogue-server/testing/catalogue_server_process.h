// Runs the real catalogue-server as a child process on free loopback ports,
// for tests of any part of the system. The server stops when this object is
// destroyed, and by itself when the test process dies (it watches a pipe).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tv::testing {

class CatalogueServerProcess {
public:
    struct Options {
        std::string content; // empty: the demo content of the build
        std::string log;     // required: where form requests are written
        std::vector<std::string> extra_args;
    };

    // Starts the server and waits until both ports listen. ok() tells
    // whether that worked; error() says why not.
    explicit CatalogueServerProcess(Options options);
    ~CatalogueServerProcess();
    CatalogueServerProcess(const CatalogueServerProcess&) = delete;
    CatalogueServerProcess& operator=(const CatalogueServerProcess&) = delete;

    bool ok() const { return pid_ > 0 && package_port_ > 0 && api_port_ > 0; }
    const std::string& error() const { return error_; }
    int package_port() const { return package_port_; }
    int api_port() const { return api_port_; }
    // "http://127.0.0.1:N", no trailing slash.
    std::string package_base() const;
    std::string api_base() const;
    pid_t pid() const { return pid_; }

    // Sends SIGTERM and waits; returns the exit status as waitpid gives it,
    // or -1 when no server runs.
    int stop();

    static std::string program();
    static std::string demo_content();

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int package_port_ = 0;
    int api_port_ = 0;
    std::string error_;
};

} // namespace tv::testing
