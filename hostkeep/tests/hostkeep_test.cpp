/*
 * Tests CHostkeep by running each case's body in a forked child, because the singleton reads its
 * settings once per process. Before each fork, the fixture points the XDG data, config and
 * config-dirs variables at a fresh temporary folder. The settings file, autostart entries and
 * related files the checks inspect are found there. A child exits with 0 or with the line of its
 * first failed CHILD_CHECK. The parent asserts on that code, then reads back the files the child
 * wrote.
 */
#include "Hostkeep.h"

#include "base/desktop_entry.h"
#include "base/profile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tv::test::read_text;
using tv::test::TempDir;
using tv::test::write_text;

namespace {

// CHostkeep is one object per process and reads its file once, so each case
// runs in a child process with its own folders. The child reports failures
// through its exit code (the line of the first failed check).
class Hostkeep : public ::testing::Test {
protected:
    // setenv changes the whole test process's environment, and every forked child inherits it.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (dir.path() + "/etc").c_str(), 1);
        // Open to everyone: one case runs as an ordinary user.
        for (const char* sub : {"", "/data", "/config"}) {
            ::mkdir((dir.path() + sub).c_str(), 0777);
            ::chmod((dir.path() + sub).c_str(), 0777);
        }
    }
    void run_child(const std::function<int()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // A non-zero status names the failing line, modulo 256.
        EXPECT_EQ(0, WEXITSTATUS(status)) << "check at line " << WEXITSTATUS(status) << " failed";
    }
    std::string settings() const { return dir.path() + "/data/tarnvale/Data/Settings.ini"; }
    TempDir dir;
};

#define CHILD_CHECK(cond)                                                                          \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return __LINE__ % 256 ? __LINE__ % 256 : 1;                                            \
    } while (0)

} // namespace

// The same pointer comes back on every call, the defaults hold, and building the object alone
// creates the Data folder.
TEST_F(Hostkeep, DefaultsBeforeAnySettingsAndFoldersAppear) {
    run_child([&] {
        CHostkeep* h = CHostkeep::Instance();
        CHILD_CHECK(h == CHostkeep::Instance());
        CHILD_CHECK(h->m_bUpgrade && h->m_bMinimized && !h->m_bTopmost && !h->m_bAutoRun);
        CHILD_CHECK(h->m_crMainColor == hostkeep::palette[20]);
        struct stat st {};
        CHILD_CHECK(::stat((dir.path() + "/data/tarnvale/Data").c_str(), &st) == 0);
        return 0;
    });
}

TEST_F(Hostkeep, ReadsFlagsAndColourAndSavesTheIndex) {
    ::mkdir((dir.path() + "/data/tarnvale").c_str(), 0755);
    ::mkdir((dir.path() + "/data/tarnvale/Data").c_str(), 0755);
    // CRLF lines and a trailing comment line test that saving changes only the color value and
    // keeps the order and the comment.
    write_text(settings(), "[General]\r\nautorun=1\r\ntopmost=1\r\nupgrade=0\r\nminimized=0\r\n"
                           "color=83\r\n; mine\r\n");
    run_child([&] {
        CHostkeep* h = CHostkeep::Instance();
        CHILD_CHECK(h->m_bAutoRun && h->m_bTopmost && !h->m_bUpgrade && !h->m_bMinimized);
        // Index 83 is the last palette entry, which this check spells out as an RGB value.
        CHILD_CHECK(h->m_crMainColor == RGB(0xC6, 0xC6, 0xC6));
        h->SaveMaskColor(5);
        // 84 and -1 are both rejected, so the file keeps color=5.
        h->SaveMaskColor(84); // not a palette index: ignored
        h->SaveMaskColor(-1);
        return 0;
    });
    EXPECT_EQ("[General]\r\nautorun=1\r\ntopmost=1\r\nupgrade=0\r\nminimized=0\r\ncolor=5\r\n"
              "; mine\r\n",
              read_text(settings()));
}

