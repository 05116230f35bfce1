/*
 * Maps the library calls onto dlopen, dlsym and dlclose, plus a built-in "kernel32" module whose
 * handle is the address of a private byte. GetProcAddress answers that handle from a small name
 * table and any other handle through dlsym. FreeLibrary and GetModuleHandle recognise the same
 * handle. Paths are converted with native_path and resolve_program_file before dlopen.
 */
#include "base/module.h"

#include "base/codepage.h"
#include "base/path.h"

#include <cstring>
#include <dlfcn.h>
#include <strings.h>
#include <sys/utsname.h>

namespace {

// The built-in system module has an address of its own that dlopen never
// returns, so GetProcAddress can tell it apart.
char kernel32_tag;
HMODULE kernel32() {
    return reinterpret_cast<HMODULE>(&kernel32_tag);
}

struct BuiltIn {
    const char* name;
    FARPROC proc;
};

const BuiltIn kernel32_exports[] = {
    {"IsWow64Process", reinterpret_cast<FARPROC>(&IsWow64Process)},
};

HMODULE load(const std::string& native) {
    if (native.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here instead of at first
    // call; RTLD_LOCAL keeps the library's symbols out of global lookup.
    void* handle = ::dlopen(tv::resolve_program_file(native).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

bool is_kernel32(std::string_view name) {
    // Case-insensitive: "kernel32" and "KERNEL32.DLL" match, "kernel32x" does not.
    return strncasecmp(name.data(), "kernel32", 8) == 0 &&
           (name.size() == 8 || strcasecmp(name.data() + 8, ".dll") == 0);
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return load(tv::native_path(path));
}

HMODULE LoadLibraryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return load(tv::native_path(std::string_view(path)));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (module == kernel32()) {
        for (const auto& e : kernel32_exports)
            if (std::strcmp(e.name, name) == 0)
                return e.proc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = ::dlsym(module, name);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
    // Null gives FALSE; the built-in module gives TRUE without doing anything.
    if (!module || module == kernel32())
        return module != nullptr;
    return ::dlclose(module) == 0;
}

HMODULE GetModuleHandleA(LPCSTR name) {
    if (name && is_kernel32(name))
        return kernel32();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    return name ? GetModuleHandleA(tv::wide_to_utf8(name).c_str()) : GetModuleHandleA(nullptr);
}

BOOL IsWow64Process(HANDLE, PBOOL result) {
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool kernel64 = false;
    utsname u{};
    // A machine name containing "64", such as x86_64 or aarch64, counts as a 64-bit kernel; when
    // uname fails the result is FALSE but the call still succeeds.
    if (::uname(&u) == 0)
        kernel64 = std::strstr(u.machine, "64") != nullptr;
    *result = (sizeof(void*) == 4 && kernel64) ? TRUE : FALSE;
    return TRUE;
}
