// The shortcuts page with a real app database and real files: what is shown,
// the add item, and the item menu; and the kind and name dialogs.
#include "AddShortcutDlg.h"
#include "ScTypeSelDlg.h"
#include "ShortcutsAppDlg.h"
#include "fake_host.h"
#include "resource.h"
#include "temp_dir.h"
#include "test_env.h"

#include "app_database.h"
#include "folders.h"
#include "statements.h"

#include "base/codepage.h"
#include "base/path.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tvtest;
namespace headless = tv::headless;
namespace fs = std::filesystem;

namespace {

// A grid whose questions the test answers.
class CAnsweringGrid : public CShortcutImageWnd {
public:
    using CShortcutImageWnd::CShortcutImageWnd;
    // The value AskKind hands back; -1 until a test sets it.
    int kind = -1;
    CString path, name, title;
    int AskKind() override { return kind; }
    // Always succeeds and ignores the kind it is given, returning whatever path and name the test
    // stored, so one grid can answer every add without a dialog.
    BOOL AskShortcut(int, CString& p, CString& n) override {
        p = path;
        n = name;
        return TRUE;
    }
    // Always succeeds with the stored title, so a retitle from the item menu applies it at once.
    BOOL AskTitle(CString& t) override {
        t = title;
        return TRUE;
    }
};

// Each test gets a fresh temporary home, a new app database holding four rows, and a grid loaded
// from that database.
class Shortcuts : public WinTest {
protected:
    tv::test::TempDir tmp;
    const std::string home = tmp.path();
    std::unique_ptr<CAppDatabase> db;
    FakeAppHost host;
    HWND top = nullptr;
    std::unique_ptr<CAnsweringGrid> grid;

    void SetUp() override {
        WinTest::SetUp();
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        // Runs only once XDG_DATA_HOME points into the temporary home.
        GetUserDataFolder();
        db = std::make_unique<CAppDatabase>();
        ASSERT_TRUE(db->Open());
        host.db = db.get();
        fs::create_directories(home + "/docs");
        // Writes one byte so the file target exists; gone.txt is never created, so the fourth row
        // points at nothing.
        std::ofstream(home + "/notes.txt") << "x";
        // The web link is stored with type 1 and the three path rows with type 0; all four go in
        // before LoadShortcuts reads the table.
        add_row(L"站点", L"http://a.test/", 1);
        add_row(L"文档", windows(home + "/docs"), 0);
        add_row(L"笔记", windows(home + "/notes.txt"), 0);
        add_row(L"已删", windows(home + "/gone.txt"), 0);
        // Both windows are 600 by 400, so item rectangles and the empty-space point (590, 390)
        // used by right_click fall inside the grid.
        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 600, 400});
        grid = std::make_unique<CAnsweringGrid>(&host);
        ASSERT_TRUE(grid->Create(CWnd::FromHandle(top)));
        grid->MoveWindow(0, 0, 600, 400);
        grid->LoadShortcuts();
    }
    // The grid goes before the database, because the grid's host still holds the raw pointer in
    // host.db.
    void TearDown() override {
        grid->DestroyWindow();
        grid.reset();
        db.reset();
        WinTest::TearDown();
    }
    // Converts to the Windows form used for stored paths and returned by GetFilePath.
    static CString windows(const std::string& native) {
        return CString(tv::windows_path(native).c_str());
    }
    void add_row(const wchar_t* title, const CString& path, int type) {
        ASSERT_TRUE(db->Execute(statements::InsertShortcut(title, path, type)));
    }
    // Titles in display order, the trailing add item included.
    std::vector<CString> titles() {
        std::vector<CString> t;
        for (int i = 0; i < grid->GetCount(); ++i)
            t.push_back(grid->GetItemTitle(unsigned(i)));
        return t;
    }
    // Counts the table's rows, independent of what the grid chose to show.
    int rows() {
        CString result;
        db->Query(statements::SelectShortcuts(), result);
        return int(ReadRows(result).size());
    }
    // The menu choice is scripted before the button-up, so the popup that click opens picks it;
    // command 0 scripts nothing, and index -1 clicks empty space.
    void right_click(int index, unsigned command) {
        if (command)
            headless::script_menu(command);
        const CPoint at = index < 0 ? CPoint(590, 390) : grid->GetItemRect(index).CenterPoint();
        grid->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        pump();
    }
};

// Four rows, with gone.txt hidden, leave three titles plus the add item; index 1 is the folder.
TEST_F(Shortcuts, ExistingTargetsAndLinksAreShownBeforeTheAddItem) {
    EXPECT_EQ(titles(), (std::vector<CString>{L"站点", L"文档", L"笔记", L"增加快捷方式"}))
        << "a target that is gone stays hidden";
    EXPECT_EQ(rows(), 4) << "and stays in the table";
    EXPECT_EQ(grid->GetFilePath(1), windows(home + "/docs"));
}

