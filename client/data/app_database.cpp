#include "app_database.h"

#include "base/codepage.h"
#include "base/module.h"
#include "base/path.h"
#include "folders.h"
#include "sql_text.h"

namespace {

constexpr int sqlite_ok = 0;

// Both tables as the statements of the client use them; created only when
// missing, so an existing database is never altered.
constexpr const char* schema =
    "create table if not exists appdata(id integer primary key, classid integer, appid integer, "
    "title text, appdownurl text, addtime text, order_desc integer, appclassid integer);"
    "create table if not exists shortcut(id integer primary key, title text, path text, "
    "type integer);"
    // A query without rows still reports its column names, so its result
    // text holds the header line.
    "pragma empty_result_callbacks = on;";

std::string to_oem(const CString& text) {
    return tv::wide_to_utf8(text.GetString());
}

} // namespace

CAppDatabase::CAppDatabase() {
    m_hLibrary = LoadLibraryW(GetProgramFolder() + L"Sqlite3.dll");
    if (!m_hLibrary)
        return;
    const auto resolve = [this](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
            GetProcAddress(m_hLibrary, name));
    };
    resolve(m_pOpen, "sqlite3_open");
    resolve(m_pClose, "sqlite3_close");
    resolve(m_pExec, "sqlite3_exec");
    resolve(m_pGetTable, "sqlite3_get_table");
    resolve(m_pFreeTable, "sqlite3_free_table");
    resolve(m_pThreadsafe, "sqlite3_threadsafe");
    if (m_pOpen)
        m_strPath = GetUserDataFolder() + L"Data\\appdata.db";
}

CAppDatabase::~CAppDatabase() {
    if (m_pClose && m_pDb)
        m_pClose(m_pDb);
    // The library stays loaded for the life of the process.
}

BOOL CAppDatabase::Open() {
    if (!m_pOpen || m_pDb)
        return FALSE;
    // The connection is shared by the interface thread and the download
    // worker without a lock of ours, which is only safe in serialized mode.
    if (m_pThreadsafe && m_pThreadsafe() != 1)
        return FALSE;
    sqlite3* db = nullptr;
    // SQLite sits outside the platform layer, so it gets the native path.
    m_pOpen(tv::native_path(to_oem(m_strPath)).c_str(), &db);
    if (!db)
        return FALSE;
    m_pDb = db;
    if (m_pExec)
        m_pExec(m_pDb, schema, nullptr, nullptr, nullptr);
    return TRUE;
}

BOOL CAppDatabase::Execute(const CString& sql, CString* pResult, BOOL bWantRowId) {
    if (!m_pExec || !m_pDb)
        return FALSE;
    std::lock_guard lock(m_rowIdLock);
    // No error text is asked for: it is never shown, and it would need the
    // library's own free function.
    const int rc = m_pExec(m_pDb, to_oem(sql_text::single_quoted_literals(sql)).c_str(), nullptr,
                           nullptr, nullptr);
    if (rc != sqlite_ok)
        return FALSE;
    if (bWantRowId && pResult)
        QueryLocked(L"select last_insert_rowid()", *pResult);
    return TRUE;
}

BOOL CAppDatabase::Query(const CString& sql, CString& result) {
    std::lock_guard lock(m_rowIdLock);
    return QueryLocked(sql, result);
}

BOOL CAppDatabase::QueryLocked(const CString& sql, CString& result) {
    if (!m_pGetTable || !m_pDb)
        return FALSE;
    char** table = nullptr;
    int rows = 0;
    int columns = 0;
    m_pGetTable(m_pDb, to_oem(sql_text::single_quoted_literals(sql)).c_str(), &table, &rows,
                &columns, nullptr);
    if (!table)
        return FALSE;
    std::string text;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const char* value = table[r * columns + c];
            text += value ? value : "<null>";
            text += '|';
        }
        text += '\n';
    }
    result = CString(tv::utf8_to_wide(text));
    if (m_pFreeTable)
        m_pFreeTable(table);
    return TRUE;
}
