// Downloads a 64 MiB package over loopback with DownloadToFile, each 7168-byte
// chunk's progress sent with SendMessageW to a window whose thread runs its
// message loop, next to `curl -o` of the same file. Prints both times, their
// ratio, and the peak resident memory before and after the download.
#include "messages.h"
#include "transfer.h"

#include "base/codepage.h"
#include "drivers/headless/headless.h"
#include "testing/catalogue_server_process.h"
#include "win/driver_select.h"
#include "win/winuser.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<HWND> g_window = nullptr;
std::atomic<int> g_messages = 0;

LRESULT window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == UM_DOWNLOAD_REPORT) {
        ++g_messages;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void window_thread() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &window_proc;
    wc.lpszClassName = L"BenchMain";
    RegisterClassExW(&wc);
    g_window = CreateWindowExW(0, L"BenchMain", L"main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report(void*, int code, int value) {
    if (code == REPORT_PROGRESS)
        SendMessageW(g_window, UM_DOWNLOAD_REPORT, DOWNLOAD_PROGRESS, value);
}

} // namespace

int main() {
    char templ[] = "/tmp/tv-bench-XXXXXX";
    const std::string dir = ::mkdtemp(templ);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    tv::win::use_driver(tv::headless::driver());
    tv::testing::CatalogueServerProcess server({{}, dir + "/requests.log", {}});
    if (!server.ok()) {
        std::fprintf(stderr, "server: %s\n", server.error().c_str());
        return 1;
    }
    std::thread ui(window_thread);
    while (!g_window)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    constexpr long size = 64L << 20;
    const std::string url = server.package_base() + "/_gen/" + std::to_string(size) + ".bin";
    const long rss_before = peak_rss_kib();
    auto start = Clock::now();
    const BOOL ok = DownloadToFile(CString(tv::utf8_to_wide(url)), &report,
                                   CString(tv::utf8_to_wide(dir + "/ours.bin")), nullptr);
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    const long rss_after = peak_rss_kib();

    start = Clock::now();
    DownloadToFile(CString(tv::utf8_to_wide(url)), nullptr,
                   CString(tv::utf8_to_wide(dir + "/quiet.bin")), nullptr);
    const double quiet = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    const std::string curl = "curl -s -o " + dir + "/curl.bin " + url;
    const int curl_rc = std::system(curl.c_str());
    const double theirs = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("DownloadToFile: %s, %.1f ms, %d progress messages\n", ok ? "ok" : "FAILED",
                ours * 1000, g_messages.load());
    std::printf("without reports: %.1f ms\n", quiet * 1000);
    std::printf("curl -o:        %s, %.1f ms\n", curl_rc == 0 ? "ok" : "FAILED", theirs * 1000);
    std::printf("throughput ratio (curl time / ours): %.2f (target >= 0.80)\n", theirs / ours);
    std::printf("peak RSS: %ld KiB before, %ld KiB after the 64 MiB download\n", rss_before,
                rss_after);

    PostMessageW(g_window, WM_QUIT, 0, 0);
    PostQuitMessage(0);
    SendMessageW(g_window, WM_CLOSE, 0, 0);
    ui.detach();
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    std::_Exit(0);
}
