// The client's three transfer routines: fetch a small text, download a file
// with progress, post a form. Each opens and closes its own session; network
// failures are never shown to the user.
#pragma once

#include "base/cstring.h"
#include "base/types.h"

#include <optional>
#include <string>

// Report routine of a download: (context, code, value).
using DownloadReport = void (*)(void* context, int code, int value);

enum DownloadReportCode {
    REPORT_OPEN_FAILED = 0,
    REPORT_TEMP_FILE_FAILED = 2,
    REPORT_PROGRESS = 70,
    REPORT_COMPLETE = 100,
    REPORT_BAD_STATUS = 277,
};

enum class FetchMode {
    single_read, // one read of up to 260 bytes
    whole_body,  // reads of up to 260 bytes until the end
};

// The body's bytes when the server answered 200; nothing on any failure.
std::optional<std::string> FetchText(const CString& url, FetchMode mode);

// Downloads to `target` through `target`.~tmp, reporting progress per chunk
// of 7168 bytes; TRUE once the target file is complete.
BOOL DownloadToFile(const CString& url, DownloadReport report, const CString& target,
                    void* context);

// Posts `form` (sent in the OEM code page) to http://host:port/path. The
// reply is read to its end and dropped; the result is always empty.
CString PostForm(const CString& host, const CString& path, WORD port, const CString& form);
