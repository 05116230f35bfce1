// The catalogue server as a process on free ports, checked with a plain HTTP
// client: files per role, generated bodies, the fault switches, the form log,
// the pages and a clean stop.
#include "catalogue_server_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>

#include <fstream>

namespace {

using tv::testing::CatalogueServerProcess;
using tv::testing::TempFolder;

// Byte i is (i*7+3) mod 256, e.g. i=0 gives 3 and i=37 gives 6. Because 7 is odd, every 256 bytes
// cover all byte values including zero, so a lost, added or moved byte breaks the comparison.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    return s;
}

// One server process, started once in SetUpTestSuite, serves every TEST_F here, so faults and log
// lines from one test stay visible to the tests that follow.
class CatalogueServerTest : public ::testing::Test {
protected:
    // The content holds package/ and api/ trees, which the cases below show are served on the
    // package and the api port respectively.
    static void SetUpTestSuite() {
        content_ = new TempFolder;
        content_->write("package/uploads/games/12.bin", pattern(100000));
        content_->write("package/webapps/clock/index.html", "<p>clock</p>");
        content_->write("api/update/version.txt", "1.0.0.2|token");
        content_->write("api/web/apps.tsv", "12\t3\tgames\t2048\tTiles\n"
                                            "13\t4\ttools\t时钟\tClock\n");
        log_ = new TempFolder;
        server_ = new CatalogueServerProcess(
            {content_->path().string(), (log_->path() / "requests.log").string(), {}});
        // A failed assertion here only leaves this function, so SetUp repeats the check and each
        // test stops at once instead of talking to port 0.
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    static void TearDownTestSuite() {
        // The server is deleted first, so it has stopped before the folders it reads and writes
        // are removed.
        delete server_;
        delete log_;
        delete content_;
    }
    void SetUp() override { ASSERT_TRUE(server_->ok()); }

    // Each call builds a fresh client on the loopback port, so no connection state is carried from
    // one request to the next.
    static httplib::Client package() {
        return httplib::Client("127.0.0.1", server_->package_port());
    }
    static httplib::Client api() { return httplib::Client("127.0.0.1", server_->api_port()); }
    // The whole log is re-read on every call; tests compare line counts before and after, because
    // earlier tests share the same file.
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
TempFolder* CatalogueServerTest::content_;
TempFolder* CatalogueServerTest::log_;
CatalogueServerProcess* CatalogueServerTest::server_;

// The last case encodes dot-dot as %2e%2e. Decoded, it would climb from package/ into
// api/update/version.txt, so the 404 shows that a decoded dot-dot cannot leave the port's root.
TEST_F(CatalogueServerTest, EachPortServesItsOwnFiles) {
    struct Case {
        bool on_api;
        const char* path;
        int status;
    } cases[] = {
        {false, "/uploads/games/12.bin", 200},
        {false, "/webapps/clock/", 200},
        {true, "/update/version.txt", 200},
        {true, "/uploads/games/12.bin", 404},
        {false, "/update/version.txt", 404},
        {false, "/uploads/%2e%2e/%2e%2e/api/update/version.txt", 404},
    };
    for (const auto& c : cases) {
        auto client = c.on_api ? api() : package();
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
    // The full 100000-byte body must come back exact, with its length and the octet-stream type.
    const auto res = package().Get("/uploads/games/12.bin");
    EXPECT_EQ(res->body, pattern(100000));
    EXPECT_EQ(res->get_header_value("Content-Length"), "100000");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
}

TEST_F(CatalogueServerTest, FaultSwitchesShapeTheResponse) {
    // A status of choice.
    auto res = package().Get("/uploads/games/12.bin?tv_status=503");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);

    // Chunked and close-delimited bodies carry no length but the same bytes.
    for (const char* q : {"?tv_chunked=1", "?tv_nolength=1", "?tv_slow=1&tv_chunk=25000"}) {
        res = package().Get((std::string("/uploads/games/12.bin") + q).c_str());
        ASSERT_TRUE(res) << q;
        EXPECT_EQ(res->status, 200) << q;
        EXPECT_EQ(res->body, pattern(100000)) << q;
        const bool has_length = res->has_header("Content-Length");
        EXPECT_EQ(has_length, std::string(q).find("slow") != std::string::npos) << q;
    }
    EXPECT_EQ(
        package().Get("/uploads/games/12.bin?tv_chunked=1")->get_header_value("Transfer-Encoding"),
        "chunked");

    // A drop announces the whole length and then closes early.
    std::string got;
    // The receiver keeps whatever bytes arrive. With tv_drop=5000, the server promises 100000 and
    // closes after at most 5000, so Get reports failure and no more than 5000 bytes are gathered.
    res = package().Get("/uploads/games/12.bin?tv_drop=5000", [&](const char* data, std::size_t n) {
        got.append(data, n);
        return true;
    });
    EXPECT_FALSE(res) << "the client must see a broken body";
    EXPECT_LE(got.size(), 5000u);

    // A bad switch value is refused.
    EXPECT_EQ(package().Get("/uploads/games/12.bin?tv_status=abc")->status, 400);
}

// A stored fault lasts in the shared server until /_control/clear, which is why the test clears it
// before ending. A fault request without path= is refused with 400.
TEST_F(CatalogueServerTest, ControlEndpointStoresAFaultPerPath) {
    auto client = api();
    ASSERT_EQ(
        client.Post("/_control/fault?path=/update/version.txt&tv_status=404", "", "text/plain")
            ->status,
        200);
    EXPECT_EQ(client.Get("/update/version.txt")->status, 404);
    // baoku.php is a generated page, and a fault set on a different path leaves it alone.
    EXPECT_EQ(client.Get("/web/baoku.php")->status, 200) << "other paths are untouched";
    ASSERT_EQ(client.Post("/_control/clear", "", "text/plain")->status, 200);
    EXPECT_EQ(client.Get("/update/version.txt")->body, "1.0.0.2|token");
    EXPECT_EQ(client.Post("/_control/fault?tv_status=404", "", "text/plain")->status, 400);
}

TEST_F(CatalogueServerTest, GeneratedBodiesHaveTheAskedSize) {
    // 1000003 is not a round size, so padding or block rounding would show; a name with a
    // non-digit such as 12x is not found.
    const auto res = package().Get("/_gen/1000003.bin");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.size(), 1000003u);
    EXPECT_EQ(res->get_header_value("Content-Length"), "1000003");
    EXPECT_EQ(package().Get("/_gen/12x.bin")->status, 404);
}

TEST_F(CatalogueServerTest, FormRequestsAreLoggedAsJsonLines) {
    // The count is taken first because earlier tests in the suite may already have logged lines.
    const auto before = log_lines().size();
    auto client = api();
    httplib::Headers headers = {{"Accept", "*/*"}, {"Accept-Language", "zh-cn"}};
    const std::string body = "fun=1&m=00:11&os=Debian GNU/Linux 12&x=\xe4\xb8\xad";
    ASSERT_EQ(
        client.Post("/api/client/message.php", headers, body, "application/x-www-form-urlencoded")
            ->status,
        200);
    ASSERT_EQ(
        client.Post("/web/baoku.php", "AppID=12", "application/x-www-form-urlencoded")->status,
        200);
    // A GET to a form path is logged with its raw query, while the plain file GET below adds no
    // line, so three lines are expected.
    ASSERT_EQ(client.Get("/api/client/message.php?a=1&b=%20")->status, 200);
    EXPECT_EQ(client.Get("/update/version.txt")->status, 200);

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), before + 3) << "only form requests are logged";
    const std::string& first = lines[before];
    EXPECT_NE(first.find("\"method\":\"POST\",\"path\":\"/api/client/message.php\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("[\"Accept-Language\",\"zh-cn\"]"), std::string::npos) << first;
    EXPECT_NE(first.find("[\"Content-Type\",\"application/x-www-form-urlencoded\"]"),
              std::string::npos);
    // The body carries valid UTF-8 bytes, so it is written into the JSON as the character itself.
    EXPECT_NE(first.find("\"body\":\"fun=1&m=00:11&os=Debian GNU/Linux 12&x=中\""),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("REMOTE_ADDR"), std::string::npos);
    // AppID=12 in hex: A 41, p 70, p 70, I 49, D 44, = 3d, 1 31, 2 32.
    EXPECT_NE(lines[before + 1].find("\"body_hex\":\"41707049443d3132\""), std::string::npos);
    EXPECT_NE(lines[before + 2].find("\"method\":\"GET\""), std::string::npos);
    EXPECT_NE(lines[before + 2].find("\"query\":\"a=1&b=%20\""), std::string::npos);
}

