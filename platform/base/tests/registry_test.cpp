/*
 * Tests the registry layer that mirrors Run values as XDG autostart desktop entries. A
 * machine-wide Run value becomes a .desktop file under the first XDG_CONFIG_DIRS folder, and a
 * user Run value one under XDG_CONFIG_HOME. The fixture points both variables into a temporary
 * folder. Program paths in Windows spelling become native paths in Exec. The value itself reads
 * back unchanged through either Run key path, and deleting it removes the file. Further checks
 * cover the access rights of the machine key and the quoting done by desktop_exec_value.
 */
#include "base/codepage.h"
#include "base/desktop_entry.h"
#include "base/registry.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tv::test::read_text;
using tv::test::TempDir;

namespace {

constexpr const char* run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* wow_run_key =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_DIRS", (dir.path() + "/etc:/elsewhere").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() + "/home").c_str(), 1);
    }
    TempDir dir;
};

// The size includes the terminating NUL, as REG_SZ data does.
LONG set_a(HKEY key, const char* name, const std::string& data) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1));
}

} // namespace

TEST_F(Registry, MachineRunValueIsAnAutostartEntry) {
    // The blank in the folder name forces quoting in Exec.
    const std::string program_dir = dir.path() + "/my apps";
    ::mkdir(program_dir.c_str(), 0755);
    // Only the bare name exists, so the .exe program name maps to this existing native file.
    tv::test::write_text(program_dir + "/Kindlebay", "#!/bin/sh\n");
    std::string windows_dir = program_dir;
    for (auto& c : windows_dir)
        if (c == '/')
            c = '\\';
    const std::string data = "\"" + windows_dir + "\\Kindlebay.exe\" /s";

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key, 0, KEY_ALL_ACCESS, &key));
    ASSERT_EQ(ERROR_SUCCESS, set_a(key, "Kindlebay", data));
    RegCloseKey(key);

    const std::string entry = dir.path() + "/etc/autostart/Kindlebay.desktop";
    const auto keys = tv::read_desktop_entry(entry);
    ASSERT_TRUE(keys);
    // The .exe is dropped because the bare file exists, and the quotes stay because the path
    // contains a blank.
    EXPECT_EQ("\"" + program_dir + "/Kindlebay\" /s", keys->at("Exec")) << read_text(entry);
    EXPECT_EQ("Application", keys->at("Type"));

    // Both key paths name the same list; the value reads back verbatim.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, wow_run_key, 0, KEY_READ, &key));
    wchar_t buf[512];
    // The size is given in bytes, which is what RegQueryValueExW expects.
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"Kindlebay", nullptr, &type,
                                              reinterpret_cast<BYTE*>(buf), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(tv::utf8_to_wide(data), std::wstring(buf));
    RegCloseKey(key);

    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key, 0, KEY_ALL_ACCESS, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "Kindlebay"));
    // A second delete finds nothing, and after the first one the desktop entry is gone.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key, "Kindlebay"));
    RegCloseKey(key);
    EXPECT_FALSE(tv::read_desktop_entry(entry));
}

TEST_F(Registry, UserKeyAndUnknownKeys) {
    HKEY key = nullptr;
    // The key path is matched without regard to case.
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\microsoft\\windows\\currentversion\\run",
                            0, KEY_ALL_ACCESS, &key));
    ASSERT_EQ(ERROR_SUCCESS, set_a(key, "Kindlebay", "\"/nowhere/Kindlebay.exe\" /s"));
    RegCloseKey(key);
    const auto keys = tv::read_desktop_entry(dir.path() + "/home/autostart/Kindlebay.desktop");
    ASSERT_TRUE(keys);
    EXPECT_EQ("/nowhere/Kindlebay /s", keys->at("Exec")) << "a missing program loses its .exe";
    // Keys other than the Run keys do not exist.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, KEY_READ, &key));
}

TEST_F(Registry, MachineKeyIsOnlyWritableByAnAdministrator) {
    const std::string etc = dir.path() + "/etc";
    ::mkdir(etc.c_str(), 0755);
    ::mkdir((etc + "/autostart").c_str(), 0755);
    // For non-root users the autostart folder is made read-only. Root ignores mode bits, so the
    // child drops to uid 65534 instead.
    if (::geteuid() != 0)
        ::chmod((etc + "/autostart").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    const pid_t child = ::fork();
    if (child == 0) {
        // An ordinary user: root drops to nobody so the folder's rights apply.
        if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        // Exit codes 10 to 13 identify the failing step. 0 means write access is refused, read
        // access is granted, and a write through the read handle is refused.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key, 0, KEY_ALL_ACCESS, &key) !=
            ERROR_ACCESS_DENIED)
            ::_exit(11);
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
            ::_exit(12);
        ::_exit(set_a(key, "Kindlebay", "x") == ERROR_ACCESS_DENIED ? 0 : 13);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Arguments with blanks, quotes or $ are quoted and % is doubled. Inside quotes, a quote or $ gets
// a backslash, which is then doubled again, so say "hi" becomes "say \\"hi\\"".
TEST(DesktopEntry, ExecQuoting) {
    struct Case {
        std::vector<std::string> argv;
        std::string expected;
    };
    const Case cases[] = {
        {{"/usr/bin/x", "/s"}, "/usr/bin/x /s"},
        {{"/a b/x", "/QuickLanch=12, 3"}, "\"/a b/x\" \"/QuickLanch=12, 3\""},
        {{"/x", "50%", "say \"hi\"", "$HOME"}, "/x 50%% \"say \\\\\"hi\\\\\"\" \"\\\\$HOME\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, tv::desktop_exec_value(c.argv));
}
