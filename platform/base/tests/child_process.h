// Helpers for tests that start real child processes: the test program
// itself in a helper role, chosen by TV_TEST_CHILD in its environment, and
// FIFOs through which children report without the test polling or sleeping.
#pragma once

#include "base/codepage.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace tv::test {

// Our environment plus `extra` ("NAME=value"), as a wide environment block.
inline std::wstring environment_with(const std::vector<std::string>& extra) {
    std::wstring block;
    for (char** e = environ; *e; ++e) {
        block += tv::utf8_to_wide(*e);
        block.push_back(L'\0');
    }
    for (const auto& e : extra) {
        block += tv::utf8_to_wide(e);
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

inline bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Everything one writer writes into the FIFO, once it closes its end; empty
// when nobody writes within `timeout_ms`. Linux reports the hang-up of a
// FIFO only after a writer came and went, so poll waits for the writer.
inline std::optional<std::string> read_fifo(const std::string& path, int timeout_ms = 30000) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    bool done = false;
    while (!done) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (n == 0)
            done = true;
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
    ::close(fd);
    if (!done)
        return std::nullopt;
    return text;
}

inline void write_executable(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

} // namespace tv::test
