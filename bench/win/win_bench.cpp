// SendMessageW round trips, each next to the plain ping-pong it is built on.
#include "drivers/headless/headless.h"
#include "win/driver_select.h"
#include "win/winuser.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The environment block that posix_spawn passes to each child.
extern char** environ;

namespace {

// Message WM_USER + 1 answers with its wParam plus one, so a send with wParam 5 returns 6.
// WM_DESTROY posts the quit message that ends the owning thread's GetMessageW loop.
LRESULT answer_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 1)
        return LRESULT(wp) + 1;
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
}

HWND make_answer_window() {
    // The class is registered once per process, on the first call, by this static's initializer.
    static bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = answer_proc;
        wc.lpszClassName = L"BenchAnswer";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"BenchAnswer", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
}

// --- Cross-thread ----------------------------------------------------------------------

void BM_EventfdPingPong(benchmark::State& state) {
    int ping = eventfd(0, EFD_CLOEXEC), pong = eventfd(0, EFD_CLOEXEC);
    std::thread peer([&] {
        std::uint64_t v;
        // An eventfd read returns the sum of the writes since the last read. The main loop waits
        // for each pong before its next ping, so the peer reads 1 per ping and 0xFFFF only as the
        // stop value.
        while (read(ping, &v, sizeof v) == sizeof v && v != 0xFFFF) {
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(pong, &one, sizeof one);
        }
    });
    std::uint64_t one = 1, v;
    for (auto _ : state) {
        [[maybe_unused]] ssize_t n = write(ping, &one, sizeof one);
        n = read(pong, &v, sizeof v);
    }
    std::uint64_t stop = 0xFFFF;
    [[maybe_unused]] ssize_t n = write(ping, &stop, sizeof stop);
    peer.join();
    close(ping);
    close(pong);
}
BENCHMARK(BM_EventfdPingPong)->UseRealTime();

void BM_SendMessageCrossThread(benchmark::State& state) {
    std::atomic<HWND> target{nullptr};
    std::thread ui([&] {
        // The window is created on the ui thread, so its messages are dispatched there and
        // SendMessageW below crosses threads.
        target = make_answer_window();
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0))
            DispatchMessageW(&m);
    });
    while (!target)
        std::this_thread::yield();
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT r = SendMessageW(target, WM_USER + 1, i++, 0);
        benchmark::DoNotOptimize(r);
    }
    // DefWindowProcW turns WM_CLOSE into a destroy. Its WM_DESTROY quits the ui loop, so join
    // returns.
    PostMessageW(target, WM_CLOSE, 0, 0);
    ui.join();
}
BENCHMARK(BM_SendMessageCrossThread)->UseRealTime();

// --- Cross-process ----------------------------------------------------------------------

std::string g_self;

// Starts this executable again with the extra arguments. child_stdout becomes its fd 1 and keep_fd
// its fd 3; either is skipped when negative. A dup2 copy does not carry close-on-exec, so fd 3
// survives the exec even though the socket pair was made with SOCK_CLOEXEC.
pid_t spawn_self(const std::vector<std::string>& args, int child_stdout, int keep_fd) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (child_stdout >= 0)
        posix_spawn_file_actions_adddup2(&fa, child_stdout, 1);
    if (keep_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, keep_fd, 3);
    std::vector<std::string> all{g_self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, g_self.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

void BM_UnixSocketPingPong(benchmark::State& state) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    pid_t child = spawn_self({"--echo"}, -1, sv[1]);
    // After the parent closes its copy, only the child holds that end, so the parent's recv
    // returns 0 once the child exits.
    close(sv[1]);
    char request[64] = {1}, reply[16];
    for (auto _ : state) {
        [[maybe_unused]] ssize_t n = send(sv[0], request, sizeof request, MSG_NOSIGNAL);
        std::size_t got = 0;
        // A stream socket may split the 16-byte reply, so reading repeats until all of it arrives
        // or the connection ends.
        while (got < sizeof reply) {
            n = recv(sv[0], reply + got, sizeof reply - got, 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
    }
    // Closing the parent's end makes the child's recv return 0, which ends run_echo and lets
    // waitpid return.
    close(sv[0]);
    waitpid(child, nullptr, 0);
}
BENCHMARK(BM_UnixSocketPingPong)->UseRealTime();

void BM_SendMessageCrossProcess(benchmark::State& state) {
    int out[2];
    if (pipe(out) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    pid_t child = spawn_self({"--peer"}, out[1], -1);
    // With the write end closed here, the child is the only writer, so fscanf sees end of file if
    // the child exits without printing a handle.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    unsigned long value = 0;
    if (std::fscanf(f, "%lu", &value) != 1) {
        state.SkipWithError("peer did not start");
        return;
    }
    auto target = reinterpret_cast<HWND>(value);
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT r = SendMessageW(target, WM_USER + 1, i++, 0);
        benchmark::DoNotOptimize(r);
    }
    PostMessageW(target, WM_CLOSE, 0, 0);
    waitpid(child, nullptr, 0);
    std::fclose(f);
}
BENCHMARK(BM_SendMessageCrossProcess)->UseRealTime();

int run_echo() {
    char request[64], reply[16] = {2};
    for (;;) {
        std::size_t got = 0;
        while (got < sizeof request) {
            // Reads a full 64-byte request, then answers with 16 bytes. End of file, an error or a
            // short send ends the loop and the process.
            ssize_t n = recv(3, request + got, sizeof request - got, 0);
            if (n <= 0)
                return 0;
            got += std::size_t(n);
        }
        if (send(3, reply, sizeof reply, MSG_NOSIGNAL) != ssize_t(sizeof reply))
            return 0;
    }
}

int run_peer() {
    HWND h = make_answer_window();
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
    // Output to a pipe is buffered, so without this flush the parent's fscanf would keep waiting.
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0))
        DispatchMessageW(&m);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    g_self = "/proc/self/exe";
    char path[4096];
    // readlink adds no terminator, so only n bytes are copied. On failure the /proc path itself
    // stays in use.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        g_self.assign(path, std::size_t(n));
    // The headless driver is chosen before the mode check, so both helper modes and the benchmarks
    // use it.
    tv::win::use_driver(tv::headless::driver());
    if (argc > 1 && !std::strcmp(argv[1], "--echo"))
        return run_echo();
    if (argc > 1 && !std::strcmp(argv[1], "--peer"))
        return run_peer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
