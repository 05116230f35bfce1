// The my apps page on the headless driver with a real app database: items
// from the table, launch arguments from each app's config.ini, open windows
// raised instead of started twice, and the item menu.
#include "MyFavorDlg.h"
#include "fake_host.h"
#include "resource.h"
#include "temp_dir.h"
#include "test_env.h"

#include "app_database.h"
#include "folders.h"
#include "server_config.h"
#include "statements.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace tvtest;
namespace headless = tv::headless;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary home with its data, config and desktop folders redirected into
// it. It also gets a real database holding apps 101 and 102, and the page's grid filled from that
// table.
class MyApps : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    std::unique_ptr<CAppDatabase> database; // made once the data folder is set
    // The fake host hands the page the test's top window and database, and lets a test plant
    // launcher windows by appid.
    FakeAppHost host;
    HWND top = nullptr;
    std::unique_ptr<CMyFavorDlg> page;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DESKTOP_DIR", (home + "/desktop").c_str(), 1);
        // The desktop folder is made up front because the menu test expects the shortcut file to
        // land in it.
        fs::create_directories(home + "/desktop");
        GetUserDataFolder();
        database = std::make_unique<CAppDatabase>();
        CAppDatabase& db = *database;
        ASSERT_TRUE(db.Open());
        // App 101 with its configuration, app 102 without.
        const std::string folder = home + "/data/tarnvale/Data/Favorites/101";
        fs::create_directories(folder);
        // The lines end in CRLF. The title 2048 differs from the database title, so a test can
        // tell which source the grid shows.
        std::ofstream(folder + "/config.ini")
            << "[Setting]\r\nwidth=480\r\nheight=420\r\nmax=0\r\nvscroll=1\r\ntitle=2048\r\n"
               "url=http://127.0.0.1:18080/webapps/game2048/index.html\r\n";
        ASSERT_TRUE(db.Execute(statements::InsertApp(101, L"二零四八", L"games", 1)));
        // App 102 (class 3, "tools") has no folder, so its launch arguments fall back to the
        // defaults.
        ASSERT_TRUE(db.Execute(statements::InsertApp(102, L"时钟", L"tools", 3)));

        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 600, 400});
        host.main = top;
        host.db = database.get();
        CWnd* parent = CWnd::FromHandle(top);
        page = std::make_unique<CMyFavorDlg>(&host, parent);
        ASSERT_TRUE(page->Create(131, parent));
        page->MoveWindow(0, 0, 600, 400);
        page->ShowWindow(SW_SHOW);
        CString rows;
        ASSERT_TRUE(db.Query(statements::SelectApps(), rows));
        // Each row read back from the table is turned into a record and added to the grid, so the
        // grid shows exactly what the database holds.
        for (const auto& row : ReadRows(rows)) {
            AppRecord app;
            ASSERT_TRUE(AppRecord::FromRow(row, &app));
            page->m_grid.AddOrUpdate(app, TRUE);
        }
        pump();
    }
    void TearDown() override {
        // The page is destroyed before the database it reads from is freed.
        page->DestroyWindow();
        page.reset();
        database.reset();
        WinTest::TearDown();
    }
    CFavorAppImageWnd& grid() { return page->m_grid; }
    // A right click on item `index` (or on empty space for -1) answering the
    // menu, when there is one, with `command`.
    void menu(int index, unsigned command) {
        // A menu answer is scripted only for an item. On empty space no menu should appear, so
        // nothing is queued.
        if (index >= 0)
            headless::script_menu(command);
        // (590, 390) sits at the bottom-right of the 600 x 400 page, away from both items. An item
        // is hit at its rectangle's centre.
        const CPoint at = index < 0 ? CPoint(590, 390) : grid().GetItemRect(index).CenterPoint();
        grid().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        pump();
    }
};

TEST_F(MyApps, ItemsCarryTheirLaunchArguments) {
    ASSERT_EQ(grid().GetCount(), 2);
    EXPECT_EQ(grid().GetItemTitle(0), L"二零四八") << "the database's title, not config.ini's";
    // The main window handle appears as decimal text in every launch path.
    const CString main = std::to_wstring(reinterpret_cast<UINT_PTR>(top)).c_str();
    // The path is "@", the handle, "|", then a quoted list: width, height, max and vscroll from
    // config.ini, then the appid, the config title and the url. For 101 that gives
    // 480,420,0,1,101,2048,<url>.
    EXPECT_EQ(grid().GetFilePath(0),
              L"@" + main +
                  L"|\"480,420,0,1,101,2048,http://127.0.0.1:18080/webapps/game2048/index.html\"");
    // Without config.ini the list becomes 800, 800, 1, 1, the appid, "Tarnvale" and the home site.
    EXPECT_EQ(grid().GetFilePath(1),
              L"@" + main + L"|\"800,800,1,1,102,Tarnvale," + GetHomeSite() + L"\"")
        << "a missing config.ini gives the defaults";
    EXPECT_TRUE(grid().IsInstalled(102));
    EXPECT_FALSE(grid().IsInstalled(999));
    // Find > 0 requires "@3@tools" to follow some leading text rather than start the value.
    EXPECT_TRUE(grid().GetItemExtraValue(1).Find(L"@3@tools") > 0);
}

