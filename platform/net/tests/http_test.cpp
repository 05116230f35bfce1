// The internet classes against the real catalogue server on loopback.
#include "net/afxinet.h"

#include "catalogue_server_process.h"
#include "server.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using tv::testing::CatalogueServerProcess;
using tv::testing::TempFolder;

// The error code of the CInternetException that `f` throws, 0 when none.
template <typename F> DWORD internet_error(F&& f) {
    // Catching by pointer and calling Delete frees the heap object; an exception of any other type
    // propagates out of the test.
    try {
        f();
    } catch (CInternetException* e) {
        const DWORD error = e->m_dwError;
        e->Delete();
        return error;
    }
    return 0;
}

// Each byte is computed from its index, so any offset can be checked; e.g. byte 0 is 5, byte 1 is
// 18, and byte 20 is 265 & 0xFF = 9.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    }
    return s;
}

// Reads the whole body in `chunk`-sized reads; every read but the last fills
// its buffer.
std::string read_all(CHttpFile& file, UINT chunk) {
    std::string out;
    std::vector<char> buf(chunk);
    // last starts at chunk so the first read passes the check; a read that follows a short one
    // means there was a short read before the end.
    UINT last = chunk;
    while (UINT n = file.Read(buf.data(), chunk)) {
        EXPECT_EQ(last, chunk) << "a short read before the end, at " << out.size();
        EXPECT_LE(n, chunk);
        last = n;
        out.append(buf.data(), n);
    }
    return out;
}

// Resident memory in KiB, parsed from the VmRSS line of /proc/self/status; 0 when the line is
// missing.
long resident_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// A loopback port with nothing listening on it.
int closed_port() {
    // Binding to port 0 lets the system pick a free port. Closing the socket without listening
    // leaves that port unused, so connecting to it is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Each char becomes one wchar_t, which keeps ASCII text such as the server's addresses unchanged.
std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class HttpTest : public ::testing::Test {
protected:
    // One server process and content folder serve every test in the suite; the 100000 pattern
    // bytes and the version text are what the tests compare against.
    static void SetUpTestSuite() {
        content_ = new TempFolder;
        content_->write("package/uploads/games/12.bin", pattern(100000));
        content_->write("api/update/version.txt", "1.0.0.2|token\r\n");
        log_ = new TempFolder;
        server_ = new CatalogueServerProcess(
            {content_->path().string(), (log_->path() / "requests.log").string(), {}});
        // An ASSERT in static setup only returns from this function, so SetUp checks ok() again to
        // make each test fail when the server did not start.
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    static void TearDownTestSuite() {
        delete server_;
        delete log_;
        delete content_;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->ok());
        // Loopback never goes through a proxy of the machine running the tests.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
    }

    static std::wstring package(const std::string& path) {
        return wide(server_->package_base() + path);
    }
    static std::wstring api(const std::string& path) { return wide(server_->api_base() + path); }
    // The length 15 covers the whole header text, both CR LF pairs included.
    static std::unique_ptr<CHttpFile> open(CInternetSession& s, const std::wstring& url,
                                           DWORD flags = 0x80000002) {
        return std::unique_ptr<CHttpFile>(
            s.OpenURL(url.c_str(), 1, flags, L"Accept: */*\r\n\r\n", 15));
    }
    // The server logs each request it handles as one line; tests compare counts taken before and
    // after a request to find the line for their own request.
    static std::vector<std::string> log_lines() {
        std::ifstream in(log_->path() / "requests.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            lines.push_back(l);
        }
        return lines;
    }

    static TempFolder* content_;
    static TempFolder* log_;
    static CatalogueServerProcess* server_;
};
// Static members are defined here and filled by SetUpTestSuite.
TempFolder* HttpTest::content_;
TempFolder* HttpTest::log_;
CatalogueServerProcess* HttpTest::server_;

// None of these statuses throws; the 302 without a target stays a 302 because there is nowhere to
// follow.
TEST_F(HttpTest, StatusCodeOfEveryAnswerIsReportedNotThrown) {
    struct Case {
        std::string path;
        DWORD status;
    } cases[] = {
        {"/uploads/games/12.bin", 200},
        {"/uploads/games/missing.bin", 404},
        {"/uploads/games/12.bin?tv_status=500", 500},
        {"/uploads/games/12.bin?tv_status=302", 302}, // a redirect without a target
    };
    CInternetSession session;
    for (const auto& c : cases) {
        std::unique_ptr<CHttpFile> file;
        ASSERT_EQ(internet_error([&] { file = open(session, package(c.path)); }), 0u) << c.path;
        DWORD status = 0;
        ASSERT_TRUE(file->QueryInfoStatusCode(status));
        EXPECT_EQ(status, c.status) << c.path;
    }
}

TEST_F(HttpTest, ReadsTheBodyInTheCallersChunkSize) {
    CInternetSession session;
    // Chunks from a single byte up to 1 MiB, far more than the body, must all give the same bytes
    // and full reads until the last one.
    for (UINT chunk : {1u, 100u, 260u, 7168u, 1u << 20}) {
        auto file = open(session, package("/uploads/games/12.bin"));
        // GetLength reports only what has arrived so far, so it lies between 1 and the body size.
        const ULONGLONG ready = file->GetLength();
        EXPECT_GT(ready, 0u) << "GetLength waits for the first bytes";
        EXPECT_LE(ready, 100000u);
        EXPECT_EQ(read_all(*file, chunk), pattern(100000)) << "chunk " << chunk;
        EXPECT_EQ(file->GetLength(), 0u) << "nothing left";
        // After the end, a zero-byte read into a null buffer returns 0 without throwing.
        EXPECT_EQ(file->Read(nullptr, 0), 0u);
    }
    // One read of at most 260 bytes, as the version check does, gets the whole
    // text even when the server sends it in pieces.
    for (const std::string query : {"", "?tv_chunk=3&tv_slow=1", "?tv_chunked=1&tv_chunk=2"}) {
        auto file = open(session, api("/update/version.txt" + query), 0x80000001);
        char buf[260];
        // A single Read into the 260-byte buffer must return all 15 bytes of the text.
        const UINT n = file->Read(buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n), "1.0.0.2|token\r\n") << query;
    }
}

