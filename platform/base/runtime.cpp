/*
 * Finds or creates a private per-user folder: first a subfolder of an absolute XDG_RUNTIME_DIR
 * that is a directory, then /tmp/tarnvale-<uid>. Either one is returned only after
 * usable_private_folder accepts it.
 */
#include "base/runtime.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

bool usable_private_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a symlink, so a link or a folder owned by someone else is refused;
    // EEXIST above lets an existing folder be reused.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Any group or other permission bits are cleared, and the folder is refused if chmod fails.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

} // namespace

std::string user_runtime_folder() {
    if (const char* base = std::getenv("XDG_RUNTIME_DIR"); base && base[0] == '/') {
        struct stat st {};
        if (::stat(base, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string folder = std::string(base) + "/tarnvale";
            if (usable_private_folder(folder))
                return folder;
        }
    }
    std::string folder = "/tmp/tarnvale-" + std::to_string(::getuid());
    return usable_private_folder(folder) ? folder : std::string();
}

} // namespace tv