TEST_F(Shortcuts, TheAddItemAndTheMenuAdd) {
    grid->kind = 2;
    grid->path = L"http://";
    grid->OnItemClicked(grid->GetCount() - 1);
    EXPECT_EQ(rows(), 4) << "the unchanged http:// adds nothing";
    grid->path = L"http://b.test/";
    grid->name = L"";
    grid->OnItemClicked(grid->GetCount() - 1);
    EXPECT_EQ(rows(), 5);
    // The new link takes index 3, ahead of the add item, which stays last.
    EXPECT_EQ(grid->GetItemTitle(3), L"") << "an empty name is stored and shown";
    EXPECT_EQ(grid->GetItemTitle(unsigned(grid->GetCount() - 1)), L"增加快捷方式");

    // A file through the menu on empty space, which still offers the adds.
    grid->path = windows(home + "/notes.txt");
    grid->name = L"又一个";
    const std::size_t menus_before = headless::menus_shown().size();
    right_click(-1, ID_SC_ADD_FILE);
    ASSERT_EQ(headless::menus_shown().size(), menus_before + 1);
    // Three adds, a separator shown as empty text, and Refresh; the scripted add-file command then
    // takes path and name from the grid fields.
    EXPECT_EQ(headless::menus_shown().back().texts,
              (std::vector<std::wstring>{L"增加文件快捷方式", L"增加文件夹快捷方式",
                                         L"增加网址快捷方式", L"", L"刷新(R)"}));
    EXPECT_EQ(grid->GetItemTitle(4), L"又一个");
    // 4 rows, plus the link, plus this file, makes 6.
    EXPECT_EQ(rows(), 6);
}

TEST_F(Shortcuts, RetitleAndDeleteNeverTouchTheAddItemOrTheTarget) {
    const int add = grid->GetCount() - 1;
    // Delete and retitle on the add item change nothing: the count stays 4 and its title stays.
    right_click(add, ID_SC_DELETE);
    right_click(add, ID_SC_TITLE);
    EXPECT_EQ(grid->GetCount(), 4);
    EXPECT_EQ(grid->GetItemTitle(unsigned(add)), L"增加快捷方式");

    grid->title = L"我的笔记";
    right_click(2, ID_SC_TITLE);
    EXPECT_EQ(grid->GetItemTitle(2), L"我的笔记");
    // Deleting index 2 drops its row, so 4 rows become 3, but the file on disk is left alone.
    right_click(2, ID_SC_DELETE);
    EXPECT_EQ(titles(), (std::vector<CString>{L"站点", L"文档", L"增加快捷方式"}));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(fs::exists(home + "/notes.txt")) << "the target itself stays";
}

TEST(ShortcutDialogs, FolderNames) {
    // A drive root becomes its letter followed by 盘; any other folder becomes its last component,
    // with a trailing backslash ignored.
    EXPECT_EQ(CAddShortcutDlg::FolderName(L"D:\\"), L"D盘");
    EXPECT_EQ(CAddShortcutDlg::FolderName(L"\\home\\u\\docs\\"), L"docs");
    EXPECT_EQ(CAddShortcutDlg::FolderName(L"C:\\Games\\"), L"Games");
}

class ShortcutWindows : public WinTest {};

// Presses Return on the focused control as soon as it is up.
class CReturnKindDlg : public CScTypeSelDlg {
public:
    // The key is posted, not sent, so it arrives once the modal loop runs; it goes to the dialog
    // itself when nothing has focus.
    BOOL OnInitDialog() override {
        CScTypeSelDlg::OnInitDialog();
        HWND focus = ::GetFocus();
        ::PostMessageW(focus ? focus : m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    }
};

TEST_F(ShortcutWindows, ReturnChoosesAFileAndALinkStartsWithHttp) {
    CReturnKindDlg kind;
    EXPECT_EQ(kind.DoModal(), IDOK);
    // Return keeps the default choice, kind 0.
    EXPECT_EQ(kind.m_nKind, 0);

    struct CLinkDlg : CAddShortcutDlg {
        CLinkDlg() : CAddShortcutDlg(kLink) {}
        CString caption;
        BOOL OnInitDialog() override {
            const BOOL r = CAddShortcutDlg::OnInitDialog();
            GetWindowText(caption);
            m_editName.SetWindowText(L"站点");
            PostMessage(WM_COMMAND, IDOK);
            return r;
        }
    } link;
    EXPECT_EQ(link.DoModal(), IDOK);
    EXPECT_EQ(link.caption, L"请输入网页链接");
    EXPECT_EQ(link.m_strPath, L"http://");
    EXPECT_EQ(link.m_strName, L"站点");
}

} // namespace