TEST_F(HttpTest, SeekToEndGivesContentLengthOrZero) {
    struct Case {
        std::string query;
        ULONGLONG size;
    } cases[] = {{"", 100000}, {"?tv_chunked=1", 0}, {"?tv_nolength=1", 0}};
    CInternetSession session;
    for (const auto& c : cases) {
        auto file = open(session, package("/uploads/games/12.bin" + c.query));
        EXPECT_EQ(file->Seek(0, CFile::end), c.size) << c.query;
        EXPECT_EQ(file->SeekToEnd(), c.size) << c.query;
        EXPECT_EQ(file->Seek(0, CFile::begin), 0u) << "back to the start is a no-op";
        // The body still reads whole from its start, which shows that the end seeks consumed no
        // data.
        EXPECT_EQ(read_all(*file, 7168), pattern(100000)) << "seeking moved nothing";
        EXPECT_EQ(file->Seek(0, CFile::current), 100000u);
        // Once the position is 100000, a seek to the beginning is no longer the allowed no-op and
        // throws.
        EXPECT_EQ(internet_error([&] { file->Seek(0, CFile::begin); }),
                  DWORD{ERROR_INTERNET_INVALID_OPERATION})
            << "a stream cannot rewind";
    }
}

TEST_F(HttpTest, BrokenTransfersThrowAfterTheBytesThatArrived) {
    struct Case {
        std::string query;
        std::size_t at_most;
        const char* why;
    } cases[] = {
        {"?tv_drop=50000", 50000, "shorter than its Content-Length"},
        {"?tv_drop=50000&tv_chunked=1", 50000, "chunked body without its last chunk"},
        {"?tv_drop=0", 0, "head only"},
    };
    // Each case gets a session of its own.
    for (const auto& c : cases) {
        CInternetSession session;
        std::string got;
        const DWORD error = internet_error([&] {
            auto file = open(session, package("/uploads/games/12.bin" + c.query));
            char buf[7168];
            while (UINT n = file->Read(buf, sizeof buf)) {
                got.append(buf, n);
            }
        });
        // Every case reports the same aborted-connection code, whether or not the body is chunked
        // and whether or not any bytes came.
        EXPECT_EQ(error, DWORD{ERROR_INTERNET_CONNECTION_ABORTED}) << c.why;
        EXPECT_LE(got.size(), c.at_most) << c.why;
        // The bytes before the break must be an unaltered prefix of the pattern, no longer than
        // the drop point.
        EXPECT_EQ(got, pattern(100000).substr(0, got.size())) << c.why;
    }
}

