// The client's background flows against the real catalogue server, real 7za
// and real SQLite: package downloads through the queue, installs, the update
// check, the catalogue refresh and the start-up report. A headless window
// stands in for the main window and records what it is sent.
#include "app_database.h"
#include "data_fixture.h"
#include "download_queue.h"
#include "folders.h"
#include "install.h"
#include "messages.h"
#include "startup_report.h"
#include "statements.h"
#include "transfer.h"
#include "update_check.h"

#include "Hostkeep.h"
#include "drivers/headless/headless.h"
#include "testing/catalogue_server_process.h"
#include "win/driver_select.h"
#include "win/winuser.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using tv::test::read_text;
using tv::test::write_text;
using tv::testing::CatalogueServerProcess;

namespace {

// One install report as recorded. kind is the wParam (DOWNLOAD_INSTALLED or DOWNLOAD_UPDATED),
// list_index is -1 for a plain install, and appid names the app. The defaulted == lets whole
// vectors of events be compared in expectations.
struct Event {
    WPARAM kind;
    int list_index;
    DWORD appid;
    bool operator==(const Event&) const = default;
};

// What the stand-in main window was sent, in order.
struct Recorder {
    // Percentages from DOWNLOAD_PROGRESS in arrival order; a finished download is expected to end
    // at 100.
    std::vector<int> progress;
    std::vector<Event> installs;
    std::vector<LPARAM> update_results;
    int catalogue_ready = 0;
    std::vector<std::string> files_at_report; // what Data\ held at each install
};
// The window procedure is a free function, so it reaches the current test's recorder through this
// pointer. SetUp sets it, and TearDown clears it after destroying the window.
Recorder* g_recorder = nullptr;

LRESULT record(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Only the flow messages are recorded. Any other message falls through to DefWindowProcW and
    // does not wake the loop.
    switch (msg) {
    case UM_DOWNLOAD_REPORT:
        if (wp == DOWNLOAD_PROGRESS)
            g_recorder->progress.push_back(static_cast<int>(lp));
        else if (wp == DOWNLOAD_INSTALLED)
            g_recorder->installs.push_back({wp, -1, static_cast<DWORD>(lp)});
        else if (wp == DOWNLOAD_UPDATED) {
            // The sender allocates the UpdatedApp and the receiver owns it, so it is copied into
            // the event and deleted here.
            auto* pair = reinterpret_cast<UpdatedApp*>(lp);
            g_recorder->installs.push_back({wp, pair->list_index, pair->appid});
            delete pair;
        }
        break;
    case UM_UPDATE_RESULT:
        g_recorder->update_results.push_back(lp);
        break;
    case UM_CATALOGUE_READY:
        ++g_recorder->catalogue_ready;
        break;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // Posting WM_APP makes GetMessageW return promptly, so pump_until checks its condition again
    // right after each recorded message.
    PostMessageW(hwnd, WM_APP, 0, 0); // wakes the test's message loop
    return 0;
}

// The fixture is also the CUpdateHost handed to the update and catalogue threads. It answers them
// with its own window, version and fields.
class Flows : public DataFolders, public CUpdateHost {
protected:
    void SetUp() override {
        DataFolders::SetUp();
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ::chmod(dir.path().c_str(), 0700);
        // The runtime folder set just above is made owner-only, as the XDG base directory rules
        // require. From here on, windowing calls go to the headless driver.
        tv::win::use_driver(tv::headless::driver());
        g_recorder = &recorder;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &record;
        wc.lpszClassName = L"FlowsMainWindow";
        RegisterClassExW(&wc);
        // This window is where the flows send their reports; if creation fails, the test stops.
        window = CreateWindowExW(0, L"FlowsMainWindow", L"main", 0, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        DestroyWindow(window);
        g_recorder = nullptr;
    }

    // The server logs each request it receives to requests.log, which the start-up report test
    // reads. The environment variables redirect GetPackageServer and GetApiServer, which read them
    // on every call.
    void start_server(const std::string& content = {}) {
        server = std::make_unique<CatalogueServerProcess>(
            CatalogueServerProcess::Options{content, dir.path() + "/requests.log", {}});
        ASSERT_TRUE(server->ok()) << server->error();
        ::setenv("TARNVALE_PACKAGE_SERVER", server->package_base().c_str(), 1);
        ::setenv("TARNVALE_API_SERVER", server->api_base().c_str(), 1);
    }

    // Runs the message loop until `done` holds; false after 60 s.
    bool pump_until(const std::function<bool()>& done) {
        // The ticker posts WM_NULL every 20 ms. So GetMessageW returns even when no flow message
        // arrives, and the condition and the deadline are checked again.
        std::atomic<bool> stop = false;
        std::thread ticker([&] {
            while (!stop) {
                PostMessageW(window, WM_NULL, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool ok = false;
        MSG msg;
        // done() is tested first, so a condition that already holds returns at once without
        // waiting for a message. GetMessageW returning 0 or -1 also ends the loop.
        while (!(ok = done()) && std::chrono::steady_clock::now() < deadline &&
               GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        // The ticker captures stop by reference, so it must be stopped and joined before this
        // frame ends.
        stop = true;
        ticker.join();
        return ok;
    }

    // Every file below Data\, relative to it.
    std::vector<std::string> data_files() const {
        std::vector<std::string> out;
        std::error_code ec;
        // With an error_code the iterator ends instead of throwing, so a missing Data folder gives
        // an empty list.
        for (auto it = fs::recursive_directory_iterator(data_dir(), ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            out.push_back(fs::relative(it->path(), data_dir()).string());
        // Sorted, so two listings compare equal regardless of directory order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Sets a fault switch of the server for one path (replacing the last one).
    void fault(const std::string& path, const std::string& query) {
        // The path and query go into the control URL as given, with no encoding.
        control("/_control/fault?path=" + path + "&" + query);
    }
    void clear_faults() { control("/_control/clear"); }
    void control(const std::string& request) {
        // curl -f turns an HTTP error into a nonzero exit, and -d '' sends a POST with an empty
        // body. So a refused control request fails the test.
        const std::string cmd =
            "curl -sf -o /dev/null -d '' '" + server->package_base() + request + "'";
        ASSERT_EQ(0, std::system(cmd.c_str())) << request;
    }

    // CUpdateHost
    HWND GetUpdateWindow() override { return window; }
    // The client version that the update cases are compared against.
    CString GetClientVersion() override { return L"1.0.0.1"; }
    // Keeps the notes and token an update check hands over, for the update test to inspect.
    void StoreUpdate(const CString& n, const CString& t) override {
        notes = n;
        token = t;
    }
    CString GetCatalogueVersion() override { return catalogue_version; }

    Recorder recorder;
    HWND window = nullptr;
    std::unique_ptr<CatalogueServerProcess> server;
    CString notes, token, catalogue_version;
};

// Fields other than appid, classid, package_dir and title keep InstallRequest's defaults.
InstallRequest request(DWORD appid, const wchar_t* dir, const wchar_t* title) {
    InstallRequest r;
    r.appid = appid;
    r.classid = 3;
    r.package_dir = dir;
    r.title = title;
    return r;
}

} // namespace

TEST_F(Flows, QueuedAppsInstallOneAfterAnotherInOrder) {
    start_server();
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    // The queue reports to this window and writes into this database, so both are set before
    // anything is queued.
    CDownloadQueue::GetQueue()->SetMainWindow(window, &db);
    ASSERT_TRUE(QueueInstall(request(104, L"tools", L"计算器"), FALSE));
    ASSERT_TRUE(QueueInstall(request(101, L"games", L"2048"), FALSE));
    ASSERT_TRUE(QueueInstall(request(105, L"design", L"Tom's \"mixer\""), FALSE));
    ASSERT_TRUE(pump_until([&] { return recorder.installs.size() == 3; }));

    // Reports arrive in the order the apps were queued, each as DOWNLOAD_INSTALLED with list index
    // -1.
    const std::vector<Event> expected{{7, -1, 104}, {7, -1, 101}, {7, -1, 105}};
    EXPECT_EQ(expected, recorder.installs);
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(100, recorder.progress.back());
    // Each app ends up unpacked under Favorites/<appid>, and its downloaded <appid>.bin is removed
    // from Data.
    for (DWORD id : {104u, 101u, 105u}) {
        const std::string app = data_dir() + "/Favorites/" + std::to_string(id);
        EXPECT_TRUE(fs::exists(app + "/config.ini")) << id;
        EXPECT_TRUE(fs::exists(app + "/logo.ico")) << id;
        EXPECT_FALSE(fs::exists(data_dir() + "/" + std::to_string(id) + ".bin"))
            << "package deleted";
    }
    CString text;
    db.Query(statements::SelectApps(), text);
    const auto rows = ReadRows(text);
    ASSERT_EQ(3u, rows.size());
    // Rows come back in install order: column 1 is the appid, 2 the title and 4 the package
    // folder.
    EXPECT_EQ(CString(L"104"), rows[0][1]);
    EXPECT_EQ(CString(L"计算器"), rows[0][2]);
    EXPECT_EQ(CString(L"Tom's \"mixer\""), rows[2][2]);
    EXPECT_EQ(CString(L"design"), rows[2][4]);

    // The launch arguments come from the unpacked config.ini.
    const AppConfig config = ReadAppConfig(104);
    EXPECT_EQ(320, config.width);
    EXPECT_EQ(480, config.height);
    // 77 is a made-up window handle. The arguments begin with "@77|", a quote, then the width, the
    // height, two zeros and the app id.
    const CString args = BuildLaunchArguments(reinterpret_cast<HWND>(UINT_PTR{77}), 104, config);
    EXPECT_EQ(0, args.Find(L"@77|\"320,480,0,0,104,")) << tv::to_narrow(args.GetString());
    EXPECT_EQ(CString(L"/QuickLanch=104, 0"), BuildShortcutCommandLine(104, 0));

    // An update unpacks over the folder, keeps files the package lacks and
    // reports the grid position with the app.
    write_text(data_dir() + "/Favorites/104/mine.txt", "kept");
    InstallRequest update = request(104, L"tools", L"新计算器");
    // The list index set here is echoed back in the DOWNLOAD_UPDATED report.
    update.list_index = 0;
    ASSERT_TRUE(QueueInstall(update, TRUE));
    ASSERT_TRUE(pump_until([&] { return recorder.installs.size() == 4; }));
    EXPECT_EQ((Event{17, 0, 104}), recorder.installs.back());
    EXPECT_EQ("kept", read_text(data_dir() + "/Favorites/104/mine.txt"));
    db.Query(statements::SelectApp(104), text);
    EXPECT_EQ(CString(L"新计算器"), ReadRows(text)[0][2]);
}

TEST_F(Flows, MissingPackageWritesNothingAndTheNextTaskRuns) {
    start_server();
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    CDownloadQueue::GetQueue()->SetMainWindow(window, &db);
    const auto before = data_files();
    // App 999 has no package on the server, so its download fails. The queue moves on to 102, and
    // only 102 is reported.
    ASSERT_TRUE(QueueInstall(request(999, L"nowhere", L"missing"), FALSE));
    ASSERT_TRUE(QueueInstall(request(102, L"tools", L"时钟"), FALSE));
    ASSERT_TRUE(pump_until([&] { return !recorder.installs.empty(); }));
    EXPECT_EQ((std::vector<Event>{{7, -1, 102}}), recorder.installs);
    // No file or folder under Data may carry the failed app's id.
    for (const auto& f : data_files())
        EXPECT_EQ(std::string::npos, f.find("999")) << f << " written for a 404";
}

TEST_F(Flows, QueueRefusesInstalledAndWaitingAppsButNotTheRunningOne) {
    start_server();
    CAppDatabase db;
    ASSERT_TRUE(db.Open());
    CDownloadQueue::GetQueue()->SetMainWindow(window, &db);
    EXPECT_FALSE(QueueInstall(request(101, L"games", L"2048"), TRUE)) << "already on the page";
    // The first package trickles in, so it is still being transferred while
    // the others are chosen.
    fault("/uploads/games/101.bin", "tv_slow=150&tv_chunk=1024");
    // With the slow fault, 101 is still downloading when the next requests are made. Waiting for
    // its first progress report makes sure it has started.
    ASSERT_TRUE(QueueInstall(request(101, L"games", L"2048"), FALSE));
    ASSERT_TRUE(pump_until([&] { return !recorder.progress.empty(); }));
    ASSERT_TRUE(QueueInstall(request(103, L"tools", L"便签"), FALSE));
    EXPECT_FALSE(QueueInstall(request(103, L"tools", L"便签"), FALSE)) << "waiting: not twice";
    EXPECT_TRUE(QueueInstall(request(101, L"games", L"2048"), FALSE)) << "running: queued again";
    // With the fault cleared, the later downloads run at normal speed.
    clear_faults();
    ASSERT_TRUE(pump_until([&] { return recorder.installs.size() == 3; }));
    EXPECT_EQ((std::vector<Event>{{7, -1, 101}, {7, -1, 103}, {7, -1, 101}}), recorder.installs);
}

TEST_F(Flows, DownloadToFileProgressInterruptionsAndMissingLength) {
    start_server();
    GetUserDataFolder();
    // target is the path in the client's backslash form; native is the same file as
    // std::filesystem sees it.
    const CString target = CString(tv::to_wide(data_dir())) + L"\\101.bin";
    const std::string native = data_dir() + "/101.bin";
    const CString url = CString(tv::to_wide(server->package_base())) + L"/uploads/games/101.bin";
    struct Log {
        std::vector<std::pair<int, int>> reports;
    } log;
    // The callback gets the Log through its context pointer and records each (code, value) pair in
    // order.
    const DownloadReport report = [](void* ctx, int code, int value) {
        static_cast<Log*>(ctx)->reports.emplace_back(code, value);
    };

    // With the drop fault the transfer is cut short. The call fails, the partial .~tmp file stays
    // and the final name is never created.
    fault("/uploads/games/101.bin", "tv_drop=3000");
    EXPECT_FALSE(DownloadToFile(url, report, target, &log));
    EXPECT_TRUE(fs::exists(native + ".~tmp")) << "the partial file stays";
    EXPECT_FALSE(fs::exists(native));
    // The last report, if there was any, must not claim completion.
    EXPECT_NE(REPORT_COMPLETE, log.reports.empty() ? 0 : log.reports.back().first);

    // Without a length, every report but the last is progress 0, since no percentage can be worked
    // out; the last one is completion.
    fault("/uploads/games/101.bin", "tv_nolength=1");
    log.reports.clear();
    ASSERT_TRUE(DownloadToFile(url, report, target, &log));
    EXPECT_FALSE(fs::exists(native + ".~tmp")) << "the next attempt replaced it";
    const std::string served =
        read_text(CatalogueServerProcess::demo_content() + "/package/uploads/games/101.bin");
    EXPECT_EQ(served, read_text(native));
    ASSERT_GE(log.reports.size(), 2u);
    for (std::size_t i = 0; i + 1 < log.reports.size(); ++i)
        EXPECT_EQ(std::make_pair(int{REPORT_PROGRESS}, 0), log.reports[i]) << "no length: 0";
    EXPECT_EQ(std::make_pair(int{REPORT_COMPLETE}, 0), log.reports.back());

    clear_faults();
    log.reports.clear();
    // With a length there is one progress report per 7168-byte chunk, ending at 100, then one
    // completion. A 10000-byte package, for example, gives 2 progress reports and 3 reports in
    // all.
    ASSERT_TRUE(DownloadToFile(url, report, target, &log));
    EXPECT_EQ(std::make_pair(int{REPORT_PROGRESS}, 100), log.reports[log.reports.size() - 2]);
    EXPECT_EQ(served.size() / 7168 + (served.size() % 7168 ? 1 : 0) + 1, log.reports.size())
        << "one report per 7168-byte chunk";

    // A 404 produces one bad-status report and nothing else.
    fault("/uploads/games/101.bin", "tv_status=404");
    log.reports.clear();
    EXPECT_FALSE(DownloadToFile(url, report, target, &log));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{REPORT_BAD_STATUS, 0}}), log.reports);

    // The finished file cannot take the package's name (a folder holds it).
    clear_faults();
    // The earlier package file is removed, and a non-empty folder is put in its place.
    fs::remove(native);
    fs::create_directories(native + "/in-the-way");
    log.reports.clear();
    EXPECT_FALSE(DownloadToFile(url, report, target, &log));
    ASSERT_FALSE(log.reports.empty());
    EXPECT_NE(REPORT_COMPLETE, log.reports.back().first) << "no completion without the package";
}

// Unpack runs the real 7za on a demo package and must leave config.ini in the target.
TEST_F(Flows, UnpackChecksSevenZipAndTheTargetFolder) {
    GetUserDataFolder();
    const std::string package =
        CatalogueServerProcess::demo_content() + "/package/uploads/tools/102.bin";
    const std::string out = dir.path() + "/out";
    const auto win = [](const std::string& p) { return CString(tv::to_wide(p)); };
    EXPECT_TRUE(Unpack(win(package), win(out)));
    EXPECT_TRUE(fs::exists(out + "/config.ini"));

    // A damaged package is not an installed app.
    write_text(dir.path() + "/bad.bin", read_text(package).substr(0, 100));
    // The first 100 bytes of a package are not enough to unpack, so Unpack reports failure.
    EXPECT_FALSE(Unpack(win(dir.path() + "/bad.bin"), win(dir.path() + "/bad")));

    // A link in the target that leads out of it is never unpacked through.
    fs::create_directories(dir.path() + "/outside");
    // escape is a symlink inside the target that points to a sibling folder; with it present,
    // Unpack refuses the target.
    fs::create_directory_symlink(dir.path() + "/outside", out + "/escape");
    EXPECT_FALSE(Unpack(win(package), win(out)));
}

TEST_F(Flows, UpdateCheckResults) {
    const std::string content = dir.path() + "/content";
    fs::create_directories(content + "/api/update");
    fs::create_directories(content + "/package");
    start_server(content);
    struct Case {
        const char* version; // nullptr: no version.txt (404)
        LPARAM expected;
        const wchar_t* token;
    };
    // Per the expected values: leading spaces and a trailing CRLF around a newer version are
    // ignored. An equal version gives 0 and stores no token. The token is everything after the
    // first bar, later bars included. A missing version.txt gives 0.
    const Case cases[] = {
        {"  1.0.0.2|x\r\n", 7, L"x"},
        {"1.0.0.1|same", 0, L""},
        {"2.0 beta|tok|en", 7, L"tok|en"},
        {nullptr, 0, L""},
    };
    // readme.txt supplies the notes, which are checked only when a result of 7 is expected.
    write_text(content + "/api/update/readme.txt", "新版本\n修复");
    for (const auto& c : cases) {
        if (c.version)
            write_text(content + "/api/update/version.txt", c.version);
        else
            fs::remove(content + "/api/update/version.txt");
        recorder.update_results.clear();
        // Token and notes are reset, so a value left over from the previous case cannot pass.
        token = L"";
        notes = L"";
        DWORD id = 0;
        HANDLE thread =
            CreateThread(nullptr, 0, &UpdateCheckThread, static_cast<CUpdateHost*>(this), 0, &id);
        ASSERT_TRUE(pump_until([&] { return !recorder.update_results.empty(); }));
        // The thread is waited for before the next case rewrites version.txt.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(c.expected, recorder.update_results[0]) << (c.version ? c.version : "404");
        EXPECT_EQ(CString(c.token), token);
        if (c.expected == 7) {
            EXPECT_EQ(CString(L"新版本\n修复"), notes);
        }
    }
}

TEST_F(Flows, CatalogueRefreshByVersionText) {
    const std::string content = dir.path() + "/content";
    fs::create_directories(content + "/api/comments");
    fs::create_directories(content + "/package");
    fs::copy_file(CatalogueServerProcess::demo_content() + "/api/comments/Comments.bin",
                  content + "/api/comments/Comments.bin");
    write_text(content + "/api/comments/CommentVersion.txt", "10\r\n");
    start_server(content);
    const auto refresh = [&] {
        DWORD id = 0;
        HANDLE thread = CreateThread(nullptr, 0, &CatalogueRefreshThread,
                                     static_cast<CUpdateHost*>(this), 0, &id);
        // The loop keeps pumping until the thread exits, so anything it sends to the window is
        // delivered in the meantime.
        pump_until([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
        CloseHandle(thread);
    };
    catalogue_version = L"9"; // "9" sorts after "10": no refresh
    refresh();
    EXPECT_EQ(0, recorder.catalogue_ready);
    EXPECT_FALSE(fs::exists(data_dir() + "/Comments/Comments.xml"));

    // With no stored version the refresh runs. UM_CATALOGUE_READY arrives once, Comments.xml
    // appears and the downloaded Comments.bin is gone.
    catalogue_version = L"";
    refresh();
    EXPECT_EQ(1, recorder.catalogue_ready);
    EXPECT_TRUE(fs::exists(data_dir() + "/Comments/Comments.xml"));
    EXPECT_FALSE(fs::exists(data_dir() + "/Comments/Comments.bin")) << "the archive is deleted";
}

TEST_F(Flows, StartupReportBodyByteForByte) {
    start_server();
    const CString version = L"1.0.0.1";
    // before and after bracket the report's time, so any second between them is accepted.
    const DWORD before = static_cast<DWORD>(std::time(nullptr));
    // The thread body runs directly on the test thread; the const_cast is needed to pass the
    // version as an LPVOID.
    EXPECT_EQ(0u, StartupReportThread(const_cast<CString*>(&version)));
    const DWORD after = static_cast<DWORD>(std::time(nullptr));
    const std::string log = read_text(dir.path() + "/requests.log");
    CHostkeep* host = CHostkeep::Instance();
    // The expected body is built from the same host values the report reads, in the same field
    // order.
    const std::string prefix =
        "fun=1&m=" + tv::to_narrow(host->GetMacAddr().GetString()) +
        "&hid=" + tv::to_narrow(host->GetHarddiskSerialNumber().GetString()) +
        "&sversion=1.0.0.1&os=" + tv::to_narrow(host->GetSystem().GetString()) +
        "&sys=tarnvale_windows&time=";
    EXPECT_NE(std::string::npos, log.find("\"path\":\"/api/client/message.php\"")) << log;
    bool found = false;
    for (DWORD t = before; t <= after; ++t)
        found = found ||
                log.find("\"body\":\"" + prefix + std::to_string(t) + "\"") != std::string::npos;
    EXPECT_TRUE(found) << log;
    // The form content type and the zh-cn value come from PostForm, since the report text itself
    // carries neither.
    EXPECT_NE(std::string::npos, log.find("application/x-www-form-urlencoded")) << log;
    EXPECT_NE(std::string::npos, log.find("zh-cn")) << log;
}
