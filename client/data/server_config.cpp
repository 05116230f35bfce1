/*
 * Reads each server base address from its environment variable on every call, falling back to a
 * built-in local address when the variable is unset or empty, and trims the trailing slash.
 */
#include "server_config.h"

#include <cstdlib>

namespace {

CString from_environment(const char* name, const wchar_t* fallback) {
    const char* value = std::getenv(name);
    CString address = value && *value ? CString(value) : CString(fallback);
    address.TrimRight(L'/');
    return address;
}

} // namespace

CString GetPackageServer() {
    return from_environment("TARNVALE_PACKAGE_SERVER", L"http://127.0.0.1:18080");
}

CString GetApiServer() {
    return from_environment("TARNVALE_API_SERVER", L"http://127.0.0.1:18081");
}

CString GetHomeSite() {
    return from_environment("TARNVALE_HOME_SITE", L"http://127.0.0.1:18081");
}
