// Runhelm: adds or removes the client's entry in the machine's start-up list
// and, with /mainpage, marks the start-up setting as on. Only the first
// argument is looked at, for containing each switch anywhere in it.
#include "base/file.h"
#include "base/folders.h"
#include "base/module.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using IsWow64ProcessFn = BOOL (*)(HANDLE, PBOOL);

const char* run_key_path() {
    // Looked up at run time: systems without the call use the normal path.
    auto is_wow64 = reinterpret_cast<IsWow64ProcessFn>(
        GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process"));
    BOOL wow64 = FALSE;
    if (is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64)
        return "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}

void write_startup_entry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key_path(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return; // without administrator rights there is nothing to do
    char exe[260] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe);
    path = path.substr(0, path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\'));
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += "Kindlebay.exe";
    const std::string data = "\"" + path + "\" /s";
    RegSetValueExA(key, "Kindlebay", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
}

void delete_startup_entry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, run_key_path(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, "Kindlebay"); // a missing value is fine
    RegCloseKey(key);
}

void mark_autorun_on() {
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE);
    std::string path(folder);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += "tarnvale\\";
    CreateDirectoryA(path.c_str(), nullptr);
    // Data\ is made too: on a machine where the client never ran, the mark
    // would otherwise be lost and the client would later drop the entry.
    path += "Data\\";
    CreateDirectoryA(path.c_str(), nullptr);
    WritePrivateProfileStringA("General", "autorun", "1", (path + "Settings.ini").c_str());
}

// The program's own folder must be known to write the entry.
bool framework_init() {
    char exe[260] = {};
    return GetModuleFileNameA(nullptr, exe, sizeof exe) > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!framework_init()) {
        std::printf("Fatal error: the framework could not be initialised\n");
        std::fflush(stdout);
        return 1;
    }
    if (argc < 2)
        return 0;
    const char* arg = argv[1];
    if (std::strstr(arg, "/autorun"))
        write_startup_entry();
    if (std::strstr(arg, "/mainpage")) {
        write_startup_entry();
        mark_autorun_on();
    }
    if (std::strstr(arg, "/delrun"))
        delete_startup_entry();
    return 0;
}
