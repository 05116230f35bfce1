// The two command lines the client starts the launcher with.
#include "SkiffrunApp.h"
#include "server_config.h"
#include "temp_dir.h"

#include "base/codepage.h"
#include "base/profile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary data folder through XDG_DATA_HOME, which is where the shortcut
// configurations are looked up.
class CommandLine : public ::testing::Test {
protected:
    tv::test::TempDir tmp;
    // Declared after tmp, so the path is taken from a directory that already exists.
    const std::string data = tmp.path();
    void SetUp() override { ::setenv("XDG_DATA_HOME", data.c_str(), 1); }

    // config.ini of app `id` with the given lines.
    void write_config(int id, const std::string& text) {
        // An app's config.ini lives at tarnvale/Data/Favorites/<id>/config.ini under the data
        // folder.
        const auto dir =
            std::filesystem::path(data) / "tarnvale/Data/Favorites" / std::to_string(id);
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir / "config.ini").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

// The defaults describe a refused line; only `ready` is checked then.
struct Expect {
    BOOL ready = FALSE;
    int client = 0, width = 0, height = 0, max = 0, vscroll = 0, appid = 0;
    const wchar_t* title = L"";
    const wchar_t* url = L"";
};

void check(const wchar_t* line, const Expect& e) {
    // A fresh app for each line, so no earlier parse carries over.
    CSkiffrunApp app;
    SCOPED_TRACE(testing::Message() << tv::wide_to_utf8(line));
    ASSERT_EQ(app.TakeCommandLine(line), e.ready);
    if (!e.ready)
        return;
    EXPECT_EQ(app.m_hClientWnd, e.client);
    EXPECT_EQ(app.m_nWidth, e.width);
    EXPECT_EQ(app.m_nHeight, e.height);
    EXPECT_EQ(app.m_nMax, e.max);
    EXPECT_EQ(app.m_nVScroll, e.vscroll);
    EXPECT_EQ(app.m_nAppId, e.appid);
    EXPECT_EQ(app.m_strTitle, CString(e.title));
    EXPECT_EQ(app.m_strUrl, CString(e.url));
}

TEST_F(CommandLine, LaunchArguments) {
    // The launch form is "@client|"width,height,max,vscroll,appid,title,url"", split on every
    // comma. A comma in the title or url shifts or cuts the later fields, and no "@" gives client
    // 0. A number field takes its leading digits, so "1x" is 1 and "abc" is 0. A line with six
    // fields is refused.
    const std::pair<const wchar_t*, Expect> cases[] = {
        {L"\"/opt/t/Skiffrun.exe\" @1234|\"640,480,0,1,12,Mail,http://h/mail\"",
         {TRUE, 1234, 640, 480, 0, 1, 12, L"Mail", L"http://h/mail"}},
        {L"Skiffrun @7|\"1,2,3,4,5,Ma,il,http://h/x\"", // a comma in the title shifts the url
         {TRUE, 7, 1, 2, 3, 4, 5, L"Ma", L"il"}},
        {L"Skiffrun @7|\"1,2,3,4,5,T,http://h/a,b\"",
         {TRUE, 7, 1, 2, 3, 4, 5, L"T", L"http://h/a"}},
        {L"Skiffrun |\"1,2,3,4,5,T,u\"", {TRUE, 0, 1, 2, 3, 4, 5, L"T", L"u"}},
        {L"Skiffrun @9|\"1x,abc,3,4,5,T,u\"", {TRUE, 9, 1, 0, 3, 4, 5, L"T", L"u"}},
        {L"Skiffrun @9|\"1,2,3,4,5,T\"", {FALSE}},
        {L"Skiffrun", {FALSE}},
    };
    for (const auto& [line, e] : cases)
        check(line, e);
}

TEST_F(CommandLine, ShortcutsReadTheAppsConfiguration) {
    // The configuration of app 12; every field of the expected result comes from it.
    write_config(12, "[Setting]\nwidth=500\nheight=300\nvscroll=0\nmax=0\ntitle=时钟\n"
                     "url=http://127.0.0.1:18080/apps/clock/index.html\n");
    const CString home = GetHomeSite();
    // QuickLanch takes the id before the comma: 12 reads its config.ini, while 44 has none and
    // gets the defaults 800 x 800, max 1, vscroll 1, title "Tarnvale" and the home site. The
    // shortcut form gives client 0 even beside an "@" form. A line without the comma is refused.
    const std::pair<const wchar_t*, Expect> cases[] = {
        {L"Skiffrun /QuickLanch=12, 7",
         {TRUE, 0, 500, 300, 0, 0, 12, L"时钟", L"http://127.0.0.1:18080/apps/clock/index.html"}},
        {L"Skiffrun /QuickLanch= 1 2 ,3", // blanks go before the split
         {TRUE, 0, 500, 300, 0, 0, 12, L"时钟", L"http://127.0.0.1:18080/apps/clock/index.html"}},
        {L"Skiffrun /QuickLanch=44, 1", {TRUE, 0, 800, 800, 1, 1, 44, L"Tarnvale", home}},
        {L"Skiffrun @5|\"1,2,3,4,5,T,u\" /QuickLanch=12,1", // the shortcut form wins
         {TRUE, 0, 500, 300, 0, 0, 12, L"时钟", L"http://127.0.0.1:18080/apps/clock/index.html"}},
        {L"Skiffrun /QuickLanch=12", {FALSE}},
    };
    for (const auto& [line, e] : cases)
        check(line, e);
}

} // namespace
