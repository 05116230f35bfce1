/*
 * Provides the Windows file API names on POSIX calls. Each path is converted with tv::native_path
 * before the system call, and failures become Windows error codes through
 * set_last_error_from_errno, so callers read them with GetLastError as on Windows. result turns a
 * 0 or -1 system-call return into TRUE or FALSE and records the error. copy_file is shared by
 * CopyFileW and by the cross-device fallback of MoveFileExW.
 */
#include "base/file.h"

#include "base/path.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

void set_last_error_from_errno(int err) {
    // Any errno not listed, EACCES or EROFS for example, ends as ERROR_ACCESS_DENIED.
    DWORD code = ERROR_ACCESS_DENIED;
    switch (err) {
    case 0:
        code = ERROR_SUCCESS;
        break;
    case ENOENT:
        code = ERROR_FILE_NOT_FOUND;
        break;
    case ENOTDIR:
        code = ERROR_PATH_NOT_FOUND;
        break;
    case EEXIST:
        code = ERROR_ALREADY_EXISTS;
        break;
    case ENOSPC:
    case EDQUOT:
        code = ERROR_DISK_FULL;
        break;
    case ENOMEM:
        code = ERROR_NOT_ENOUGH_MEMORY;
        break;
    case EINVAL:
        code = ERROR_INVALID_PARAMETER;
        break;
    default:
        break;
    }
    SetLastError(code);
}

} // namespace tv

namespace {

// Reads errno, so it must run straight after the failing call. Callers reject bad arguments with
// (errno = EINVAL, -1), which sets errno and then passes -1.
BOOL result(int rc) {
    if (rc == 0)
        return TRUE;
    tv::set_last_error_from_errno(errno);
    return FALSE;
}

bool exists(const std::string& p) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

BOOL copy_file(const std::string& from, const std::string& to, bool fail_if_exists) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return result(-1);
    const int out = ::open(
        to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (fail_if_exists ? O_EXCL : 0), 0644);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        tv::set_last_error_from_errno(err);
        return FALSE;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        ssize_t done = 0;
        // Loops because write may take only part of the buffer.
        while (done < n) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // errno is saved before close can change it.
    const int err = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        tv::set_last_error_from_errno(err);
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path)
        return result((errno = EINVAL, -1));
    // An existing folder gives EEXIST, so ERROR_ALREADY_EXISTS.
    return result(::mkdir(tv::native_path(path).c_str(), 0755));
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path)
        return result((errno = EINVAL, -1));
    return result(::mkdir(tv::native_path(std::string_view(path)).c_str(), 0755));
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    if (!path)
        return result((errno = EINVAL, -1));
    return result(::rmdir(tv::native_path(path).c_str()));
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path)
        return result((errno = EINVAL, -1));
    return result(::unlink(tv::native_path(path).c_str()));
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path)
        return result((errno = EINVAL, -1));
    return result(::unlink(tv::native_path(std::string_view(path)).c_str()));
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
    return MoveFileExW(from, to, 0);
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!from || !to)
        return result((errno = EINVAL, -1));
    const std::string a = tv::native_path(from);
    const std::string b = tv::native_path(to);
    // Without the flag an existing target, even a dangling link, is refused before any rename.
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
        // Windows refuses to move onto an existing name unless asked to.
        if (exists(b)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    if (::rename(a.c_str(), b.c_str()) == 0)
        return TRUE;
    // rename cannot cross filesystems, so the file is copied and the source then unlinked.
    if (errno == EXDEV) {
        if (!copy_file(a, b, !(flags & MOVEFILE_REPLACE_EXISTING)))
            return FALSE;
        ::unlink(a.c_str());
        return TRUE;
    }
    return result(-1);
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
    if (!from || !to)
        return result((errno = EINVAL, -1));
    // Any nonzero BOOL means fail if the target exists.
    return copy_file(tv::native_path(from), tv::native_path(to), fail_if_exists != FALSE);
}

DWORD GetFileAttributesW(LPCWSTR path) {
    struct stat st {};
    // stat follows links, and a null path is reported as EINVAL.
    if (!path || ::stat(tv::native_path(path).c_str(), &st) != 0) {
        tv::set_last_error_from_errno(path ? errno : EINVAL);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // READONLY reflects this process's write access, not the mode bits alone.
    if (::access(tv::native_path(path).c_str(), W_OK) != 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    // A writable plain file has no bits set and so returns FILE_ATTRIBUTE_NORMAL; a read-only
    // folder returns DIRECTORY | READONLY.
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

BOOL PathFileExistsW(LPCWSTR path) {
    struct stat st {};
    // Sets no last error; a null path gives FALSE.
    return path && ::stat(tv::native_path(path).c_str(), &st) == 0;
}

BOOL PathFileExistsA(LPCSTR path) {
    struct stat st {};
    return path && ::stat(tv::native_path(std::string_view(path)).c_str(), &st) == 0;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
    struct stat st {};
    return path && ::stat(tv::native_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
