/*
 * Implements ShellExecuteW by either starting an executable directly through start or passing the
 * target to xdg-open through open_with_desktop. ShellExecuteW checks the verb and directory, sends
 * scheme addresses straight to xdg-open, and looks up bare names in the directory first and then
 * through find_program. A target that is not run must exist on disk before it goes to xdg-open.
 * start turns start_process codes into SE_ERR results and sets the last error to match.
 */
#include "base/shell.h"

#include "base/codepage.h"
#include "base/crt.h"
#include "base/path.h"

#include <cerrno>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HINSTANCE result(INT_PTR code) {
    // Callers read a value above 32 as success and lower values as SE_ERR codes.
    return reinterpret_cast<HINSTANCE>(code);
}

HINSTANCE fail(INT_PTR code, DWORD error) {
    SetLastError(error);
    return result(code);
}

// "http://x", "mailto:a@b": a scheme of two or more characters before ':'
// (one letter would be a drive).
bool is_address(std::wstring_view text) {
    const auto colon = text.find(L':');
    if (colon == std::wstring_view::npos || colon < 2 || !std::iswalpha(text[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const wchar_t c = text[i];
        if (!(std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.'))
            return false;
    }
    return true;
}

HINSTANCE start(const std::string& program, std::vector<std::string> argv,
                const std::string& directory, INT show) {
    tv::ProcessRequest request;
    request.program = program;
    request.argv = std::move(argv);
    request.directory = directory;
    request.detached = true;
    request.quiet = show == SW_HIDE;
    switch (tv::start_process(request, nullptr, nullptr, nullptr)) {
    case 0:
        SetLastError(ERROR_SUCCESS);
        // Any value above 32 means success; 42 is used here.
        return result(42);
    case ERROR_FILE_NOT_FOUND:
        return fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    case ERROR_PATH_NOT_FOUND:
        return fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    case ERROR_BAD_EXE_FORMAT:
        return fail(ERROR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT);
    case ERROR_NOT_ENOUGH_MEMORY:
        return fail(SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY);
    // Every failure not listed above is reported as access denied.
    default:
        return fail(SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED);
    }
}

HINSTANCE open_with_desktop(const std::string& target, const std::string& directory, INT show) {
    const std::string opener = tv::find_program("xdg-open");
    if (opener.empty())
        return fail(SE_ERR_NOASSOC, ERROR_FILE_NOT_FOUND);
    return start(opener, {opener, target}, directory, show);
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show) {
    if (!file || !*file)
        return fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    // A null or empty verb means "open"; any verb other than open or explore is refused before the
    // file system is touched.
    const bool open = !verb || !*verb || _wcsicmp(verb, L"open") == 0;
    const bool explore = verb && _wcsicmp(verb, L"explore") == 0;
    if (!open && !explore)
        return fail(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);

    std::string folder;
    // A given directory must be an existing folder; it is checked before anything else.
    if (directory && *directory) {
        folder = tv::native_path(directory);
        if (!is_folder(folder))
            return fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    }
    if (is_address(file))
        return explore ? fail(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED)
                       : open_with_desktop(tv::wide_to_utf8(file), folder, show);

    std::string target = tv::native_path(file);
    std::string program;
    if (target.find('/') == std::string::npos) {
        // A bare name: the given folder first, then the program folder and PATH.
        if (!folder.empty()) {
            const std::string local = tv::resolve_program_file(folder + "/" + target);
            if (!is_folder(local) && ::access(local.c_str(), X_OK) == 0)
                program = local;
        }
        if (program.empty())
            program = tv::find_program(target);
        // When nothing runnable was found, the bare name is taken relative to the directory, so
        // the stat below looks for a document there.
        if (program.empty() && !folder.empty())
            target = folder + "/" + target;
    } else {
        // A relative path containing a slash is joined to the directory; absolute paths are used
        // as they are.
        if (target[0] != '/' && !folder.empty())
            target = folder + "/" + target;
        target = tv::resolve_program_file(target);
        if (!is_folder(target) && ::access(target.c_str(), X_OK) == 0)
            program = target;
    }

    if (!program.empty() && !explore) {
        std::vector<std::string> argv{program};
        // The parameters stay a single argv element and are not split, so quotes inside them
        // arrive unchanged.
        if (parameters && *parameters)
            argv.push_back(tv::wide_to_utf8(parameters));
        return start(program, std::move(argv), folder, show);
    }
    struct stat st {};
    // Missing target: a missing parent folder gives SE_ERR_PNF, otherwise SE_ERR_FNF; e.g.
    // "/a/b/c" with no "/a/b" gives PNF, while "/c" or a bare name gives FNF.
    if (::stat(target.c_str(), &st) != 0) {
        const auto slash = target.find_last_of('/');
        const bool parent_exists =
            slash == std::string::npos || slash == 0 || is_folder(target.substr(0, slash));
        return parent_exists ? fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND)
                             : fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    }
    // Explore accepts only folders; a runnable file reached with explore also ends up here rather
    // than being started.
    if (explore && !S_ISDIR(st.st_mode))
        return fail(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);
    return open_with_desktop(target, folder, show);
}
