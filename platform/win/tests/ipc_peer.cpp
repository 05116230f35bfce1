// A second process for the cross-process window tests.
//   win_ipc_peer send FILE MSG WPARAM        reads a handle from FILE's first line, sends, prints
//   the result win_ipc_peer crash                       makes a window, prints its handle, exits
//   without cleanup win_ipc_peer serve                       makes a window, prints its handle,
//   answers until WM_CLOSE
#include "win/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

LRESULT peer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_USER + 1:
        return LRESULT(wp) + 1000;
    case WM_USER + 2:
        // Sends back to the caller's window while the caller waits for us.
        return SendMessageW(reinterpret_cast<HWND>(lp), WM_USER + 3, wp, 0) + 1;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND make_window() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = peer_proc;
    wc.lpszClassName = L"Peer";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"Peer", L"peer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && !std::strcmp(argv[1], "send")) {
        FILE* f = std::fopen(argv[2], "r");
        if (!f)
            return 3;
        unsigned long value = 0;
        if (std::fscanf(f, "%lu", &value) != 1)
            value = 0;
        std::fclose(f);
        auto h = reinterpret_cast<HWND>(value);
        LRESULT r = SendMessageW(h, UINT(std::strtoul(argv[3], nullptr, 10)),
                                 std::strtoul(argv[4], nullptr, 10), 0);
        std::printf("%ld\n", long(r));
        return 0;
    }
    if (argc >= 2 && (!std::strcmp(argv[1], "crash") || !std::strcmp(argv[1], "serve"))) {
        HWND h = make_window();
        std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
        std::fflush(stdout);
        if (!std::strcmp(argv[1], "crash"))
            _exit(0);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0))
            DispatchMessageW(&m);
        return 0;
    }
    return 2;
}
