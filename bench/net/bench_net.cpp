// Streams a 64 MiB file from the catalogue server over loopback, through
// CHttpFile::Read in the download routine's chunk size and in larger chunks,
// and with the curl program, in the same run:
//
//     build/bench/net/bench_net
#include "net/afxinet.h"

#include "catalogue_server_process.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// 64 << 20 is 67,108,864 bytes; each benchmark reports that many bytes per iteration, and
// read_body checks the body length against it.
constexpr std::size_t kSize = 64u << 20;

// Built once by fixture() and kept for the whole run. The content folder holds the served file,
// and the scratch folder holds the server log and the output files.
struct Fixture {
    tv::testing::TempFolder content;
    tv::testing::TempFolder scratch;
    std::unique_ptr<tv::testing::CatalogueServerProcess> server;
    std::string url;

    Fixture() {
        std::string body(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i) {
            // Each byte is bits 24 to 31 of the index times a fixed multiplier, computed in the
            // width of size_t, so the body is not one repeated byte.
            body[i] = static_cast<char>(i * 2654435761u >> 24);
        }
        content.write("package/uploads/bench/1.bin", body);
        // The server serves the content folder. url appends the uploads/bench/1.bin path written
        // above to the server's package base.
        server = std::make_unique<tv::testing::CatalogueServerProcess>(
            tv::testing::CatalogueServerProcess::Options{
                content.path().string(), (scratch.path() / "log").string(), {}});
        url = server->package_base() + "/uploads/bench/1.bin";
    }
};

// Function-local static: the first call comes from main before any benchmark runs, and it writes
// the file and starts the server.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Reads the whole body; with `out` the bytes go to that file as the download
// routine writes them.
void read_body(benchmark::State& state, std::FILE* out) {
    const std::wstring url(fixture().url.begin(), fixture().url.end());
    std::vector<char> buf(static_cast<std::size_t>(state.range(0)));
    std::size_t total = 0;
    try {
        CInternetSession session;
        std::unique_ptr<CHttpFile> file(session.OpenURL(url.c_str(), 1, 0x80000002));
        // A Read returning 0 ends the body. Every nonzero count is added to total and, when out is
        // given, written to it.
        while (UINT n = file->Read(buf.data(), static_cast<UINT>(buf.size()))) {
            total += n;
            if (out) {
                std::fwrite(buf.data(), 1, n, out);
            }
        }
    } catch (CInternetException* e) {
        // Failures arrive as heap exception pointers, which Delete releases before the run is
        // marked as failed.
        e->Delete();
        state.SkipWithError("transfer failed");
        return;
    }
    // A transfer that ends early without throwing still fails the run, because all 64 MiB must
    // arrive.
    if (total != kSize) {
        state.SkipWithError("short body");
    }
}

void BM_CHttpFileRead(benchmark::State& state) {
    for (auto _ : state) {
        read_body(state, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CHttpFileRead)->Arg(7168)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CHttpFileReadToFile(benchmark::State& state) {
    const auto path = fixture().scratch.path() / "out.bin";
    for (auto _ : state) {
        // Opened with "wb" on every iteration, so each run truncates the previous output.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        read_body(state, out);
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CHttpFileReadToFile)->Arg(7168)->Unit(benchmark::kMillisecond)->UseRealTime();

void run_curl(benchmark::State& state, const std::string& target) {
    // --noproxy '*' keeps curl off any proxy. The command is built once and reused on every
    // iteration.
    const std::string command = "curl -s --noproxy '*' -o '" + target + "' '" + fixture().url + "'";
    for (auto _ : state) {
        // A nonzero status from system marks the benchmark failed and returns before any byte
        // count is set.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_CurlProgram(benchmark::State& state) {
    run_curl(state, "/dev/null");
}
BENCHMARK(BM_CurlProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlProgramToFile(benchmark::State& state) {
    run_curl(state, (fixture().scratch.path() / "curl.bin").string());
}
BENCHMARK(BM_CurlProgramToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("no_proxy", "127.0.0.1", 1);
    benchmark::Initialize(&argc, argv);
    // The first fixture() call happens here, after flag parsing. A server that failed to start
    // ends the run with its error before any benchmark.
    if (!fixture().server->ok()) {
        std::fprintf(stderr, "catalogue-server: %s\n", fixture().server->error().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
