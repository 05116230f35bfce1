/*
 * Writes and reads freedesktop desktop entry files. Each written value is escaped by
 * desktop_string_value; the Exec line is built by quoting each argument with quote_arg, doubling
 * every '%', and only then string-escaping the whole line. write_desktop_entry writes the text to
 * a temporary file beside the target, syncs it, and renames it over the path, so readers see
 * either the old file or the new one. read_desktop_entry does the reverse for the [Desktop Entry]
 * group only, trimming spaces around '=' and undoing escapes with unescape.
 */
#include "base/desktop_entry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

bool needs_quotes(const std::string& arg) {
    // An empty argument must be quoted, or it would vanish from the command line.
    if (arg.empty())
        return true;
    return arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`=") != std::string::npos;
}

// Inside double quotes, '"', '`', '$' and '\' get a backslash. For example, a$b becomes "a\$b".
std::string quote_arg(const std::string& arg) {
    if (!needs_quotes(arg))
        return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out.push_back(v[i]);
            continue;
        }
        const char n = v[++i];
        switch (n) {
        case 's':
            out.push_back(' ');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'r':
            out.push_back('\r');
            break;
        default:
            out.push_back(n);
            break;
        }
    }
    return out;
}

} // namespace

// Works one character at a time, so a backslash it adds is never escaped again.
std::string desktop_string_value(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string desktop_exec_value(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& arg : argv) {
        if (!line.empty())
            line.push_back(' ');
        for (char c : quote_arg(arg)) {
            // For example, 50% is written as 50%%.
            if (c == '%')
                line.push_back('%'); // a lone % would start a field code
            line.push_back(c);
        }
    }
    // Runs after quoting, so a backslash added by quote_arg is doubled here: "a\$b" reaches the
    // file as "a\\$b".
    return desktop_string_value(line);
}

bool write_desktop_entry(const std::string& path, const DesktopEntry& entry, bool executable) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + desktop_string_value(entry.name) + "\n";
    text += "Exec=" + desktop_exec_value(entry.exec) + "\n";
    if (!entry.icon.empty())
        text += "Icon=" + desktop_string_value(entry.icon) + "\n";
    text += "Terminal=false\n";
    // Extra keys are written as given; only their values are escaped.
    for (const auto& [key, value] : entry.extra)
        text += key + "=" + desktop_string_value(value) + "\n";

    // The temporary file sits in the same folder so the rename stays on one filesystem; the pid
    // keeps concurrent processes apart.
    const std::string temp = path + ".~" + std::to_string(::getpid());
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0755 : 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync and close sit on the left of &&, so they still run after an earlier failure, and the
    // data reaches disk before the rename makes it visible.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && executable)
        ::chmod(temp.c_str(), 0755); // the umask must not take the execute bit away
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

std::optional<std::map<std::string, std::string>> read_desktop_entry(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::map<std::string, std::string> keys;
    std::string line;
    bool in_group = false;
    while (std::getline(in, line)) {
        // Accepts CRLF line endings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other group header stops collection until [Desktop Entry] appears again.
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_group || eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // For example, "Name = Foo" gives the key "Name" and the value "Foo".
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        // emplace keeps the first value when a key repeats.
        keys.emplace(key, unescape(value));
    }
    // A readable file with no matching keys gives an empty map, not nullopt.
    return keys;
}

} // namespace tv