TEST_F(HttpTest, StalledBodyFailsAfterTheReceiveTimeout) {
    // A worker thread must not wait forever on a server that stops sending.
    CInternetSession session;
    ASSERT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 1000));
    DWORD value = 0;
    // QueryOption reads back exactly the value that was set.
    ASSERT_TRUE(session.QueryOption(INTERNET_OPTION_RECEIVE_TIMEOUT, value));
    EXPECT_EQ(value, 1000u);
    // With a 1000 ms receive limit, the stalled body must end in ERROR_INTERNET_TIMEOUT instead of
    // blocking the loop forever.
    const DWORD error = internet_error([&] {
        auto file = open(session, package("/uploads/games/12.bin?tv_slow=3000&tv_chunk=1000"));
        char buf[7168];
        while (file->Read(buf, sizeof buf)) {
        }
    });
    EXPECT_EQ(error, DWORD{ERROR_INTERNET_TIMEOUT});
}

TEST_F(HttpTest, OpenUrlThrowsWhenThereIsNoServer) {
    CInternetSession session;
    struct Case {
        std::wstring url;
        DWORD error;
    } cases[] = {
        {L"http://127.0.0.1:" + std::to_wstring(closed_port()) + L"/x",
         ERROR_INTERNET_CANNOT_CONNECT},
        {L"not an address", ERROR_INTERNET_INVALID_URL},
        {L"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"http://host.invalid/x", ERROR_INTERNET_NAME_NOT_RESOLVED},
    };
    // Each failure has its own code: a refused port, unparsable text, a scheme OpenURL does not
    // serve, and a host under the reserved .invalid domain, which never resolves.
    for (const auto& c : cases) {
        EXPECT_EQ(internet_error([&] { open(session, c.url); }), c.error);
    }
    // After Close, even a valid address throws the handle-state error.
    session.Close();
    EXPECT_EQ(internet_error([&] { open(session, package("/uploads/games/12.bin")); }),
              DWORD{ERROR_INTERNET_INCORRECT_HANDLE_STATE});
}

TEST_F(HttpTest, FormPostSendsExactlyTheGivenHeadersAndBody) {
    // The post routine of the client, step by step.
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    // Splits the address with AfxParseURL; the server and object it yields feed GetHttpConnection
    // and OpenRequest.
    ASSERT_TRUE(AfxParseURL(api("/api/client/message.php").c_str(), service, server, object, port));
    CInternetSession session(L"Kindlebay");
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(server, port, nullptr, nullptr));
    ASSERT_TRUE(connection);
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(
        HTTP_VERB_POST, object, nullptr, 1, nullptr, nullptr, INTERNET_FLAG_EXISTING_CONNECT));
    ASSERT_TRUE(file);
    // The body mixes spaces, '&' and non-ASCII characters, so the log check shows it is sent byte
    // for byte, without encoding.
    const std::string body = "fun=1&m=00-1A-2B&hid=W-1&sversion=1.0.0.1&os=Debian GNU/Linux 12 "
                             "(书虫) & more&sys=tarnvale_windows&time=1765500000";
    EXPECT_TRUE(file->AddRequestHeaders(L"Content-Type: application/x-www-form-urlencoded",
                                        HTTP_ADDREQ_FLAG_ADD_IF_NEW, -1));
    EXPECT_TRUE(file->AddRequestHeaders(L"Accept: */*", HTTP_ADDREQ_FLAG_ADD_IF_NEW, -1));
    EXPECT_FALSE(file->AddRequestHeaders(L"Accept: text/html", HTTP_ADDREQ_FLAG_ADD_IF_NEW, -1))
        << "a header that is there already is not added again";
    // This Content-Type repeats the one added above, and the log check below shows it is sent
    // once. Accept-Language has no blank after its colon.
    CString headers = L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Language:zh-cn";
    const auto before = log_lines().size();
    ASSERT_EQ(internet_error([&] {
                  // headers.GetLength() is the exact character count of the header text.
                  file->SendRequest(headers, headers.GetLength(), const_cast<char*>(body.data()),
                                    static_cast<DWORD>(body.size()));
              }),
              0u);
    DWORD status = 0;
    ASSERT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(read_all(*file, 100), "OK");

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), before + 1);
    const std::string& line = lines.back();
    // The log records the body as lower-case hex, so the expected body is encoded the same way
    // before the search.
    static const char hex[] = "0123456789abcdef";
    std::string body_hex;
    for (unsigned char c : body) {
        body_hex += {hex[c >> 4], hex[c & 15]};
    }
    EXPECT_NE(line.find("\"body_hex\":\"" + body_hex + "\""), std::string::npos) << line;
    // Method and path are logged together, and the empty query shows that nothing was appended to
    // the object.
    EXPECT_NE(line.find("\"method\":\"POST\",\"path\":\"/api/client/message.php\",\"query\":\"\""),
              std::string::npos)
        << line;
    // User-Agent must carry the session's agent text unchanged.
    for (const char* header :
         {"[\"Accept\",\"*/*\"]", "[\"Accept-Language\",\"zh-cn\"]",
          "[\"Content-Type\",\"application/x-www-form-urlencoded\"]",
          "[\"User-Agent\",\"Kindlebay\"]", "[\"Content-Length\",\"" /* length follows */}) {
        EXPECT_NE(line.find(header), std::string::npos) << header << " in " << line;
    }
    EXPECT_NE(line.find("[\"Content-Length\",\"" + std::to_string(body.size()) + "\"]"),
              std::string::npos);
    EXPECT_EQ(line.find("Content-Type", line.find("Content-Type") + 1), std::string::npos)
        << "Content-Type is sent once";
    // libcurl can add an Expect header to POST requests; the logged request must have none.
    EXPECT_EQ(line.find("Expect"), std::string::npos);
}

