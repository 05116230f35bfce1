/*
 * Carries out the client's HTTP traffic with the MFC WinINet classes: a text fetch, a file
 * download with progress reports and a form post. Each routine builds a Transfer that owns the
 * session, connection and file it opens, so an early return or a caught CInternetException still
 * closes them. Downloads go to a ".~tmp" sibling first and take the target name only after every
 * byte is written and the file is closed.
 */
#include "transfer.h"

#include "base/codepage.h"
#include "base/crt.h"
#include "base/file.h"
#include "net/afxinet.h"

#include <cstdio>
#include <memory>

namespace {

// A single_read fetch returns at most this many bytes; whole_body reads in pieces of this size.
constexpr UINT text_chunk = 260;
constexpr UINT download_chunk = 7168;

// Everything the routines open, closed in reverse order on every way out,
// exceptions included.
struct Transfer {
    CInternetSession session;
    std::unique_ptr<CHttpFile> file;
    std::unique_ptr<CHttpConnection> connection;
    // The explicit closes run before the members' own destructors, file first, then connection,
    // then session.
    ~Transfer() {
        if (file)
            file->Close();
        if (connection)
            connection->Close();
        session.Close();
    }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The sizes are 64-bit, so packages beyond 4 GiB still count up to 100.
int percent(ULONGLONG received, ULONGLONG total) {
    // A zero total would divide by zero, so progress stays 0; otherwise 3584 of 7168 bytes gives
    // 50.0, truncated to 50.
    if (total == 0)
        return 0;
    const double p = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    return static_cast<int>(static_cast<DWORD>(p) & 0xFFFF);
}

} // namespace

std::optional<std::string> FetchText(const CString& url, FetchMode mode) {
    try {
        Transfer t;
        // INTERNET_FLAG_RELOAD fetches from the server instead of any cached copy.
        t.file.reset(t.session.OpenURL(url, 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_ASCII,
                                       nullptr, 0));
        if (!t.file)
            return std::nullopt;
        DWORD status = 0;
        if (!t.file->QueryInfoStatusCode(status) || status != 200)
            return std::nullopt;
        std::string text;
        char buffer[text_chunk];
        // The do-while runs once in single_read mode; in whole_body mode it repeats until Read
        // returns 0 at the end of the body.
        do {
            const UINT n = t.file->Read(buffer, text_chunk);
            if (n == 0)
                break;
            text.append(buffer, n);
        } while (mode == FetchMode::whole_body);
        return text;
    } catch (CInternetException* e) {
        e->Delete();
        return std::nullopt;
    }
}

BOOL DownloadToFile(const CString& url, DownloadReport report, const CString& target,
                    void* context) {
    const auto notify = [&](int code, int value) {
        if (report)
            report(context, code, value);
    };
    const CString temp = target + L".~tmp";
    FilePtr out;
    bool written = true;
    try {
        Transfer t;
        // 15 is the length of the header text: eleven characters and two CR LF pairs.
        t.file.reset(t.session.OpenURL(url, 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY,
                                       L"Accept: */*\r\n\r\n", 15));
        if (!t.file) {
            notify(REPORT_OPEN_FAILED, 0);
            return FALSE;
        }
        DWORD status = 0;
        // The query's own result is ignored; if it fails, status stays 0 and is reported as a bad
        // status.
        t.file->QueryInfoStatusCode(status);
        if (status != 200) {
            notify(REPORT_BAD_STATUS, 0);
            return FALSE;
        }
        // Removes a partial file left by an earlier attempt before a fresh one is opened.
        DeleteFileW(temp);
        out.reset(_wfopen(temp, L"wb"));
        if (!out) {
            notify(REPORT_TEMP_FILE_FAILED, 0);
            return FALSE;
        }
        // Fewer, larger writes than the chunk size would give.
        std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 16);
        // The total is the position reached by seeking to the end; the file is then rewound so
        // reading starts at the first byte.
        const ULONGLONG total = t.file->Seek(0, CFile::end);
        t.file->Seek(0, CFile::begin);
        ULONGLONG received = 0;
        char buffer[download_chunk];
        for (;;) {
            const UINT n = t.file->Read(buffer, download_chunk);
            if (n == 0)
                break;
            // A full disk must not pass for a complete package.
            if (std::fwrite(buffer, 1, n, out.get()) != n) {
                written = false;
                break;
            }
            received += n;
            notify(REPORT_PROGRESS, percent(received, total));
        }
    } catch (CInternetException* e) {
        e->Delete();
        return FALSE; // the partial .~tmp stays until the next attempt
    }
    // Closing flushes the buffered writes, so a failed close means an incomplete file just as a
    // short write does; either way the temporary file is removed.
    if (std::fclose(out.release()) != 0 || !written) {
        DeleteFileW(temp);
        return FALSE;
    }
    // MoveFileW does not replace an existing file, so an old target is deleted first.
    DeleteFileW(target);
    // A package that could not take its name is not there to install: no
    // completion. The temporary file goes at the next attempt.
    if (!MoveFileW(temp, target))
        return FALSE;
    notify(REPORT_COMPLETE, 0);
    return TRUE;
}

CString PostForm(const CString& host, const CString& path, WORD port, const CString& form) {
    try {
        Transfer t;
        t.connection.reset(t.session.GetHttpConnection(host, port, nullptr, nullptr));
        if (!t.connection)
            return CString();
        t.file.reset(t.connection->OpenRequest(HTTP_VERB_POST, path, nullptr, 1, nullptr, nullptr,
                                               INTERNET_FLAG_EXISTING_CONNECT));
        if (!t.file)
            return CString();
        // The form is converted with tv::wide_to_utf8 and sent as the request body.
        std::string body = tv::wide_to_utf8(form.GetString());
        t.file->AddRequestHeaders(L"Content-Type: application/x-www-form-urlencoded",
                                  HTTP_ADDREQ_FLAG_ADD_IF_NEW, -1);
        t.file->AddRequestHeaders(L"Accept: */*", HTTP_ADDREQ_FLAG_ADD_IF_NEW, -1);
        const CString headers =
            L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Language:zh-cn";
        if (!t.file->SendRequest(headers, static_cast<DWORD>(headers.GetLength()), body.data(),
                                 static_cast<DWORD>(body.size())))
            return CString();
        DWORD status = 0;
        t.file->QueryInfoStatusCode(status);
        char buffer[100];
        // The reply is read to its end and dropped; the status is queried but not used.
        while (t.file->Read(buffer, sizeof buffer) > 0) {
        }
    } catch (CInternetException* e) {
        e->Delete();
    }
    return CString();
}
