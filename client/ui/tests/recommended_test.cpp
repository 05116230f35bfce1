// The recommended apps page reading its catalogue file, and what a click on
// an installed app does.
#include "CommentCarryDlg.h"
#include "fake_host.h"
#include "temp_dir.h"
#include "test_env.h"

#include "folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tvtest;
namespace fs = std::filesystem;

namespace {

// Each test gets an empty Comments folder under a temporary data home. The page is opened only
// after the test writes its catalogue.
class Recommended : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    FakeAppHost host;
    HWND top = nullptr;
    std::unique_ptr<CCommentCarryDlg> page;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        GetUserDataFolder();
        fs::create_directories(folder());
        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 600, 400});
    }
    void TearDown() override {
        if (page)
            page->DestroyWindow();
        WinTest::TearDown();
    }
    std::string folder() const { return home + "/data/tarnvale/Data/Comments"; }
    // Overwrites Comments.xml on each call; the page reads it again on ReloadCatalogue.
    void catalogue(const std::string& xml) { std::ofstream(folder() + "/Comments.xml") << xml; }
    void open_page() {
        page = std::make_unique<CCommentCarryDlg>(&host, CWnd::FromHandle(top));
        ASSERT_TRUE(page->Create(130, CWnd::FromHandle(top)));
        page->MoveWindow(0, 0, 600, 400);
    }
};

TEST_F(Recommended, TheCatalogueBecomesTheGrid) {
    catalogue(R"(<?xml version="1.0" encoding="UTF-8"?>
<comments Version="7">
  <app id="101" icon="101.ico" type="1" classname="游戏" classname-e="games">二零四八</app>
  <app id="102" icon="102.ICO" type="3" classname-e="tools">时钟</app>
  <app id="103" icon="103.png" type="3" classname-e="tools">不显示</app>
  <whatever id="abc" icon="x.ico" type="5" classname-e="design"/>
</comments>)");
    open_page();
    CCommentAppImageWnd& grid = page->m_grid;
    // The three items are 101, 102 and the whatever element. The tag name isn't checked and an
    // .ico icon is enough, while 103's .png icon keeps it out.
    ASSERT_EQ(grid.GetCount(), 3) << "the PNG icon's app is left out";
    EXPECT_EQ(page->GetCatalogueVersion(), L"7");
    EXPECT_EQ(grid.GetItemTitle(0), L"二零四八");
    // The file path is the id attribute, and the extra value comes from classname-e, not
    // classname.
    EXPECT_EQ(grid.GetFilePath(0), L"101");
    EXPECT_EQ(grid.GetItemType(0), 1u);
    EXPECT_EQ(grid.GetItemExtraValue(0), L"games");
    EXPECT_EQ(grid.GetItemTitle(1), L"时钟") << "an upper-case .ICO is an icon too";
    EXPECT_EQ(grid.GetItemTitle(2), L"") << "no text: an empty title";

    // An installed app runs through the my apps page.
    host.installed = {102};
    // Item 1 is app 102, which the host lists as installed, so the click asks the host to open it.
    grid.OnItemClicked(1);
    EXPECT_EQ(host.opened, std::vector<DWORD>{102});

    // A catalogue without a version, then none at all.
    catalogue("<c><app id=\"5\" icon=\"5.ico\">五</app></c>");
    // ReloadCatalogue returns the item count. Without a Version attribute the version text is
    // empty.
    EXPECT_EQ(page->ReloadCatalogue(), 1);
    EXPECT_EQ(page->GetCatalogueVersion(), L"");
    EXPECT_EQ(grid.GetCount(), 1);
    catalogue("<c Version=\"8\">");
    // A root that is never closed is malformed: the result is 0 items and an emptied grid.
    EXPECT_EQ(page->ReloadCatalogue(), 0) << "malformed";
    EXPECT_EQ(grid.GetCount(), 0);
    EXPECT_EQ(page->GetCatalogueVersion(), L"") << "keeps the old version text";
    fs::remove(folder() + "/Comments.xml");
    // With no file at all the result is again 0.
    EXPECT_EQ(page->ReloadCatalogue(), 0);
}

} // namespace
