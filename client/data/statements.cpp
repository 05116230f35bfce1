/*
 * Turns each app-database operation into SQL text, escaping each value for the quote it sits
 * between. Also parses the result text, which is a header line and then one line per row, with
 * each field followed by '|'.
 */
#include "statements.h"

#include "base/crt.h"
#include "sql_text.h"

namespace statements {
namespace {

CString dq(const CString& v) {
    return sql_text::Escape(v, L'"');
}
CString sq(const CString& v) {
    return sql_text::Escape(v, L'\'');
}

// A printf-style wrapper over FormatV, so each builder is a single expression.
CString format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    CString s;
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}

} // namespace

CString SelectApps() {
    return L"select id, appid, title, appclassid, appdownurl, addtime from appdata order by "
           L"order_desc asc";
}

// App ids are unsigned 32-bit numbers: they are written with %lu throughout,
// so ids above 2^31 select and delete the rows they were inserted as.
CString SelectApp(DWORD appid) {
    return format(L"select id, appid, title, appclassid, appdownurl, addtime from appdata where "
                  L"appid = %lu",
                  appid);
}

CString SelectShortcuts() {
    return L"select id, title, path, type from shortcut";
}

CString InsertShortcut(const CString& title, const CString& path, int type) {
    // Title and path sit between single quotes, so sq doubles only those: It's becomes It''s, and
    // a double quote passes through unchanged.
    return format(L"insert into shortcut(id, title, path, type)  values(null, '%s', '%s', %d)",
                  sq(title).GetString(), sq(path).GetString(), type);
}

CString DeleteShortcut(int id) {
    return format(L"delete from shortcut where id=%d", id);
}

CString UpdateShortcutTitle(const CString& title, int id) {
    // Here the title stands between double quotes, so dq doubles them: a"b becomes a""b.
    return format(L"update shortcut set title=\"%s\" where id=%d", dq(title).GetString(), id);
}

CString DeleteApp(DWORD appid) {
    return format(L"delete from appdata where appid=%lu", appid);
}

CString InsertApp(DWORD appid, const CString& title, const CString& package_dir, DWORD classid) {
    // With a null id the row gets a fresh id. classid and order_desc are fixed at 1 and addtime at
    // a constant text, while the caller's classid fills appclassid.
    return format(L"insert into appdata(id, classid, appid, title, appdownurl, addtime, "
                  L"order_desc, appclassid) values(null, 1, "
                  L" %lu, \"%s\", \"%s\", \"1339644240\", 1, %lu)",
                  appid, dq(title).GetString(), dq(package_dir).GetString(), classid);
}

CString UpdateApp(const CString& title, DWORD classid, const CString& package_dir, DWORD appid) {
    return format(L"update appdata set title = \"%s\", appclassid=%lu, appdownurl=\"%s\" where "
                  L"appid=%lu",
                  dq(title).GetString(), classid, dq(package_dir).GetString(), appid);
}

CString UpdateAppTitle(const CString& title, DWORD appid) {
    return format(L"update appdata set title = \"%s\" where appid=%lu", dq(title).GetString(),
                  appid);
}

} // namespace statements

std::vector<std::vector<CString>> ReadRows(const CString& result) {
    std::vector<std::vector<CString>> rows;
    int pos = 0;
    bool header = true;
    // pos can run one past the last newline. A text ending in a newline yields a final empty line,
    // which is skipped, and then pos = GetLength()+1 ends the loop.
    while (pos <= result.GetLength()) {
        int end = result.Find(L'\n', pos);
        if (end < 0)
            end = result.GetLength();
        const CString line = result.Mid(pos, end - pos);
        pos = end + 1;
        if (header) {
            header = false;
            continue;
        }
        if (line.IsEmpty())
            continue;
        std::vector<CString> fields;
        int start = 0;
        // Each '|' closes a field. So "a|b|" gives a and b, "a||" gives a and an empty field, and
        // text after the last bar becomes one more field.
        for (int bar = line.Find(L'|'); bar >= 0; bar = line.Find(L'|', start)) {
            fields.push_back(line.Mid(start, bar - start));
            start = bar + 1;
        }
        if (start < line.GetLength())
            fields.push_back(line.Mid(start));
        rows.push_back(std::move(fields));
    }
    return rows;
}

int ParseNewRowId(CString result) {
    // Trace: "last_insert_rowid()|\n42|\n" loses its newlines and then its last bar, giving
    // "last_insert_rowid()|42", and the id is read after the first bar. "id|\n" becomes "id",
    // which has no bar, so the result is -1.
    result.Remove(L'\n');
    result.Delete(result.GetLength() - 1);
    const int bar = result.Find(L'|');
    if (bar < 0)
        return -1;
    return _wtoi(result.Mid(bar + 1));
}
