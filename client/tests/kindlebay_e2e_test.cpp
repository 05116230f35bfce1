// The client program on a private X display with a window manager against the
// real catalogue server: its recommended page fills from the server's
// catalogue, and a click on an app downloads, installs and opens it in the
// launcher.
#include "catalogue_server_process.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using tv::gtk::test::find_x_window;
using tv::gtk::test::run;
using tv::gtk::test::spawn;
using tv::gtk::test::wait_for;
using tv::gtk::test::WindowGeometry;

namespace {

TEST(Kindlebay, ARecommendedAppInstallsAndOpensInTheLauncher) {
    tv::gtk::test::XSession session;
    std::string why;
    if (!session.start(true, &why))
        GTEST_SKIP() << why;
    char tmpl[] = "/tmp/tv-kindlebay-e2e-XXXXXX";
    const std::string home = ::mkdtemp(tmpl);
    tv::testing::CatalogueServerProcess server({{}, home + "/requests.log", {}});
    ASSERT_TRUE(server.ok()) << server.error();
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (home + "/etc").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    ::setenv("TARNVALE_PACKAGE_SERVER", server.package_base().c_str(), 1);
    ::setenv("TARNVALE_API_SERVER", server.api_base().c_str(), 1);
    ::setenv("TARNVALE_HOME_SITE", server.api_base().c_str(), 1);
    ::setenv("TARNVALE_DRIVER", "gtk", 1);
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);

    const int client = spawn({std::string(TV_PROGRAM_DIR) + "/Kindlebay"});
    ASSERT_GT(client, 0);
    WindowGeometry main;
    ASSERT_TRUE(wait_for([&] { return find_x_window("Tarnvale", &main); }, 30)) << "no main window";
    // The first recommended app (2048) sits at the top left of the page once
    // the catalogue has arrived; click it until its launcher window shows.
    WindowGeometry app;
    int pid = 0;
    const bool opened = wait_for(
        [&] {
            run({"xdotool", "mousemove", std::to_string(main.x + 60), std::to_string(main.y + 175),
                 "click", "1"});
            return wait_for([&] { return find_x_window("2048", &app, &pid); }, 3);
        },
        40);
    EXPECT_TRUE(opened) << "the app did not open";
    EXPECT_TRUE(fs::exists(home + "/data/tarnvale/Data/Favorites/101/config.ini"))
        << "installed into its folder";
    if (pid > 0)
        ::kill(pid, SIGTERM);
    ::kill(client, SIGTERM);
    int status = 0;
    ::waitpid(client, &status, 0);
    fs::remove_all(home);
}

} // namespace
