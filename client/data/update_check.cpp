/*
 * Checks for a newer client and refreshes the recommended-apps catalogue. Each runs on a worker
 * thread that fetches small texts from the API server and reports to the host's window with
 * SendMessageW. Version texts are reduced to four numeric fields and compared field by field. The
 * catalogue instead compares its version texts without regard to case, and it downloads and
 * unpacks a new archive only when the published text sorts later.
 */
#include "update_check.h"

#include "base/codepage.h"
#include "base/crt.h"
#include "base/file.h"
#include "base/shell.h"
#include "folders.h"
#include "install.h"
#include "messages.h"
#include "server_config.h"
#include "transfer.h"
#include "win/winuser.h"

std::array<int, 4> ParseVersion(const CString& input) {
    CString text = input;
    // The trailing dot closes the last field: "2.0 beta" becomes "2.0 beta.", keeps "2.0." and
    // parses to 2, 0, 0, 0; without the dot the final field would have no terminator and be
    // dropped.
    if (text.Right(1) != L".")
        text += L".";
    CString kept;
    for (int i = 0; i < text.GetLength(); ++i)
        if ((text[i] >= L'0' && text[i] <= L'9') || text[i] == L'.')
            kept += text[i];
    std::array<int, 4> fields{0, 0, 0, 0};
    int count = 0;
    int start = 0;
    while (count < 4) {
        const int dot = kept.Find(L'.', start);
        if (dot < 0)
            break;
        CString field = kept.Mid(start, dot - start);
        field.Remove(L' ');
        if (field.IsEmpty())
            break;
        fields[static_cast<std::size_t>(count++)] = _wtoi(field);
        start = dot + 1;
    }
    return fields;
}

int CompareVersion(const CString& published, const CString& own) {
    const auto a = ParseVersion(published);
    const auto b = ParseVersion(own);
    for (std::size_t i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    return 0;
}

namespace {

CString fetch_version_text() {
    const auto bytes = FetchText(GetApiServer() + L"/update/version.txt", FetchMode::single_read);
    if (!bytes)
        return CString();
    CString text(tv::utf8_to_wide(*bytes));
    text.Trim();
    text.Remove(L'\n');
    text.Remove(L'\r');
    return text;
}

} // namespace

DWORD WINAPI UpdateCheckThread(LPVOID param) {
    auto* host = static_cast<CUpdateHost*>(param);
    const HWND window = host->GetUpdateWindow();
    const CString text = fetch_version_text();
    CString published;
    CString token = text;
    const int bar = text.Find(L'|');
    // The text is "version|token". Without a bar the version stays empty, parses to all zeros and
    // never compares greater than the digits-only own version, so no update is reported.
    if (bar >= 0) {
        published = text.Left(bar);
        token = text.Mid(bar + 1);
    }
    if (text.IsEmpty() || CompareVersion(published, host->GetClientVersion()) != 1) {
        SendMessageW(window, UM_UPDATE_RESULT, 1, 0);
        return 0;
    }
    CString notes;
    if (const auto bytes = FetchText(GetApiServer() + L"/update/readme.txt", FetchMode::whole_body))
        notes = CString(tv::utf8_to_wide(*bytes));
    // A failed notes fetch leaves the notes empty; the update is still stored and announced with 7
    // as the last argument, where the no-update path sends 0.
    host->StoreUpdate(notes, token);
    SendMessageW(window, UM_UPDATE_RESULT, 1, 7);
    return 0;
}

DWORD WINAPI CatalogueRefreshThread(LPVOID param) {
    auto* host = static_cast<CUpdateHost*>(param);
    const CString loaded = host->GetCatalogueVersion();
    const auto bytes =
        FetchText(GetApiServer() + L"/comments/CommentVersion.txt", FetchMode::single_read);
    if (!bytes)
        return 0;
    CString published(tv::utf8_to_wide(*bytes));
    published.Remove(L'\r');
    published.Remove(L'\n');
    // This is a text comparison without regard to case, not ParseVersion: a download happens only
    // when the published text sorts after the loaded one.
    if (_wcsicmp(loaded, published) >= 0)
        return 0;
    const CString folder = GetUserDataFolder() + L"Data\\Comments\\";
    // A failure because the folder already exists is ignored.
    CreateDirectoryW(folder, nullptr);
    const CString archive = folder + L"Comments.bin";
    if (!DownloadToFile(GetApiServer() + L"/comments/Comments.bin", nullptr, archive, nullptr))
        return 0;
    if (!Unpack(archive, folder))
        return 0;
    SendMessageW(host->GetUpdateWindow(), UM_CATALOGUE_READY, 117, 0);
    // The page reloaded its catalogue in the handler; the archive is spent.
    DeleteFileW(archive);
    return 0;
}

void StartUpdater(HWND owner, const CString& token) {
    CString parameters;
    // The updater gets the fixed prefix and the token joined by a bar; the message loop is ended
    // right after the updater is launched.
    parameters.Format(L"19990316KQW584|%s", token.GetString());
    ShellExecuteW(owner, L"open", GetProgramFolder() + L"Update.exe", parameters, nullptr, SW_SHOW);
    PostQuitMessage(0);
}
