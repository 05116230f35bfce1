/*
 * Runs CAppDatabase on real files in the fixture's temporary folder. The tests cover round trips
 * through the statement builders, the result text format and behaviour on failure. They also cover
 * empty and foreign database files and row ids under concurrent inserts. The fixture's two helpers
 * send SQL through Query or Execute and parse the output with ReadRows or ParseNewRowId.
 */
#include "app_database.h"
#include "data_fixture.h"
#include "folders.h"
#include "statements.h"

#include <sys/stat.h>
#include <thread>

using tv::test::read_text;
using tv::test::write_text;

namespace {

class Database : public DataFolders {
protected:
    // Rows of a query as "field|field|..." lines, for compact expectations.
    std::vector<std::vector<CString>> rows(CAppDatabase& db, const CString& sql) {
        CString text;
        // On failure the SQL is printed, and the text stays empty, so no rows are returned.
        EXPECT_TRUE(db.Query(sql, text)) << tv::to_narrow(sql.GetString());
        return ReadRows(text);
    }
    int insert(CAppDatabase& db, const CString& sql) {
        CString result;
        // TRUE asks Execute to put the new row id into result. A failed statement returns -1, the
        // same value ParseNewRowId gives when it finds no id.
        if (!db.Execute(sql, &result, TRUE))
            return -1;
        return ParseNewRowId(result);
    }
};

} // namespace

TEST_F(Database, FirstRunCreatesTheFileAndTables) {
    CAppDatabase db;
    ASSERT_TRUE(db.IsLoaded());
    ASSERT_TRUE(db.Open());
    struct stat st {};
    // The database file is created in Data under the XDG data folder that the fixture sets.
    EXPECT_EQ(0, ::stat((data_dir() + "/appdata.db").c_str(), &st));
    CString text = L"untouched";
    ASSERT_TRUE(db.Query(statements::SelectApps(), text));
    // An empty table still yields its header line: each column name followed by '|', then a
    // newline.
    EXPECT_EQ(CString(L"id|appid|title|appclassid|appdownurl|addtime|\n"), text)
        << "no rows: only the header line";
    EXPECT_TRUE(ReadRows(text).empty());
}

TEST_F(Database, AppStatementsRoundTripAnyTitle) {
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    const CString nasty = L"Tom's \"best\" 游戏";
    // 4000000000 fits a DWORD but not a signed 32-bit int. The title mixes both quote kinds with
    // non-ASCII text.
    const int first = insert(db, statements::InsertApp(4000000000u, nasty, L"games\\2048", 7));
    ASSERT_GT(first, 0);
    // No uniqueness check: the same app id may be inserted twice.
    const int second = insert(db, statements::InsertApp(12, L"title", L"d\"ir'", 3));
    // In a fresh table the two inserts get consecutive row ids.
    EXPECT_EQ(first + 1, second);

    auto all = rows(db, statements::SelectApps());
    ASSERT_EQ(2u, all.size());
    // Fields follow the SelectApps column order: id, appid, title, appclassid, appdownurl,
    // addtime. addtime is the constant text that InsertApp writes.
    EXPECT_EQ((std::vector<CString>{CString().str() + std::to_wstring(first), L"4000000000", nasty,
                                    L"7", L"games\\2048", L"1339644240"}),
              all[0]);
    // A title that spells a column name stays a string.
    EXPECT_EQ(CString(L"title"), all[1][2]);
    EXPECT_EQ(CString(L"d\"ir'"), all[1][4]);

    // Renames the big app to "title", another column name, which must still be stored as a string.
    EXPECT_TRUE(db.Execute(statements::UpdateAppTitle(L"title", 4000000000u)));
    // Both quote kinds again, this time through UpdateApp's title and package folder.
    EXPECT_TRUE(db.Execute(statements::UpdateApp(L"a\"b", 9, L"x'y", 12)));
    auto one = rows(db, statements::SelectApp(12));
    ASSERT_EQ(1u, one.size());
    EXPECT_EQ(CString(L"a\"b"), one[0][2]);
    EXPECT_EQ(CString(L"9"), one[0][3]);
    EXPECT_EQ(CString(L"x'y"), one[0][4]);
    auto big = rows(db, statements::SelectApp(4000000000u));
    ASSERT_EQ(1u, big.size()) << "app ids above 2^31 are found again";
    EXPECT_EQ(CString(L"title"), big[0][2]);

    EXPECT_TRUE(db.Execute(statements::DeleteApp(12)));
    EXPECT_TRUE(rows(db, statements::SelectApp(12)).empty());
}