TEST_F(MyApps, AnOpenWindowIsRaisedNotStartedTwice) {
    HWND launcher = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    std::vector<WPARAM> commands;
    set_handler(launcher, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == WM_SYSCOMMAND)
            commands.push_back(wp);
        return kDefault;
    });
    // With a launcher already known for 101, opening it sends that window exactly one SC_RESTORE
    // and starts nothing.
    host.launchers[101] = launcher;
    EXPECT_TRUE(grid().OpenInstalled(101));
    EXPECT_EQ(commands, std::vector<WPARAM>{SC_RESTORE});
    // 999 is neither in the grid nor has a launcher, so opening it fails.
    EXPECT_FALSE(grid().OpenInstalled(999));
}

TEST_F(MyApps, TheItemMenu) {
    // The driver's menu record is taken as a baseline so that only this test's menus are counted.
    const std::size_t menus_before = headless::menus_shown().size();
    menu(-1, ID_APP_DELETE);
    EXPECT_EQ(headless::menus_shown().size(), menus_before) << "empty space: no menu";
    EXPECT_EQ(grid().m_nSelItem, -1);

    // Item 1 is app 102. Answering "send to desktop" writes a desktop entry named after its title.
    menu(1, ID_APP_DESKTOP);
    ASSERT_EQ(headless::menus_shown().size(), menus_before + 1);
    EXPECT_EQ(headless::menus_shown().back().texts,
              (std::vector<std::wstring>{L"打开(O)", L"发送到桌面(O)", L"修改标题(M)...", L"",
                                         L"删除(X)", L"更新应用(R)"}))
        << "as the display shows them";
    EXPECT_TRUE(fs::exists(home + "/desktop/时钟.desktop"))
        << "a desktop shortcut (a desktop entry)";

    // Deleting item 0 (app 101) removes its grid item and its database row, but not its folder.
    menu(0, ID_APP_DELETE);
    EXPECT_EQ(grid().GetCount(), 1);
    EXPECT_EQ(grid().GetItemTitle(0), L"时钟");
    CString row;
    database->Query(statements::SelectApp(101), row);
    EXPECT_TRUE(ReadRows(row).empty()) << "the row went";
    EXPECT_TRUE(fs::exists(home + "/data/tarnvale/Data/Favorites/101/config.ini"))
        << "the app's files stay";
}

// A grid whose title question the test answers.
class CAnsweringGrid : public CFavorAppImageWnd {
public:
    using CFavorAppImageWnd::CFavorAppImageWnd;
    // Answers are handed out in order, and asked counts the questions. When none are left,
    // AskTitle returns FALSE, as if the user gave up.
    std::vector<CString> answers;
    int asked = 0;
    BOOL AskTitle(CString& title) override {
        if (asked >= int(answers.size()))
            return FALSE;
        title = answers[std::size_t(asked++)];
        return TRUE;
    }
};

TEST_F(MyApps, ATitleChangeIsStoredOnlyWhenItChanges) {
    // A separate grid sharing the same host and database; it holds only app 102, the row SetUp
    // inserted.
    CAnsweringGrid answering(&host);
    ASSERT_TRUE(answering.Create(page.get()));
    answering.MoveWindow(0, 0, 600, 400);
    AppRecord app;
    app.id = 1;
    app.appid = 102;
    app.title = L"时钟";
    app.classid = 3;
    app.downurl = L"tools";
    answering.AddOrUpdate(app, TRUE);
    // Three answers: the current title, text with an apostrophe and double quotes, and an empty
    // string.
    answering.answers = {L"时钟", L"Tom's \"clock\"", L""};
    // Answers one title question through the scripted menu and a right-click on item 0. It then
    // reads column 2 of row 102 back, giving "?" if the row is missing.
    auto change = [&] {
        headless::script_menu(ID_APP_TITLE);
        const CPoint at = answering.GetItemRect(0).CenterPoint();
        answering.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        pump();
        CString rows;
        database->Query(statements::SelectApp(102), rows);
        const auto read = ReadRows(rows);
        return read.empty() ? CString(L"?") : read[0][2];
    };
    EXPECT_EQ(change(), L"时钟") << "the same text: nothing written";
    EXPECT_EQ(answering.asked, 1);
    EXPECT_EQ(change(), L"Tom's \"clock\"");
    EXPECT_EQ(answering.GetItemTitle(0), L"Tom's \"clock\"");
    EXPECT_EQ(change(), L"") << "an empty title is stored and shown";
    EXPECT_EQ(answering.GetItemTitle(0), L"");
    EXPECT_EQ(answering.asked, 3);
    answering.DestroyWindow();
}

} // namespace
