/*
 * Emulates the Win32 registry calls for only the two Run keys, storing each value as a desktop
 * entry file in an autostart folder. RegOpenKeyExW maps the root to a folder, settles write access
 * once, and returns a heap OpenKey cast to an HKEY. The set, query and delete calls turn that
 * handle back with key_of and build the file path from the value name with entry_path. A set
 * writes Exec from the split command line and also keeps the raw text under value_key; a query
 * prefers that raw text and falls back to Exec. RegCloseKey frees the handle, which must not be
 * used after that.
 */
#include "base/registry.h"

#include "base/cmdline.h"
#include "base/codepage.h"
#include "base/crt.h"
#include "base/desktop_entry.h"
#include "base/folders.h"
#include "base/path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv {

// Only the first entry of the colon-separated XDG_CONFIG_DIRS counts, so "/opt/a:/etc/b" gives
// "/opt/a/autostart"; an unset or empty variable, or a leading colon (where substr yields ""),
// gives "/etc/xdg/autostart".
std::string machine_autostart_folder() {
    std::string dirs = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty())
        first = "/etc/xdg";
    return native_path(first + "/autostart");
}

// A non-empty XDG_CONFIG_HOME wins; otherwise the folder is $HOME/.config/autostart, with /tmp
// used in place of HOME when HOME is unset.
std::string user_autostart_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return native_path(std::string(config) + "/autostart");
    const char* home = std::getenv("HOME");
    return native_path(std::string(home ? home : "/tmp") + "/.config/autostart");
}

} // namespace tv

