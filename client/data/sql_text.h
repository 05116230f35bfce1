// Safe text for the app database's statements. Values are placed between the
// statement's own quotes with that quote doubled, so no value can end its
// literal early; and double-quoted literals are handed to SQLite as
// single-quoted ones, so a value that happens to spell a column name ("title")
// is still a string and never a reference to the column.
#pragma once

#include "base/cstring.h"

namespace sql_text {

// The value with every `quote` character doubled.
CString Escape(const CString& value, wchar_t quote);
// The statement with each "..." literal rewritten as the equal '...' literal.
CString single_quoted_literals(const CString& sql);

} // namespace sql_text
