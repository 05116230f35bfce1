// Downloads a 64 MiB package (or the size given in MiB) over loopback with DownloadToFile, each
// 7168-byte chunk's progress sent with SendMessageW to a window whose thread runs its message loop,
// next to the same download without reports and `curl -o` of the same file, in alternating rounds.
// Prints the medians, their ratio, and the peak resident memory before and after the downloads.
#include "messages.h"
#include "transfer.h"

#include "base/codepage.h"
#include "drivers/headless/headless.h"
#include "testing/catalogue_server_process.h"
#include "win/driver_select.h"
#include "win/winuser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string summary(const std::vector<double>& v) {
    char text[80];
    std::snprintf(text, sizeof text, "%.1f (%.1f - %.1f)", median(v) * 1000,
                  *std::min_element(v.begin(), v.end()) * 1000,
                  *std::max_element(v.begin(), v.end()) * 1000);
    return text;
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

int main(int argc, char** argv) {
    // The package size in MiB may be given, to see that memory does not follow it.
    const long mib = argc > 1 ? std::max(1L, std::atol(argv[1])) : 64;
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

    const long size = mib << 20;
    constexpr int rounds = 7;
    const std::string url = server.package_base() + "/_gen/" + std::to_string(size) + ".bin";
    const CString wide_url(tv::utf8_to_wide(url));
    const long rss_before = peak_rss_kib();
    // Rounds alternate the three so that a busy moment of the machine falls on
    // all of them alike; the medians are compared.
    std::vector<double> ours, quiet, theirs;
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        ok &= DownloadToFile(wide_url, &report, CString(tv::utf8_to_wide(dir + "/ours.bin")),
                             nullptr) != FALSE;
        ours.push_back(seconds_since(start));

        start = Clock::now();
        ok &= DownloadToFile(wide_url, nullptr, CString(tv::utf8_to_wide(dir + "/quiet.bin")),
                             nullptr) != FALSE;
        quiet.push_back(seconds_since(start));

        start = Clock::now();
        const std::string curl = "curl -s -o " + dir + "/curl.bin " + url;
        ok &= std::system(curl.c_str()) == 0;
        theirs.push_back(seconds_since(start));
    }
    const long rss_after = peak_rss_kib();

    std::printf("%d rounds of %ld MiB, %s; medians (fastest - slowest):\n", rounds, mib,
                ok ? "all ok" : "SOME FAILED");
    std::printf("DownloadToFile:  %s ms, %d progress messages a round\n", summary(ours).c_str(),
                g_messages.load() / rounds);
    std::printf("without reports: %s ms\n", summary(quiet).c_str());
    std::printf("curl -o:         %s ms\n", summary(theirs).c_str());
    std::printf("throughput ratio (curl time / ours): %.2f (target >= 0.80)\n",
                median(theirs) / median(ours));
    std::printf("peak RSS: %ld KiB before, %ld KiB after the downloads\n", rss_before, rss_after);

    PostMessageW(g_window, WM_QUIT, 0, 0);
    PostQuitMessage(0);
    SendMessageW(g_window, WM_CLOSE, 0, 0);
    ui.detach();
    std::filesystem::remove_all(dir);
    std::fflush(stdout);
    std::_Exit(0);
}