TEST_F(Database, ShortcutStatementsAndNulls) {
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    const int id = insert(db, statements::InsertShortcut(L"It's \"mine\"", L"/home/a b/x'.txt", 0));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(db.Execute(statements::UpdateShortcutTitle(L"path", id)));
    auto all = rows(db, statements::SelectShortcuts());
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(
        (std::vector<CString>{CString(std::to_wstring(id)), L"path", L"/home/a b/x'.txt", L"0"}),
        all[0]);
    // A raw insert with a NULL title, which InsertShortcut itself never produces.
    EXPECT_TRUE(
        db.Execute(L"insert into shortcut(id, title, path, type) values(null, null, 'p', 1)"));
    CString text;
    db.Query(L"select title from shortcut where path='p'", text);
    // NULL comes back as the text <null>, followed by the usual bar.
    EXPECT_EQ(CString(L"title|\n<null>|\n"), text);
    EXPECT_TRUE(db.Execute(statements::DeleteShortcut(id)));
    // Deleting the first shortcut leaves only the NULL-title row.
    EXPECT_EQ(1u, rows(db, statements::SelectShortcuts()).size());
}

TEST_F(Database, FailedStatementsLeaveTheResultAlone) {
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    CString text = L"before";
    // Neither a failed query nor a failed execute touches the caller's text.
    EXPECT_FALSE(db.Query(L"select nothing from nowhere", text));
    EXPECT_EQ(CString(L"before"), text);
    EXPECT_FALSE(db.Execute(L"insert into nowhere values(1)", &text, TRUE));
    EXPECT_EQ(CString(L"before"), text);
    EXPECT_EQ(-1, ParseNewRowId(L"id|\n"));
    EXPECT_EQ(-1, ParseNewRowId(L""));
    EXPECT_EQ(42, ParseNewRowId(L"last_insert_rowid()|\n42|\n"));
}

TEST_F(Database, EmptyFileGetsTablesAndForeignFileIsKept) {
    // Resolves the user data folder before a file is written into it.
    GetUserDataFolder();
    // A zero-byte file is taken as a new database and gets its tables.
    write_text(data_dir() + "/appdata.db", "");
    {
        CAppDatabase db;
        ASSERT_TRUE(db.Open());
        EXPECT_GT(insert(db, statements::InsertShortcut(L"a", L"b", 0)), 0);
    }
    // 4096 bytes of 'x' are not a database: queries and inserts fail, and the file must stay
    // unchanged byte for byte.
    const std::string garbage(4096, 'x');
    write_text(data_dir() + "/appdata.db", garbage);
    {
        CAppDatabase db;
        db.Open();
        CString text = L"before";
        db.Query(statements::SelectShortcuts(), text);
        EXPECT_EQ(CString(L"before"), text);
        EXPECT_EQ(-1, insert(db, statements::InsertShortcut(L"a", L"b", 0)));
    }
    EXPECT_EQ(garbage, read_text(data_dir() + "/appdata.db"))
        << "a foreign file is never rewritten";
}

TEST_F(Database, ConcurrentInsertsGetTheirOwnRowIds) {
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    std::vector<int> ids_a, ids_b;
    // Two threads each insert 50 apps through the one shared CAppDatabase.
    auto work = [&](std::vector<int>& ids, DWORD base) {
        for (DWORD i = 0; i < 50; ++i)
            ids.push_back(insert(db, statements::InsertApp(base + i, L"t", L"d", 1)));
    };
    std::thread a(work, std::ref(ids_a), 1000);
    std::thread b(work, std::ref(ids_b), 2000);
    a.join();
    b.join();
    std::vector<int> all(ids_a);
    all.insert(all.end(), ids_b.begin(), ids_b.end());
    std::sort(all.begin(), all.end());
    // 100 ids with no duplicates, running from 1 to 100, means each insert got its own id and none
    // was lost.
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    EXPECT_EQ(1, all.front());
    EXPECT_EQ(100, all.back());
}
