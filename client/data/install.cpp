/*
 * Turns an install request into a queued download task. On the worker thread it unpacks a finished
 * package with 7za into Data\Favorites\<appid>, records the app in the database and reports to the
 * main window. It also reads an installed app's config.ini and formats the launcher's command
 * lines. CompletePackage records and reports only when the queue already holds a main window and a
 * database, so SetMainWindow must have run by the time a download completes.
 */
#include "install.h"

#include "app_database.h"
#include "base/file.h"
#include "base/handle.h"
#include "base/path.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/shell.h"
#include "download_queue.h"
#include "folders.h"
#include "messages.h"
#include "server_config.h"
#include "statements.h"
#include "win/winuser.h"

#include <filesystem>
#include <vector>

const wchar_t* const kPackagePassword = L"~#quorvane@@**zeb(ok";

// A new install (list_index -1) of an installed app is refused; an update with any other index
// goes ahead. IsWaiting sees only tasks not yet taken by the worker.
BOOL QueueInstall(const InstallRequest& request, BOOL installed) {
    if (request.list_index == -1 && installed)
        return FALSE;
    CDownloadQueue* queue = CDownloadQueue::GetQueue();
    if (queue->IsWaiting(request.appid))
        return FALSE;
    auto* task = new CDownloadTask;
    // For appid 42 in package_dir d this gives "<server>/uploads/d/42.bin".
    task->package_url.Format(L"%s/uploads/%s/%d.bin", GetPackageServer().GetString(),
                             request.package_dir.GetString(), request.appid);
    task->local_path.Format(L"%s\\%d.bin", (GetUserDataFolder() + L"Data\\").GetString(),
                            request.appid);
    task->title = request.title;
    task->appid = request.appid;
    task->classid = request.classid;
    task->package_dir = request.package_dir;
    task->list_index = request.list_index;
    // The queue owns the task from here; AddTask returns 1, so a queued request yields TRUE.
    return queue->AddTask(task);
}

namespace {

// 7za keeps archive entries inside the target folder, but it follows a
// symbolic link that already sits in the target. A folder holding a link
// that leads out of it is therefore never unpacked into.
bool has_escaping_link(const CString& folder) {
    std::error_code ec;
    // weakly_canonical resolves links along the path. A folder that does not exist yet, or is not
    // a directory, holds no links to check.
    const std::filesystem::path root =
        std::filesystem::weakly_canonical(tv::native_path(folder.GetString()), ec);
    if (ec || !std::filesystem::is_directory(root, ec))
        return false;
    // The iterator does not descend into linked directories; each link is judged by its resolved
    // target. An iteration error ends the walk with false.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec))
            continue;
        const auto target = std::filesystem::weakly_canonical(it->path(), ec);
        const auto rel = target.lexically_relative(root);
        // A target outside root gives a relative path starting with "..", for example a link in
        // Favorites\42 pointing to Favorites. An empty relative path or a resolve error also
        // counts as escaping.
        if (ec || rel.empty() || *rel.begin() == "..")
            return true;
    }
    return false;
}

} // namespace

