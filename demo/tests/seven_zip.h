// Runs the real 7za the way the client's unpack routine does.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tv::testing {

inline const char* package_password() {
    return "~#quorvane@@**zeb(ok";
}

// 7za x "archive" -o"folder" -p<password> -y; returns 7za's exit code.
inline int unpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
                  const std::string& password = package_password()) {
    const std::string command = "7za x '" + archive.string() + "' '-o" + folder.string() + "' '-p" +
                                password + "' -y >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tv::testing
