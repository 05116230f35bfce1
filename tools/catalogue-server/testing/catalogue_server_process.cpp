/*
 * Starts the catalogue server as a child process for tests and learns the ports it chose. The
 * constructor spawns it with both ports at 0 and --watch-stdin, wiring its standard output and
 * standard input to pipes. It then reads the one startup line, with a time limit, to get the
 * ports. stop, also run by the destructor, sends SIGTERM, reaps the child and closes the stdin
 * pipe.
 */
#include "catalogue_server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace tv::testing {

// Both paths come from definitions the build supplies.
std::string CatalogueServerProcess::program() {
    return TV_CATALOGUE_SERVER_PATH;
}
std::string CatalogueServerProcess::demo_content() {
    return TV_DEMO_CONTENT_DIR;
}

CatalogueServerProcess::CatalogueServerProcess(Options options) {
    // extra_args are appended after the fixed switches. parse_options keeps the last value of a
    // repeated switch, so an extra "--api-port N" overrides the 0.
    std::vector<std::string> args = {program(),
                                     "--content",
                                     options.content.empty() ? demo_content() : options.content,
                                     "--log",
                                     options.log,
                                     "--package-port",
                                     "0",
                                     "--api-port",
                                     "0",
                                     "--watch-stdin"};
    args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
    std::vector<char*> argv;
    // argv points into the strings in args, which must stay alive until posix_spawn returns.
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int out[2];
    int in[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child clears close-on-exec on the target descriptors, so stdin and stdout
    // survive exec while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    // The write end of the stdin pipe is kept even if the spawn failed, so stop closes it. Once
    // that happens, a --watch-stdin server reads end of file and exits.
    stdin_fd_ = in[1];
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        error_ = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return;
    }

    // The server prints one line once both ports listen.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until a newline arrives or 20 seconds pass, polling in 500 ms steps. End of file or a
    // read error stops early.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 500) <= 0) {
            continue;
        }
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    // The server ignores SIGPIPE, so later writes to its closed stdout do not kill it.
    close(out[0]);
    if (std::sscanf(line.c_str(), "catalogue-server listening package=%d api=%d", &package_port_,
                    &api_port_) != 2) {
        error_ = "server did not start: " + line;
        stop();
    }
}

CatalogueServerProcess::~CatalogueServerProcess() {
    stop();
}

std::string CatalogueServerProcess::package_base() const {
    return "http://127.0.0.1:" + std::to_string(package_port_);
}

std::string CatalogueServerProcess::api_base() const {
    return "http://127.0.0.1:" + std::to_string(api_port_);
}

int CatalogueServerProcess::stop() {
    int status = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Retries only when interrupted by a signal. The returned status is the raw waitpid
        // status, or -1 when no child was running.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (stdin_fd_ >= 0) {
        close(stdin_fd_);
        stdin_fd_ = -1;
    }
    return status;
}

} // namespace tv::testing
