/*
 * Windows command-line calls rebuilt over Linux process state. build_command_line joins the quoted
 * program path and the raw arguments from /proc/self/cmdline. GetCommandLineW builds that line
 * once per process and keeps it, and GetCommandLineA derives its UTF-8 copy from the wide one.
 * CommandLineToArgvW splits a line with split_command_line into a single malloc'd block. LocalFree
 * releases that block with free, so it must only receive pointers that came from malloc.
 */
#include "base/cmdline.h"

#include "base/codepage.h"
#include "base/folders.h"
#include "base/path.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tv {
namespace {

bool is_blank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

std::wstring build_command_line() {
    std::wstring line = L"\"" + windows_path(executable_path()) + L"\"";
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The arguments are NUL-terminated and laid end to end, and pos sits on the NUL after argv[0].
    // Each pass takes the text up to the next NUL, and the loop ends once pos is the final byte.
    // For example "p\0a\0b c\0" appends " a b c", with no re-quoting.
    std::size_t pos = raw.find('\0'); // skip argv[0]; the path comes from the executable
    while (pos != std::string::npos && pos + 1 < raw.size()) {
        const std::size_t end = raw.find('\0', pos + 1);
        line += L' ';
        line += utf8_to_wide(std::string_view(raw).substr(pos + 1, end - pos - 1));
        pos = end;
    }
    return line;
}

} // namespace

std::vector<std::wstring> split_command_line(std::wstring_view line) {
    std::vector<std::wstring> args;
    std::size_t i = 0;
    const std::size_t n = line.size();

    std::wstring program;
    bool quoted = false;
    // In the program token a quote only toggles grouping, so `"C:\x y" z` gives C:\x y with its
    // backslash kept.
    for (; i < n && (quoted || !is_blank(line[i])); ++i) {
        if (line[i] == L'"')
            quoted = !quoted;
        else
            program.push_back(line[i]);
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < n && is_blank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::wstring arg;
        quoted = false;
        while (i < n) {
            // Backslashes are counted before deciding. With three before a quote, one backslash
            // and a literal quote are kept; with two, one backslash is kept and the quote toggles
            // grouping.
            std::size_t slashes = 0;
            while (i < n && line[i] == L'\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == L'"') {
                arg.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    arg.push_back(L'"');
                } else if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    arg.push_back(L'"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
                continue;
            }
            // Backslashes that are not followed by a quote are kept exactly as counted.
            arg.append(slashes, L'\\');
            if (i >= n || (!quoted && is_blank(line[i])))
                break;
            arg.push_back(line[i++]);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace tv

LPWSTR GetCommandLineW() {
    // The static keeps the returned pointer valid for the life of the process.
    static std::wstring line = tv::build_command_line();
    return line.data();
}

LPSTR GetCommandLineA() {
    static std::string line = tv::wide_to_utf8(GetCommandLineW());
    return line.data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* count) {
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    // A null or empty line still gives one argument, the program path.
    if (!command_line || !*command_line)
        args.push_back(tv::windows_path(tv::executable_path()));
    else
        args = tv::split_command_line(command_line);

    // One block: the pointer array, then the strings, so LocalFree frees all.
    std::size_t chars = 0;
    for (const auto& a : args)
        chars += a.size() + 1;
    // There is one pointer per argument plus a null terminator. For "a" and "bc" that is 3
    // pointers and 5 wide characters, terminators included.
    const std::size_t table = (args.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<unsigned char*>(std::malloc(table + chars * sizeof(wchar_t)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + table);
    for (std::size_t k = 0; k < args.size(); ++k) {
        argv[k] = text;
        std::wmemcpy(text, args[k].c_str(), args[k].size() + 1);
        text += args[k].size() + 1;
    }
    argv[args.size()] = nullptr;
    *count = static_cast<int>(args.size());
    return argv;
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
