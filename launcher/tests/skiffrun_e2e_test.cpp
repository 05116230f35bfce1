// The launcher program on a private X display with a window manager: it opens
// a demo app served by the real catalogue server in a real web view, keeps a
// page that cannot load hidden, and ends when its close button is clicked.
#include "catalogue_server_process.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using tv::gtk::test::find_x_window;
using tv::gtk::test::run;
using tv::gtk::test::spawn;
using tv::gtk::test::wait_for;
using tv::gtk::test::WindowGeometry;

namespace {

// "#RRGGBB" of a screen pixel, read from a whole-screen capture in the
// plain PPM format.
std::string pixel(int x, int y) {
    const std::string shot =
        fs::temp_directory_path() / ("tv-skiffrun-" + std::to_string(::getpid()) + ".ppm");
    std::string rgb;
    if (run({"import", "-window", "root", "-depth", "8", shot}, nullptr, 5000) == 0) {
        std::ifstream in(shot, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get(); // the one blank after the header
        if (magic == "P6" && max == 255 && x >= 0 && y >= 0 && x < w && y < h) {
            in.seekg(std::streamoff(in.tellg()) + (std::streamoff(y) * w + x) * 3);
            unsigned char p[3] = {};
            if (in.read(reinterpret_cast<char*>(p), 3)) {
                char text[8];
                std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
                rgb = text;
            }
        }
    }
    fs::remove(shot);
    return rgb;
}

// The window has painted itself: its status strip is there.
bool strip_shown(const WindowGeometry& g) {
    return pixel(g.x + 10, g.y + g.h - 10) == "#D2D2C8";
}

// Waits for `pid` to end; its exit code, or -1 when it does not within the time.
int wait_exit(int pid, int seconds) {
    int status = 0;
    if (!wait_for([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Skiffrun : public ::testing::Test {
protected:
    tv::gtk::test::XSession session;
    std::string home;
    std::unique_ptr<tv::testing::CatalogueServerProcess> server;

    void SetUp() override {
        std::string why;
        if (!session.start(true, &why))
            GTEST_SKIP() << why;
        char tmpl[] = "/tmp/tv-skiffrun-e2e-XXXXXX";
        home = ::mkdtemp(tmpl);
        server = std::make_unique<tv::testing::CatalogueServerProcess>(
            tv::testing::CatalogueServerProcess::Options{{}, home + "/requests.log", {}});
        ASSERT_TRUE(server->ok()) << server->error();
        // The clock app installed as the client installs it.
        const std::string folder = home + "/data/tarnvale/Data/Favorites/102";
        fs::create_directories(folder);
        ASSERT_EQ(run({"7za", "x", "-y", "-p~#quorvane@@**zeb(ok", "-o" + folder,
                       tv::testing::CatalogueServerProcess::demo_content() +
                           "/package/uploads/tools/102.bin"},
                      nullptr, 20000),
                  0);
        fs::create_directories(home + "/run");
        fs::permissions(home + "/run", fs::perms::owner_all);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        ::setenv("TARNVALE_API_SERVER", server->api_base().c_str(), 1);
        ::setenv("TARNVALE_DRIVER", "gtk", 1);
        // The web process's sandbox needs user namespaces that build machines lack.
        ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
    }
    void TearDown() override {
        server.reset();
        if (!home.empty())
            fs::remove_all(home);
    }
    int start(const std::string& title, const std::string& url) {
        return spawn({std::string(TV_PROGRAM_DIR) + "/Skiffrun",
                      "@0|\"360,420,0,0,102," + title + "," + url + "\""});
    }
};

TEST_F(Skiffrun, ShowsTheAppAndEndsOnItsCloseButton) {
    const int pid = start("时钟", server->package_base() + "/webapps/clock/index.html");
    ASSERT_GT(pid, 0);
    WindowGeometry g;
    ASSERT_TRUE(wait_for([&] { return find_x_window("时钟", &g); }, 20)) << "no window";
    EXPECT_EQ(g.w, 360);
    EXPECT_EQ(g.h, 420 + 27 + 28);
    // Painted (the status strip), then the page arrives: the body below the
    // title bar turns from the white of the empty window to the clock's own.
    ASSERT_TRUE(wait_for([&] { return find_x_window("时钟", &g) && strip_shown(g); }, 20));
    EXPECT_TRUE(wait_for([&] { return pixel(g.x + 20, g.y + 60) != "#FFFFFF"; }, 20))
        << "the page never showed";

    // The close button sits 4 pixels in from the right, 27 wide, 2..24 high.
    run({"xdotool", "mousemove", std::to_string(g.x + g.w - 4 - 13), std::to_string(g.y + 12),
         "click", "1"});
    EXPECT_EQ(wait_exit(pid, 10), 0) << "the launcher ends with its window";
}

TEST_F(Skiffrun, APageThatCannotLoadStaysHidden) {
    const int pid = start("无", "http://127.0.0.1:9/nothing");
    ASSERT_GT(pid, 0);
    WindowGeometry g;
    ASSERT_TRUE(wait_for([&] { return find_x_window("无", &g) && strip_shown(g); }, 20));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(pixel(g.x + 20, g.y + 60), "#FFFFFF") << "no error page, the empty window stays";
    ::kill(pid, SIGTERM);
    wait_exit(pid, 10);
}

} // namespace