namespace {

// The value data holds the program's value text verbatim; this key keeps it
// so that reading the value gives back exactly what was written.
constexpr const char* value_key = "X-Tarnvale-Value";

// Every HKEY this file hands out points at one of these: the autostart folder of the opened key,
// and whether set and delete calls may go through it. RegOpenKeyExW allocates it and RegCloseKey
// frees it.
struct OpenKey {
    std::string folder;
    bool writable;
};

// Turns '/' into '\\' and drops trailing backslashes before a case-insensitive compare, so
// "software/microsoft/windows/currentversion/run/" matches; subkeys and other paths do not.
bool is_run_key(std::wstring path) {
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return _wcsicmp(path.c_str(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Run") == 0 ||
           _wcsicmp(path.c_str(),
                    L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run") == 0;
}

// Writable when the folder, or the nearest folder above it that exists, may
// be written by this user.
bool folder_writable(std::string folder) {
    // Climbs one component at a time until stat succeeds or "/" is reached, then asks access()
    // there; e.g. a missing "/home/u/.config/autostart" is judged by "/home/u/.config" if that
    // exists. An empty string skips the loop and fails in access.
    struct stat st {};
    while (!folder.empty() && ::stat(folder.c_str(), &st) != 0) {
        const auto slash = folder.rfind('/');
        folder =
            slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
        if (folder == "/")
            break;
    }
    return ::access(folder.c_str(), W_OK) == 0;
}

// Set-value, create-subkey or delete rights count as a write request: KEY_WRITE (0x20006) and
// KEY_ALL_ACCESS include one of them, but KEY_READ (0x20019) does not.
bool wants_write(REGSAM access) {
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /*DELETE*/)) != 0;
}

// Null and the predefined roots are not OpenKey objects, so they give nullptr and callers report
// ERROR_INVALID_HANDLE; any other value is taken as a pointer from RegOpenKeyExW.
OpenKey* key_of(HKEY key) {
    if (!key || key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
        return nullptr;
    return reinterpret_cast<OpenKey*>(key);
}

// Slashes in the value name become '_' so the file lands directly in the folder, and the empty
// default value uses "default"; e.g. L"a/b" in folder F gives "F/a_b.desktop".
std::string entry_path(const OpenKey& key, const std::wstring& name) {
    std::string file = tv::wide_to_utf8(name);
    for (auto& c : file)
        if (c == '/' || c == '\\')
            c = '_';
    return key.folder + "/" + (file.empty() ? std::string("default") : file) + ".desktop";
}

// The program of a Windows command line as a native path; our programs carry
// no ".exe", so the ending is dropped when only the bare file exists or when
// neither does yet.
std::string program_path(const std::wstring& windows_program) {
    std::string native = tv::native_path(windows_program);
    std::string resolved = tv::resolve_program_file(native);
    struct stat st {};
    // The ".exe" or ".EXE" ending is cut only when the resolved file does not exist; the size
    // check keeps a name that is nothing but ".exe".
    if (::stat(resolved.c_str(), &st) != 0 && resolved.size() > 4 &&
        (resolved.ends_with(".exe") || resolved.ends_with(".EXE")))
        resolved.resize(resolved.size() - 4);
    return resolved;
}

// Checks run as handle, then type, then write access. The folder is created first, so the first
// value of a missing autostart folder can still be written.
LONG set_value(HKEY hkey, const std::wstring& name, DWORD type, const std::wstring& data) {
    OpenKey* key = key_of(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (type != REG_SZ)
        return ERROR_INVALID_PARAMETER;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    tv::make_folders(key->folder);
    tv::DesktopEntry entry;
    entry.name = name.empty() ? "Start-up entry" : tv::wide_to_utf8(name);
    for (const auto& arg : tv::split_command_line(data.c_str()))
        entry.exec.push_back(entry.exec.empty() ? program_path(arg) : tv::wide_to_utf8(arg));
    if (entry.exec.empty())
        entry.exec.push_back("true");
    // Exec has been rewritten to native paths, so the original text is stored as well; a query can
    // then return exactly what was set.
    entry.extra = {{"X-GNOME-Autostart-enabled", "true"}, {value_key, tv::wide_to_utf8(data)}};
    if (!tv::write_desktop_entry(entry_path(*key, name), entry, false))
        return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG delete_value(HKEY hkey, const std::wstring& name) {
    OpenKey* key = key_of(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    // A value that was never set has no file, so unlink fails with ENOENT and the call gives
    // ERROR_FILE_NOT_FOUND.
    if (::unlink(entry_path(*key, name).c_str()) != 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

std::wstring from_bytes_a(const BYTE* data, DWORD size) {
    if (!data)
        return {};
    const char* p = reinterpret_cast<const char*>(data);
    // Stops at the first zero byte or after size bytes, whichever comes first, so the call works
    // whether or not size counts the terminator.
    return tv::utf8_to_wide(std::string_view(p, strnlen(p, size)));
}

std::wstring from_bytes_w(const BYTE* data, DWORD size) {
    if (!data)
        return {};
    // Copies only whole wchar_t units, so leftover bytes of a size that is not a multiple of
    // sizeof(wchar_t) are ignored; the resize then cuts at the first zero.
    std::wstring out(size / sizeof(wchar_t), L'\0');
    std::memcpy(out.data(), data, out.size() * sizeof(wchar_t));
    out.resize(std::wcslen(out.c_str()));
    return out;
}

} // namespace

LONG RegOpenKeyExW(HKEY root, LPCWSTR path, DWORD, REGSAM access, PHKEY result) {
    if (!result || !path)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Options and the WOW64 bits make no difference here. Only the two Run paths under HKLM or
    // HKCU exist; all else reports ERROR_FILE_NOT_FOUND.
    if (!is_run_key(path) || (root != HKEY_LOCAL_MACHINE && root != HKEY_CURRENT_USER))
        return ERROR_FILE_NOT_FOUND;
    const std::string folder =
        root == HKEY_LOCAL_MACHINE ? tv::machine_autostart_folder() : tv::user_autostart_folder();
    const bool writable = folder_writable(folder);
    if (wants_write(access) && !writable)
        return ERROR_ACCESS_DENIED;
    *result = reinterpret_cast<HKEY>(new OpenKey{folder, writable && wants_write(access)});
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY result) {
    if (!path)
        return ERROR_INVALID_PARAMETER;
    return RegOpenKeyExW(root, tv::utf8_to_wide(path).c_str(), options, access, result);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    // A null name selects the default value, stored as "default.desktop".
    return set_value(key, name ? name : L"", type, from_bytes_w(data, size));
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    return set_value(key, name ? tv::utf8_to_wide(name) : L"", type, from_bytes_a(data, size));
}

LONG RegQueryValueExW(HKEY hkey, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    OpenKey* key = key_of(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    const auto entry = tv::read_desktop_entry(entry_path(*key, name ? name : L""));
    if (!entry)
        return ERROR_FILE_NOT_FOUND;
    const auto it = entry->find(value_key);
    // Falls back to the Exec line for entries not written by set_value, and to empty text when
    // neither key is present.
    const std::wstring text = tv::utf8_to_wide(it != entry->end()     ? it->second
                                               : entry->count("Exec") ? entry->at("Exec")
                                                                      : "");
    if (type)
        *type = REG_SZ;
    // Counted in bytes including the terminator: L"ab" needs (2 + 1) * sizeof(wchar_t).
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // With data null the call only reports the needed size; with a short buffer it stores the
    // needed size and returns ERROR_MORE_DATA.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, text.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    return delete_value(key, name ? name : L"");
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    return delete_value(key, name ? tv::utf8_to_wide(name) : L"");
}

LONG RegCloseKey(HKEY hkey) {
    OpenKey* key = key_of(hkey);
    if (!key)
        return hkey ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