TEST_F(HttpTest, OpenUrlSendsItsExtraHeaders) {
    CInternetSession session;
    const auto before = log_lines().size();
    // Length 14 covers exactly "X-Probe: yes\r\n", so X-Not, which comes after it, must not be
    // sent.
    std::unique_ptr<CHttpFile> file(session.OpenURL(api("/api/client/message.php?n=1").c_str(), 1,
                                                    0x80000002, L"X-Probe: yes\r\n\r\nX-Not: sent",
                                                    14));
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("[\"X-Probe\",\"yes\"]"), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().find("X-Not"), std::string::npos) << "only `length` characters count";
    // The query of the address reaches the server as written.
    EXPECT_NE(lines.back().find("\"query\":\"n=1\""), std::string::npos);
}

TEST_F(HttpTest, RequestsOutOfOrderFailCleanly) {
    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(server_->api_port())));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(HTTP_VERB_GET, L"/update/version.txt"));
    DWORD status = 0;
    // Before SendRequest, the status query returns FALSE and Read throws the handle-state error.
    EXPECT_FALSE(file->QueryInfoStatusCode(status)) << "not sent yet";
    char buf[16];
    EXPECT_EQ(internet_error([&] { file->Read(buf, sizeof buf); }),
              DWORD{ERROR_INTERNET_INCORRECT_HANDLE_STATE});
    // An unknown verb number yields null instead of a file.
    EXPECT_EQ(connection->OpenRequest(99, L"/x"), nullptr) << "unknown verb number";
    file->SendRequest();
    // Once the request is sent, headers can no longer be added.
    EXPECT_FALSE(file->AddRequestHeaders(L"X-Late: 1")) << "headers after sending";
    // After Close, Read throws the same handle-state error as before sending.
    file->Close();
    EXPECT_EQ(internet_error([&] { file->Read(buf, sizeof buf); }),
              DWORD{ERROR_INTERNET_INCORRECT_HANDLE_STATE});
}

