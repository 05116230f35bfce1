// The app database, Data\appdata.db: installed apps and the user's shortcuts.
// SQLite is bound at run time from Sqlite3.dll in the program folder; when it
// is missing every operation fails quietly and the pages stay empty.
#pragma once

#include "base/cstring.h"
#include "base/types.h"

#include <mutex>

struct sqlite3;

class CAppDatabase {
public:
    // Loads the library and resolves its functions; IsLoaded() tells whether
    // the library and its open function were found.
    CAppDatabase();
    ~CAppDatabase();
    CAppDatabase(const CAppDatabase&) = delete;
    CAppDatabase& operator=(const CAppDatabase&) = delete;

    BOOL IsLoaded() const { return !m_strPath.IsEmpty(); }

    // Opens Data\appdata.db, creating the file and its two tables when they
    // are missing. Fails when SQLite is missing or not in its serialized mode.
    BOOL Open();
    // Runs a statement; TRUE only on success. With bWantRowId the result text
    // receives the query result of "select last_insert_rowid()".
    BOOL Execute(const CString& sql, CString* pResult = nullptr, BOOL bWantRowId = FALSE);
    // Runs a query and stores its result text: the header row first, every
    // value followed by "|" (a null as "<null>|"), each row ended by "\n".
    // A failed statement leaves the text as it was and returns FALSE.
    BOOL Query(const CString& sql, CString& result);

private:
    using open_fn = int (*)(const char*, sqlite3**);
    using close_fn = int (*)(sqlite3*);
    using exec_fn = int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*,
                            char**);
    using get_table_fn = int (*)(sqlite3*, const char*, char***, int*, int*, char**);
    using free_table_fn = void (*)(char**);
    using threadsafe_fn = int (*)();

    BOOL QueryLocked(const CString& sql, CString& result);

    HMODULE m_hLibrary = nullptr;
    open_fn m_pOpen = nullptr;
    close_fn m_pClose = nullptr;
    exec_fn m_pExec = nullptr;
    get_table_fn m_pGetTable = nullptr;
    free_table_fn m_pFreeTable = nullptr;
    threadsafe_fn m_pThreadsafe = nullptr;
    CString m_strPath;
    sqlite3* m_pDb = nullptr;
    // Keeps an insert and its row-id query together when two threads write.
    std::mutex m_rowIdLock;
};
