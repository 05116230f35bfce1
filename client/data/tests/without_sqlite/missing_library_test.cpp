// Built into a folder without Sqlite3.dll: every operation fails quietly.
#include "app_database.h"
#include "statements.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MissingSqlite, EveryOperationFailsQuietly) {
    tv::test::TempDir dir;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    CAppDatabase db;
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_FALSE(db.Open());
    // A known value in text shows that neither the failing Execute nor the failing Query writes to
    // it.
    CString text = L"before";
    EXPECT_FALSE(db.Execute(statements::InsertShortcut(L"a", L"b", 0), &text, TRUE));
    EXPECT_FALSE(db.Query(statements::SelectShortcuts(), text));
    EXPECT_EQ(CString(L"before"), text);
}
