/*
 * Tests how the user data folder is built from XDG_DATA_HOME and created on first lookup. It also
 * tests how SaveSettings writes Settings.ini and keeps the start-up desktop entry in step with the
 * autorun flag. Both tests work in the fixture's temporary folder through dir.path() and
 * data_dir(). The settings test goes through the single CHostkeep object, so its steps run in
 * order and each SaveSettings call sees the flags set just before it.
 */
#include "data_fixture.h"
#include "folders.h"
#include "settings.h"

#include "Hostkeep.h"
#include "base/desktop_entry.h"

#include <sys/stat.h>

TEST_F(DataFolders, UserDataFolderAppearsOnFirstLookup) {
    struct Case {
        std::string xdg;
        const char* why;
    };
    for (const Case& c : {Case{dir.path() + "/data", "plain"},
                          Case{dir.path() + "/data2/", "already ends in a separator"}}) {
        ::setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        const CString folder = GetUserDataFolder();
        std::string expect = c.xdg;
        // A trailing separator must not double up: "…/data2/" becomes "…/data2", so the expected
        // folder is "…/data2/tarnvale/" with every slash turned into a backslash.
        if (expect.back() == '/')
            expect.pop_back();
        std::wstring w = tv::to_wide(expect + "/tarnvale/");
        for (auto& ch : w)
            if (ch == L'/')
                ch = L'\\';
        EXPECT_EQ(CString(w), folder) << c.why;
        struct stat st {};
        // The lookup itself must have created the Data subfolder on disk, not only returned its
        // name.
        EXPECT_EQ(0, ::stat((expect + "/tarnvale/Data").c_str(), &st)) << c.why;
    }
    const CString program = GetProgramFolder();
    // The program folder comes back in the same backslash form, starting and ending with a
    // separator.
    EXPECT_EQ(L'\\', program[program.GetLength() - 1]);
    EXPECT_EQ(CString(L"\\"), program.Left(1));
}

// CHostkeep reads its file once per process, so the settings cases share one
// object and set its flags directly, as the settings dialog does.
TEST_F(DataFolders, SaveSettingsWritesFlagsAndFollowsTheStartupEntry) {
    CHostkeep* host = CHostkeep::Instance();
    ::mkdir((dir.path() + "/etc").c_str(), 0755);
    ::mkdir((dir.path() + "/config").c_str(), 0755);
    host->m_bAutoRun = FALSE;
    host->m_bTopmost = 7; // any non-zero flag is written as 1
    host->m_bUpgrade = FALSE;
    host->m_bMinimized = TRUE;
    SaveSettings();
    EXPECT_EQ("[General]\r\nautorun=0\r\ntopmost=1\r\nupgrade=0\r\nminimized=1\r\n",
              tv::test::read_text(data_dir() + "/Settings.ini"));
    EXPECT_FALSE(host->IsAutoRun());

    host->m_bAutoRun = TRUE;
    SaveSettings();
    EXPECT_TRUE(host->IsAutoRun());

    // Unchanged: the entry is left exactly as it is.
    const std::string entry = (::geteuid() == 0 ? dir.path() + "/etc" : dir.path() + "/config") +
                              "/autostart/Kindlebay.desktop";
    tv::test::write_text(entry, "[Desktop Entry]\nExec=mine\n");
    SaveSettings();
    EXPECT_EQ("[Desktop Entry]\nExec=mine\n", tv::test::read_text(entry));

    host->m_bAutoRun = FALSE;
    SaveSettings();
    EXPECT_FALSE(host->IsAutoRun());
}
