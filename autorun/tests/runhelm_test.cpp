// Runhelm used as a person would: copied into a folder whose path holds a
// blank and run as a separate program, as an administrator and as an
// ordinary user.
#include "base/desktop_entry.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tv::test::read_text;

namespace {

// Each test gets a fresh temporary folder and its own copy of the program, so entries and settings
// never carry over between tests.
class Runhelm : public ::testing::Test {
protected:
    // mkdir is subject to the umask, so the top folder and data/ are opened up with chmod
    // afterwards; this lets the user 65534 reach the program and write settings once run() has
    // dropped to it.
    void SetUp() override {
        ::chmod(dir.path().c_str(), 0777);
        // The blank in "my apps" makes the program's own folder a path that only works in the
        // start-up command if it is quoted.
        for (const char* sub : {"/my apps", "/data", "/etc"})
            ::mkdir((dir.path() + sub).c_str(), 0777);
        ::chmod((dir.path() + "/data").c_str(), 0777);
        // The entry is built from the running program's folder, so the copy puts that folder
        // inside the temporary directory.
        std::filesystem::copy_file(RUNHELM_PATH, program);
    }

    // Runs the program with the given arguments; returns its exit code.
    int run(std::vector<std::string> args, bool ordinary_user = false) {
        // The child points the data and config folders at the temporary directory before exec, so
        // the program writes there and not into the real ones.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
            ::setenv("XDG_CONFIG_DIRS", (dir.path() + "/etc").c_str(), 1);
            // setresuid sets the real, effective and saved ids together, so the program cannot
            // take root back; a failed drop exits 99, which the caller's exit-code checks then
            // catch.
            if (ordinary_user && ::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(99);
            // argv[0] is the program path, and argv must end with a null pointer for execv.
            std::vector<char*> argv{program.data()};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(98);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which fails every EXPECT_EQ(0, ...); 98 means execv
        // itself failed.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool has_entry() const { return std::filesystem::exists(entry); }
    std::string autorun_flag() const {
        return read_text(dir.path() + "/data/tarnvale/Data/Settings.ini");
    }

    // dir is declared before program and entry because their initialisers call dir.path(), and
    // members are initialised in declaration order.
    tv::test::TempDir dir;
    std::string program = dir.path() + "/my apps/Runhelm";
    // The start-up entry is looked for as a desktop entry named after the value, under the
    // autostart folder of the config dir set in run().
    std::string entry = dir.path() + "/etc/autostart/Kindlebay.desktop";
};

} // namespace

TEST_F(Runhelm, MainpageWritesTheEntryAndTheSetting) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "writing the machine start-up list needs an administrator";
    ASSERT_EQ(0, run({"/mainpage"}));
    const auto keys = tv::read_desktop_entry(entry);
    ASSERT_TRUE(keys) << "no start-up entry";
    // The entry starts the client from Runhelm's own folder, hidden in the tray.
    EXPECT_EQ("\"" + dir.path() + "/my apps/Kindlebay\" /s", keys->at("Exec"));
    // X-Tarnvale-Value holds the string as the program wrote it, with backslashes and ".exe"; Exec
    // holds the same command with slashes and no ".exe".
    std::string windows_dir = dir.path() + "/my apps";
    for (auto& c : windows_dir)
        if (c == '/')
            c = '\\';
    EXPECT_EQ("\"" + windows_dir + "\\Kindlebay.exe\" /s", keys->at("X-Tarnvale-Value"));
    // The settings file is expected with CRLF line ends and the section header first.
    EXPECT_EQ("[General]\r\nautorun=1\r\n", autorun_flag());

    ASSERT_EQ(0, run({"/delrun"}));
    EXPECT_FALSE(has_entry());
    EXPECT_EQ(0, run({"/delrun"})) << "deleting a missing entry still succeeds";
}

// Each case starts from no entry, so entry_after shows only what that one run did; for
// "/autorun/delrun" strstr finds both switches, and main checks /delrun last, so the entry ends up
// deleted.
TEST_F(Runhelm, SwitchesAreFoundAnywhereInTheFirstArgumentOnly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "writing the machine start-up list needs an administrator";
    struct Case {
        std::vector<std::string> args;
        bool entry_after;
        const char* why;
    };
    const Case cases[] = {
        {{"--x/autorun--"}, true, "text around the switch still counts"},
        {{"/delrun", "/autorun"}, false, "a second argument is ignored"},
        {{"/autorun"}, true, "plain switch"},
        {{"/autorun/delrun"}, false, "written, then deleted, in that order"},
        {{"/AUTORUN"}, false, "switches are case-sensitive"},
        {{}, false, "no argument does nothing"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(entry);
        EXPECT_EQ(0, run(c.args)) << c.why;
        EXPECT_EQ(c.entry_after, has_entry()) << c.why;
    }
    // No case contains /mainpage, so the settings file must never have been created.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/data/tarnvale/Data/Settings.ini"))
        << "only /mainpage touches the settings";
}

// No skip here: as root run() drops to user 65534, and otherwise the test already runs
// unprivileged.
TEST_F(Runhelm, AnOrdinaryUserChangesNothing) {
    ::mkdir((dir.path() + "/etc/autostart").c_str(), 0755);
    // The exit code stays 0 because write_startup_entry returns quietly when the key cannot be
    // opened.
    EXPECT_EQ(0, run({"/autorun"}, true));
    EXPECT_FALSE(has_entry());
    EXPECT_EQ(0, run({"/delrun"}, true));
}