TEST_F(Hostkeep, OutOfRangeColourKeepsTheDefault) {
    ::mkdir((dir.path() + "/data/tarnvale").c_str(), 0755);
    ::mkdir((dir.path() + "/data/tarnvale/Data").c_str(), 0755);
    // 90 lies beyond the 84 entries, so the default index 20 applies.
    write_text(settings(), "[General]\ncolor=90\n");
    run_child([&] {
        CHILD_CHECK(CHostkeep::Instance()->m_crMainColor == hostkeep::palette[20]);
        return 0;
    });
}

TEST_F(Hostkeep, AutoRunUsesTheMachineEntryOrFallsBackToTheUser) {
    const std::string machine = dir.path() + "/etc/autostart/Kindlebay.desktop";
    const std::string user = dir.path() + "/config/autostart/Kindlebay.desktop";
    ::mkdir((dir.path() + "/etc").c_str(), 0755);
    // The expected file depends on the effective user: only root can create the machine autostart
    // folder under the 0755 etc folder.
    const bool root = ::geteuid() == 0;
    run_child([&] {
        CHostkeep* h = CHostkeep::Instance();
        CHILD_CHECK(!h->IsAutoRun());
        CHILD_CHECK(h->MakeAutoRun());
        CHILD_CHECK(h->IsAutoRun());
        return 0;
    });
    // An administrator writes the machine entry; the entry starts the client
    // beside this program with /s.
    const auto entry = tv::read_desktop_entry(root ? machine : user);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->at("Exec").ends_with("/Kindlebay /s")) << entry->at("Exec");
    run_child([&] {
        CHILD_CHECK(CHostkeep::Instance()->DeleteAutoRun());
        CHILD_CHECK(!CHostkeep::Instance()->IsAutoRun());
        return 0;
    });
    if (!root)
        return;
    // An ordinary user cannot write the machine list and gets a user entry.
    ::chmod((dir.path() + "/etc").c_str(), 0755);
    run_child([&] {
        // If dropping privileges fails, the child exits with 2, which fails the parent's check.
        if (::setresuid(65534, 65534, 65534) != 0)
            return 2;
        CHILD_CHECK(CHostkeep::Instance()->MakeAutoRun());
        CHILD_CHECK(CHostkeep::Instance()->IsAutoRun());
        CHILD_CHECK(CHostkeep::Instance()->DeleteAutoRun());
        return 0;
    });
}

TEST_F(Hostkeep, ShortcutIsAnExecutableDesktopEntry) {
    const std::string desk = dir.path() + "/Desktop";
    ::mkdir(desk.c_str(), 0755);
    // The link uses backslashes and a .lnk ending, and its name holds an apostrophe, a space and
    // non-ASCII characters.
    std::wstring link = tv::to_wide(desk + "/Tom's 游戏.lnk");
    for (auto& c : link)
        if (c == L'/')
            c = L'\\';
    run_child([&] {
        return CHostkeep::Instance()->CreateShortcut(L"\\opt\\tv\\Skiffrun.exe",
                                                     L"/QuickLanch=12, 3", link.c_str(),
                                                     L"\\d\\12\\logo.ico")
                   ? 0
                   : 1;
    });
    const std::string path = desk + "/Tom's 游戏.desktop";
    const auto entry = tv::read_desktop_entry(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ("Tom's 游戏", entry->at("Name"));
    // The arguments, with their comma and space, form one quoted Exec argument. .exe is dropped
    // because no such file exists.
    EXPECT_EQ("/opt/tv/Skiffrun \"/QuickLanch=12, 3\"", entry->at("Exec"));
    EXPECT_EQ("/d/12/logo.ico", entry->at("Icon"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // The owner must be able to execute the written entry.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(Hostkeep, MachineIdentity) {
    run_child([&] {
        CHostkeep* h = CHostkeep::Instance();
        // The test build defines this version, so the placeholder would fail here.
        CHILD_CHECK(h->GetSoftwareVersion() == L"1.0.0.1");
        CHILD_CHECK(!h->GetSystem().IsEmpty());
        CHILD_CHECK(!h->GetHarddiskSerialNumber().IsEmpty());
        const CString mac = h->GetMacAddr();
        // An empty MAC is allowed when no interface has a usable address; otherwise it has the
        // 17-character dashed form.
        CHILD_CHECK(mac.IsEmpty() || (mac.GetLength() == 17 && mac[2] == L'-'));
        return 0;
    });
}