TEST_F(CatalogueServerTest, PagesShowTheCatalogueAndTheirQuery) {
    // A bare numeric query with no key is accepted. Entry 13 must link to the package base plus
    // /apps/13/4/tools/ and its title in percent escapes.
    auto res = api().Get("/web/baoku.php?1765500000");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string link =
        "href=\"" + server_->package_base() + "/apps/13/4/tools/" + "%E6%97%B6%E9%92%9F\"";
    EXPECT_NE(res->body.find(link), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("target=\"_blank\""), std::string::npos);

    // Each query pair is echoed into a cell with id q-<key>, after decoding and then HTML
    // escaping: a%26b shows as a&amp;b, and %3Cscript%3E never appears raw.
    res = api().Get("/web/feedback.php?m=a%26b&sys=tarnvale_windows&x=%3Cscript%3E");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("<td id=\"q-m\">a&amp;b</td>"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("tarnvale_windows"), std::string::npos);
    EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    EXPECT_NE(api().Get("/web/score.php?id=12&time=5")->body.find("<td id=\"q-id\">12</td>"),
              std::string::npos);
    // Each of the four share routes puts the title M into a table cell.
    for (const char* share : {"/share/share.php?title=M", "/index.php?c=share&title=M",
                              "/share/buttonshare.do?title=M", "/do/add?it=M"})
        EXPECT_NE(api().Get(share)->body.find(">M</td>"), std::string::npos) << share;
    // The store path on the package port answers 200 even for the title x.
    EXPECT_EQ(package().Get("/apps/13/4/tools/x")->status, 200);
}