TEST_F(HttpTest, SystemProxyVariablesAreHonoured) {
    // The proxy address points at a port nobody listens on, so a request routed through it fails
    // to connect and a request that bypasses it succeeds.
    const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(closed_port());
    setenv("http_proxy", dead_proxy.c_str(), 1);
    // Both spellings are cleared, because SetUp set the lower-case one for every test.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    const std::wstring url = api("/update/version.txt");
    {
        CInternetSession session;
        EXPECT_EQ(internet_error([&] { open(session, url); }), DWORD{ERROR_INTERNET_CANNOT_CONNECT})
            << "the request went to the proxy";
    }
    {
        // A session opened with INTERNET_OPEN_TYPE_DIRECT does not use environment proxies.
        CInternetSession direct(nullptr, 1, INTERNET_OPEN_TYPE_DIRECT);
        EXPECT_EQ(internet_error([&] { open(direct, url); }), 0u) << "a direct session ignores it";
    }
    setenv("no_proxy", "127.0.0.1", 1);
    {
        CInternetSession session;
        EXPECT_EQ(internet_error([&] { open(session, url); }), 0u) << "no_proxy bypasses it";
    }
    // Removed so that later tests are not sent to the dead proxy.
    unsetenv("http_proxy");
}

TEST_F(HttpTest, LargeBodyStreamsInConstantMemory) {
    // 256 MiB through 7168-byte reads; whole-body buffering would show as
    // hundreds of MiB of resident memory.
    constexpr std::uint64_t size = 256ull << 20;
    CInternetSession session;
    auto file = open(session, package("/_gen/" + std::to_string(size) + ".bin"));
    EXPECT_EQ(file->SeekToEnd(), size);
    const long before = resident_kib();
    long peak = before;
    std::vector<char> buf(7168);
    std::uint64_t total = 0;
    std::uint64_t mismatches = 0;
    while (UINT n = file->Read(buf.data(), static_cast<UINT>(buf.size()))) {
        // Every 997th byte is checked to keep the loop cheap; 997 does not divide 7168, so the
        // sampled offsets shift from read to read.
        for (UINT i = 0; i < n; i += 997) {
            mismatches += buf[i] != tv::catalogue::generated_byte(total + i);
        }
        total += n;
        // True only for the read that crosses a 16 MiB boundary; e.g. after 2341 reads of 7168,
        // total is 16781312, which is 4096 past 16 MiB, and 4096 < 7168.
        if ((total & ((16 << 20) - 1)) < n) {
            peak = std::max(peak, resident_kib());
        }
    }
    EXPECT_EQ(total, size);
    EXPECT_EQ(mismatches, 0u);
    // 32 * 1024 KiB is 32 MiB, an eighth of the body.
    EXPECT_LT(peak - before, 32 * 1024) << "resident memory grew by " << (peak - before) << " KiB";
}

} // namespace
