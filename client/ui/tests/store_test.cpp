// The store window on the headless driver: app links of the catalogue page,
// the loading picture until the page has arrived, and an install started
// from a link against the real catalogue server.
#include "MyAppStoreDlg.h"
#include "fake_host.h"
#include "resource.h"
#include "temp_dir.h"
#include "test_env.h"

#include "base/codepage.h"
#include "catalogue_server_process.h"
#include "folders.h"
#include "framework/ole_control.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace tvtest;
namespace headless = tv::headless;
namespace fs = std::filesystem;

namespace {

// A URL is an app link only when it starts with the package server from TARNVALE_PACKAGE_SERVER
// and is followed by /apps/appid/classid/dir. The optional next segment is the title, kept
// percent-encoded, and later segments are dropped.
TEST(StoreLinks, AppLinksAndTheirFields) {
    ::setenv("TARNVALE_PACKAGE_SERVER", "http://pkg.test", 1);
    // Rejected cases rely on the zero and empty defaults.
    struct Case {
        const wchar_t* url;
        bool app;
        DWORD appid = 0, classid = 0;
        const wchar_t *dir = L"", *title = L"";
    };
    const Case cases[] = {
        {L"http://pkg.test/apps/12/3/games/Mail", true, 12, 3, L"games", L"Mail"},
        {L"http://pkg.test/apps/12/3/games", true, 12, 3, L"games", L""},
        {L"http://pkg.test/apps/101/1/games/%E6%97%B6/x", true, 101, 1, L"games", L"%E6%97%B6"},
        {L"http://pkg.test/apps/12/3", false},
        {L"http://other.test/apps/12/3/games/x", false},
        {L"x http://pkg.test/apps/12/3/games/x", false},
    };
    for (const Case& c : cases) {
        CMyAppStoreDlg::AppLink link;
        // An ASSERT, so a wrong verdict stops before the link fields are read; the URL is printed
        // as UTF-8.
        ASSERT_EQ(CMyAppStoreDlg::ParseAppLink(c.url, &link), c.app) << tv::wide_to_utf8(c.url);
        if (!c.app)
            continue;
        EXPECT_EQ(link.appid, c.appid);
        EXPECT_EQ(link.classid, c.classid);
        EXPECT_EQ(link.package_dir, CString(c.dir));
        EXPECT_EQ(link.title, CString(c.title));
    }
    ::unsetenv("TARNVALE_PACKAGE_SERVER");
}

// Each test runs a catalogue server that logs its requests into the temporary home, points both
// server variables at it, and opens a shown store window holding exactly one web view.
class Store : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    std::unique_ptr<tv::testing::CatalogueServerProcess> server;
    FakeAppHost host;
    std::unique_ptr<CMyAppStoreDlg> store;
    std::uintptr_t view = 0;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        server = std::make_unique<tv::testing::CatalogueServerProcess>(
            tv::testing::CatalogueServerProcess::Options{{}, home + "/requests.log", {}});
        ASSERT_TRUE(server->ok()) << server->error();
        ::setenv("TARNVALE_PACKAGE_SERVER", server->package_base().c_str(), 1);
        ::setenv("TARNVALE_API_SERVER", server->api_base().c_str(), 1);
        // Enables MFC's ActiveX containment before Create, since the store hosts a web view
        // control.
        AfxEnableControlContainer();
        store = std::make_unique<CMyAppStoreDlg>(&host);
        ASSERT_TRUE(store->Create(IDD_STORE, nullptr));
        store->ShowWindow(SW_SHOW);
        ASSERT_EQ(headless::views_of(*store).size(), 1u);
        view = headless::views_of(*store)[0];
        pump();
    }
    // The window goes before the server it talks to, and the variables are cleared last so later
    // tests do not inherit them.
    void TearDown() override {
        if (store)
            store->DestroyWindow();
        store.reset();
        server.reset();
        ::unsetenv("TARNVALE_PACKAGE_SERVER");
        ::unsetenv("TARNVALE_API_SERVER");
        WinTest::TearDown();
    }
};

TEST_F(Store, TheCatalogueShowsTwoSecondsAfterAGoodPage) {
    CRect r;
    store->GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(888, 628));
    const auto asked = headless::view_state(view).navigations;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], L"about:blank");
    // The second navigation must begin with the API base followed by /web/baoku.php?; rfind at
    // position 0 tests that prefix.
    EXPECT_EQ(asked[1].rfind(tv::utf8_to_wide(server->api_base()) + L"/web/baoku.php?", 0), 0u);
    EXPECT_TRUE(store->m_loading.IsWindowVisible());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Polled in real time for up to two seconds, as the animation may start after creation.
    while (!store->m_loading.IsPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(store->m_loading.IsPlaying()) << "Skins\\loading.gif animates";

    headless::page_loaded(view, asked[1], true);
    // An error load never shows the view, even 3000 ms later.
    headless::advance_clock(3000);
    pump();
    EXPECT_FALSE(headless::view_state(view).visible) << "an error page never shows";

    headless::page_loaded(view, asked[1]);
    headless::advance_clock(1900);
    pump();
    // The delay counts from the good load: 1900 ms is under two seconds, and 1900 + 200 = 2100 is
    // past them.
    EXPECT_FALSE(headless::view_state(view).visible) << "not before two seconds";
    headless::advance_clock(200);
    pump();
    EXPECT_TRUE(headless::view_state(view).visible);
    EXPECT_FALSE(store->m_loading.IsWindowVisible());

    // The title-button message with command 115 hides the view, shows the loading picture and
    // makes a third navigation.
    store->SendMessage(CNewSkinDlgEx::kTitleButtonMessage, 115, 0);
    EXPECT_FALSE(headless::view_state(view).visible) << "the reload button starts again";
    EXPECT_TRUE(store->m_loading.IsWindowVisible());
    EXPECT_EQ(headless::view_state(view).navigations.size(), 3u);
}

TEST_F(Store, AnAppLinkInstallsTheAppOrRunsIt) {
    const std::wstring base = tv::utf8_to_wide(server->package_base());
    // App 102 counts as installed, so its link should only open it, recorded in host.opened.
    host.installed = {102};
    headless::page_opens_window(view, base + L"/apps/102/3/tools/时钟");
    EXPECT_EQ(host.opened, std::vector<DWORD>{102}) << "installed: it runs";
    headless::page_opens_window(view, L"http://elsewhere.test/apps/1/2/3/4");
    EXPECT_FALSE(store->IsIconic()) << "other links do nothing";

    headless::page_opens_window(view, base + L"/apps/101/1/games/2048");
    // App 101 is not installed, so the link starts an install and minimises the store.
    EXPECT_TRUE(store->IsIconic()) << "minimised so the download progress shows";
    const std::string log = home + "/requests.log";
    // Rereads the whole log on each call and looks for the app id in any request.
    auto told = [&] {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.find("AppID=101") != std::string::npos;
    };
    EXPECT_TRUE(told()) << "the server heard which app";
    // The package arrives and unpacks into the app's folder.
    const fs::path config = fs::path(home) / "data/tarnvale/Data/Favorites/101/config.ini";
    // Waits up to 20 s of real time for config.ini to appear under the test's data folder.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(config) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(config));
}

} // namespace