BOOL Unpack(const CString& archive, const CString& folder) {
    if (has_escaping_link(folder))
        return FALSE;
    // A trailing backslash would escape the closing quote under the command
    // line rules 7za is started with, so the folder goes without it.
    CString target = folder;
    // For example, "...\Favorites\42\" becomes "...\Favorites\42".
    target.TrimRight(L'\\');
    CString command;
    // x extracts with full paths, -o names the output folder and -y answers yes to every prompt,
    // so existing files are overwritten.
    command.Format(L"%s x \"%s\" -o\"%s\" -p%s -y", L"7za.exe", archive.GetString(),
                   target.GetString(), kPackagePassword);
    // A command of 2600 characters or more is refused before any process starts.
    if (command.GetLength() >= 2600)
        return FALSE;
    // CreateProcessW may write into its command line, so it gets a writable copy that includes the
    // terminating null.
    std::vector<wchar_t> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    // With no application name, the first token of the line, 7za.exe, is the program that is
    // looked up and run.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info))
        return FALSE;
    // Blocks this thread until 7za exits. An exit code of 0 or 1 counts as success.
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(info.hProcess, &exit_code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // 1 is a warning (some files were not changed); 2 and above mean a wrong
    // password, a damaged archive or a refused entry: not an installed app.
    return exit_code < 2;
}

void CompletePackage(const CDownloadTask& task) {
    const CString data = GetUserDataFolder();
    CString favorites;
    favorites.Format(L"%s\\Data\\Favorites\\", data.GetString());
    CreateDirectoryW(favorites, nullptr);
    CString target;
    target.Format(L"%s\\Data\\Favorites\\%lu", data.GetString(), task.appid);
    // Returning before DeleteFileW keeps the downloaded file when unpacking fails.
    if (!Unpack(task.local_path, target))
        return; // the package stays for a later attempt
    DeleteFileW(task.local_path);

    CDownloadQueue* queue = CDownloadQueue::GetQueue();
    const HWND main = queue->GetMainWindow();
    CAppDatabase* db = queue->GetDatabase();
    // Without a window or a database the app is unpacked but neither recorded nor reported.
    if (!main || !db)
        return;
    CString result;
    if (task.list_index == -1) {
        // A new install is reported only when the insert succeeds and its row id parses.
        // ParseNewRowId gives -1 when it does not.
        if (!db->Execute(
                statements::InsertApp(task.appid, task.title, task.package_dir, task.classid),
                &result, TRUE) ||
            ParseNewRowId(result) == -1)
            return;
        SendMessageW(main, UM_DOWNLOAD_REPORT, DOWNLOAD_INSTALLED, static_cast<LPARAM>(task.appid));
    } else {
        if (!db->Execute(
                statements::UpdateApp(task.title, task.classid, task.package_dir, task.appid),
                &result, TRUE))
            return;
        // The pair is heap-allocated and passed with the message; SendMessageW returns only after
        // the main window has handled it.
        auto* pair = new UpdatedApp{task.list_index, task.appid};
        SendMessageW(main, UM_DOWNLOAD_REPORT, DOWNLOAD_UPDATED, reinterpret_cast<LPARAM>(pair));
    }
}

AppConfig ReadAppConfig(DWORD appid) {
    CString file;
    file.Format(L"%sData\\Favorites\\%lu\\config.ini", GetUserDataFolder().GetString(), appid);
    AppConfig config;
    // A missing file or key yields these defaults: 800 by 800, vscroll 1, max 1, title "Tarnvale"
    // and the home site.
    config.width = static_cast<int>(GetPrivateProfileIntW(L"Setting", L"width", 800, file));
    config.height = static_cast<int>(GetPrivateProfileIntW(L"Setting", L"height", 800, file));
    config.vscroll = static_cast<int>(GetPrivateProfileIntW(L"Setting", L"vscroll", 1, file));
    config.max = static_cast<int>(GetPrivateProfileIntW(L"Setting", L"max", 1, file));
    wchar_t buffer[260];
    GetPrivateProfileStringW(L"Setting", L"title", L"Tarnvale", buffer, 260, file);
    config.title = buffer;
    // Without an address the app opens the home site.
    std::vector<wchar_t> url(2048);
    GetPrivateProfileStringW(L"Setting", L"url", GetHomeSite(), url.data(),
                             static_cast<DWORD>(url.size()), file);
    config.url = url.data();
    return config;
}

CString BuildLaunchArguments(HWND client, DWORD appid, const AppConfig& config) {
    CString args;
    // With handle value 4660, default config and appid 42, this gives
    // @4660|"800,800,1,1,42,Tarnvale,<url>". The handle is cut to 32 bits.
    args.Format(L"@%lu|\"%d,%d,%d,%d,%d,%s,%s\"",
                static_cast<DWORD>(reinterpret_cast<UINT_PTR>(client)), config.width, config.height,
                config.max, config.vscroll, appid, config.title.GetString(),
                config.url.GetString());
    return args;
}

CString BuildShortcutCommandLine(DWORD appid, DWORD classid) {
    CString line;
    // Appid 42 and classid 7 give "/QuickLanch=42, 7".
    line.Format(L"/QuickLanch=%lu, %lu", appid, classid);
    return line;
}

BOOL StartLauncher(const CString& arguments) {
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", GetProgramFolder() + L"Skiffrun.exe",
                                           arguments, nullptr, SW_SHOW);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
