/*
 * Finds the executable's path and the user's folders in native form, then offers them through
 * Windows-named functions that convert them with tv::windows_path and copy them into the caller's
 * buffer. special_folder maps CSIDL values: application data to XDG_DATA_HOME or ~/.local/share,
 * local application data to XDG_CACHE_HOME or ~/.cache, and the desktop to XDG_DESKTOP_DIR, then
 * user-dirs.dirs, then ~/Desktop. special_folder_checked also creates the folder when that is
 * asked for, or always for the two data folders.
 */
#include "base/folders.h"

#include "base/codepage.h"
#include "base/path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one are treated alike.
    return v ? std::string(v) : std::string();
}

std::string home_folder() {
    // Falls back from HOME to the password database, then to /tmp.
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        return pw->pw_dir;
    return "/tmp";
}

// Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs when present.
std::string desktop_from_user_dirs() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty())
        config = home_folder() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        // rfind(key, 0) tests for the prefix. For a line XDG_DESKTOP_DIR="$HOME/Desk", the quotes
        // are dropped and $HOME expanded to give /home/u/Desk; no other variable is expanded, and
        // relative values are skipped.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home_folder() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return {};
}

std::string strip_trailing_slash(std::string p) {
    // Keeps the root, so "/" stays "/" and "/a//" becomes "/a".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

std::string executable_path() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not add a terminator, so its return value gives the length; on failure the
    // result is empty and program_folder gives ".".
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string program_folder() {
    const std::string exe = executable_path();
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string special_folder(int csidl) {
    switch (csidl) {
    case CSIDL_APPDATA: {
        std::string data = env("XDG_DATA_HOME");
        return strip_trailing_slash(data.empty() ? home_folder() + "/.local/share" : data);
    }
    case CSIDL_LOCAL_APPDATA: {
        std::string cache = env("XDG_CACHE_HOME");
        return strip_trailing_slash(cache.empty() ? home_folder() + "/.cache" : cache);
    }
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
        std::string desk = env("XDG_DESKTOP_DIR");
        if (desk.empty())
            desk = desktop_from_user_dirs();
        if (desk.empty())
            desk = home_folder() + "/Desktop";
        return strip_trailing_slash(desk);
    }
    default:
        return {};
    }
}

bool make_folders(const std::string& native) {
    if (native.empty())
        return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // The search starts after pos, so a leading '/' never makes an empty prefix. For "/a/b" it
        // tries "/a" and then "/a/b"; mkdir failures such as EEXIST are ignored, and only the
        // final stat decides the result.
        pos = native.find('/', pos + 1);
        partial = native.substr(0, pos);
        if (!partial.empty())
            ::mkdir(partial.c_str(), 0755);
    }
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tv

namespace {

template <typename Ch> DWORD copy_out(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
    // A null buffer or a zero size writes nothing and returns 0.
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A text too long for the buffer is cut, and size itself is returned: 10 characters into size
    // 8 keep 7 plus the zero and return 8. On success the length is returned without the zero.
    if (text.size() >= size) {
        std::memcpy(buffer, text.data(), (size - 1) * sizeof(Ch));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(Ch));
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

std::string special_folder_checked(int csidl, BOOL create) {
    std::string folder = tv::special_folder(csidl);
    if (folder.empty())
        return {};
    // The application-data folder always exists on Windows; a fresh account
    // here may lack ~/.local/share, so it is made on first use.
    if (create || csidl == CSIDL_APPDATA || csidl == CSIDL_LOCAL_APPDATA)
        tv::make_folders(folder);
    return folder;
}

} // namespace

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    return copy_out(tv::windows_path(tv::executable_path()), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    // Converts to UTF-8, so size counts bytes rather than characters.
    return copy_out(tv::wide_to_utf8(tv::windows_path(tv::executable_path())), buffer, size);
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
    const std::string folder = special_folder_checked(csidl, create);
    if (folder.empty() || !path)
        return FALSE;
    const std::wstring w = tv::windows_path(folder);
    // The path plus its terminator must fit in MAX_PATH characters; the caller's buffer is taken
    // to hold that many.
    if (w.size() >= MAX_PATH)
        return FALSE;
    std::wmemcpy(path, w.c_str(), w.size() + 1);
    return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    const std::wstring w = tv::windows_path("/usr/lib");
    // With a path of length n, any size up to n returns n + 1 and writes nothing; a larger size
    // writes the path and returns n.
    if (!buffer || size <= w.size())
        return UINT(w.size() + 1);
    std::wmemcpy(buffer, w.c_str(), w.size() + 1);
    return UINT(w.size());
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
    const std::string folder = special_folder_checked(csidl, create);
    if (folder.empty() || !path)
        return FALSE;
    const std::string a = tv::wide_to_utf8(tv::windows_path(folder));
    // The same limit, measured in UTF-8 bytes.
    if (a.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(path, a.c_str(), a.size() + 1);
    return TRUE;
}
