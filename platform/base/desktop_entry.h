// Freedesktop desktop entries: the form that start-up entries and desktop
// shortcuts take on this system.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tv {

struct DesktopEntry {
    std::string name;
    std::vector<std::string> exec; // program and arguments, unquoted
    std::string icon;
    // Further keys of the [Desktop Entry] group, written after the standard ones.
    std::vector<std::pair<std::string, std::string>> extra;
};

// The Exec value for an argument vector, quoted and escaped as the format
// requires (including the string-level escaping of backslashes).
std::string desktop_exec_value(const std::vector<std::string>& argv);
// Escapes a plain string value (backslash, line breaks, tabs).
std::string desktop_string_value(const std::string& text);

// Writes the entry atomically; `executable` marks it trusted for launching.
bool write_desktop_entry(const std::string& path, const DesktopEntry& entry, bool executable);
// The unescaped keys of the [Desktop Entry] group, or nothing if unreadable.
std::optional<std::map<std::string, std::string>> read_desktop_entry(const std::string& path);

} // namespace tv
