// catalogue-server: plays the package server and the client API server on
// loopback for the demo and the tests. Stops cleanly on SIGTERM or SIGINT.
#include "options.h"
#include "server.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        tv::catalogue::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "catalogue-server: " << error << "\n" << tv::catalogue::usage();
        return 2;
    }

    // The signals go to a descriptor that this thread waits on; every thread
    // started later inherits the mask, so none of them is interrupted.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);

    tv::catalogue::CatalogueServer server(*options);
    if (signal_fd < 0 || !server.bind(error)) {
        std::cerr << "catalogue-server: " << (signal_fd < 0 ? "signalfd failed" : error) << "\n";
        return 1;
    }
    server.start();
    std::printf("catalogue-server listening package=%d api=%d\n", server.package_port(),
                server.api_port());
    std::fflush(stdout);

    pollfd fds[2] = {{signal_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const nfds_t count = options->watch_stdin ? 2 : 1;
    for (;;) {
        if (poll(fds, count, -1) < 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            break;
        }
        if (count == 2 && fds[1].revents) {
            char buf[256];
            if (read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                break; // the parent went away
            }
        }
    }
    server.stop();
    close(signal_fd);
    return 0;
}
