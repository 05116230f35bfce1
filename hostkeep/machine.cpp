// Machine identity for the start-up report and the feedback page.
#include "Hostkeep.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#ifndef TV_SOFTWARE_VERSION
// Builds that do not define the version report this placeholder.
#define TV_SOFTWARE_VERSION "0.0.0.0"
#endif

namespace {

// Returns the first line with trailing spaces, CR and LF removed. A missing file gives an empty
// string.
std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The sysfs folder of the disk that holds the root file system.
std::string root_disk_folder() {
    struct stat st {};
    if (::stat("/", &st) != 0)
        return {};
    // The root file system's device number maps to a sysfs link such as /sys/dev/block/8:2.
    // canonical follows that link to the device's real folder.
    const std::string dev = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                            std::to_string(minor(st.st_dev));
    std::error_code ec;
    std::filesystem::path p = std::filesystem::canonical(dev, ec);
    if (ec)
        return {};
    // A partition's parent folder is its disk.
    if (std::filesystem::exists(p / "partition"))
        p = p.parent_path();
    return p.string();
}

} // namespace

CString CHostkeep::GetMacAddr() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/sys/class/net", ec))
        names.push_back(e.path().filename().string());
    // Sorting makes the choice repeatable across runs. The first name other than lo with a
    // non-empty, non-zero address wins.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo")
            continue;
        std::string addr = first_line("/sys/class/net/" + name + "/address");
        if (addr.empty() || addr == "00:00:00:00:00:00")
            continue;
        // Turns aa:bb:cc:dd:ee:ff into AA-BB-CC-DD-EE-FF.
        std::transform(addr.begin(), addr.end(), addr.begin(),
                       [](char c) { return c == ':' ? '-' : static_cast<char>(std::toupper(c)); });
        return CString(addr.c_str());
    }
    return CString();
}

CString CHostkeep::GetHarddiskSerialNumber() {
    const std::string disk = root_disk_folder();
    // Tries the serial files in this order and returns the first non-empty one. An unknown disk
    // folder goes straight to the machine id.
    for (const char* rel : {"/device/serial", "/serial", "/device/wwid"}) {
        if (disk.empty())
            break;
        const std::string serial = first_line(disk + rel);
        if (!serial.empty())
            return CString(serial.c_str());
    }
    // Virtual disks often have no serial; the machine id is as stable.
    std::string id = first_line("/etc/machine-id");
    // Falls back to the D-Bus copy of the id. If both are missing, the result is empty.
    if (id.empty())
        id = first_line("/var/lib/dbus/machine-id");
    return CString(id.c_str());
}

CString CHostkeep::GetSystem() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // Only a line starting with PRETTY_NAME= counts, and its 12-character prefix is cut off.
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value = line.substr(12);
        // When the value starts with a quote, its first and last characters are dropped, so
        // "Example OS" becomes Example OS.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return CString(value.c_str());
    }
    // Without the file or the key, the name is simply Linux.
    return CString(L"Linux");
}

CString CHostkeep::GetSoftwareVersion() {
    return CString(TV_SOFTWARE_VERSION);
}
