/*
 * Converts between the backslash spelling the programs use and native paths, and finds a program
 * or library file whose name lacks the .exe or .dll ending written in the program.
 */
#include "base/path.h"

#include "base/codepage.h"

#include <strings.h>
#include <sys/stat.h>

namespace tv {

std::string native_path(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (c == '\\')
            c = '/';
        // Folding example: "\home\\x" becomes "/home/x".
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    return out;
}

std::string native_path(std::wstring_view in) {
    return native_path(wide_to_utf8(in));
}

std::wstring windows_path(std::string_view native) {
    std::wstring out = utf8_to_wide(native);
    for (auto& c : out)
        if (c == L'/')
            c = L'\\';
    return out;
}

std::string resolve_program_file(const std::string& native) {
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0)
        return native;
    // Longer than four characters so that a bare ".dll" is not stripped to nothing; when neither
    // name exists the original is returned.
    if (native.size() > 4) {
        const char* ext = native.c_str() + native.size() - 4;
        if (strcasecmp(ext, ".exe") == 0 || strcasecmp(ext, ".dll") == 0) {
            std::string bare = native.substr(0, native.size() - 4);
            if (::stat(bare.c_str(), &st) == 0)
                return bare;
        }
    }
    return native;
}

} // namespace tv