// stop() sends SIGTERM and waits; WIFEXITED means the server ended by itself and was not killed by
// the signal, and its exit code must be 0.
TEST(CatalogueServerProcessTest, StopsCleanlyOnSigterm) {
    TempFolder dir;
    dir.write("content/api/x.txt", "x");
    CatalogueServerProcess server(
        {(dir.path() / "content").string(), (dir.path() / "log").string(), {}});
    ASSERT_TRUE(server.ok()) << server.error();
    const int status = server.stop();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The --package-base flag from extra_args replaces the listening address in the store links. A
// four-field line leaves the description empty but still yields a link.
TEST(CatalogueServerProcessTest, PackageBaseOptionSetsTheStoreLinks) {
    // The client compares links with its own package server address, which
    // may be spelled differently from the address the server listens on.
    TempFolder dir;
    dir.write("content/api/web/apps.tsv", "7\t2\tgames\tTiles\n");
    CatalogueServerProcess server({(dir.path() / "content").string(),
                                   (dir.path() / "log").string(),
                                   {"--package-base", "http://localhost:18080"}});
    ASSERT_TRUE(server.ok()) << server.error();
    const auto res = httplib::Client("127.0.0.1", server.api_port()).Get("/web/baoku.php");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("href=\"http://localhost:18080/apps/7/2/games/Tiles\""),
              std::string::npos)
        << res->body;
}

// The first case uses an existing folder, so only the unknown flag can make it fail; the second
// has valid arguments but a content folder that does not exist.
TEST(CatalogueServerProcessTest, RefusesBadArgumentsAndMissingContent) {
    TempFolder dir;
    CatalogueServerProcess bad_arg(
        {dir.path().string(), (dir.path() / "log").string(), {"--bogus"}});
    EXPECT_FALSE(bad_arg.ok());
    CatalogueServerProcess no_content(
        {(dir.path() / "missing").string(), (dir.path() / "log").string(), {}});
    EXPECT_FALSE(no_content.ok());
}

} // namespace
