// The client's start-up entry. The machine-wide entry is the one Runhelm
// writes; without the rights for it the entry goes to the user's own list,
// so the setting still works for an ordinary user.
#include "Hostkeep.h"

#include "base/folders.h"
#include "base/registry.h"
#include "settings_file.h"

namespace {

// The one value name that has_entry, write_entry and delete_entry all address under the Run key.
constexpr const wchar_t* value_name = L"Kindlebay";

// Only checks that the value exists, so a size query without a buffer is enough. A key that cannot
// be opened counts as no entry.
bool has_entry(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, hostkeep::run_key_path(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    const bool found =
        RegQueryValueExW(key, value_name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// Returns the raw status so MakeAutoRun can tell a refusal apart from other failures. The byte
// count includes the terminating wide NUL.
LONG write_entry(HKEY root, const CString& data) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(root, hostkeep::run_key_path(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExW(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.GetString()),
                        static_cast<DWORD>((data.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc;
}

void delete_entry(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, hostkeep::run_key_path(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, value_name);
    RegCloseKey(key);
}

} // namespace

BOOL CHostkeep::IsAutoRun() {
    // True if either the machine-wide entry or the per-user entry exists.
    return has_entry(HKEY_LOCAL_MACHINE) || has_entry(HKEY_CURRENT_USER);
}

BOOL CHostkeep::MakeAutoRun() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    CString folder(exe);
    // Keeps the running module's folder with its trailing backslash. The entry then names the
    // client executable beside it, quoted, with /s.
    folder = folder.Left(folder.ReverseFind(L'\\') + 1);
    const CString data = L"\"" + folder + L"Kindlebay.exe\" /s";
    const LONG rc = write_entry(HKEY_LOCAL_MACHINE, data);
    if (rc == ERROR_SUCCESS)
        return TRUE;
    // Only a refusal for lack of rights falls back to the user's list; any other failure is
    // reported as it is.
    if (rc != ERROR_ACCESS_DENIED)
        return FALSE;
    return write_entry(HKEY_CURRENT_USER, data) == ERROR_SUCCESS;
}

BOOL CHostkeep::DeleteAutoRun() {
    // Removes both entries and ignores failures. Success is judged only by neither entry remaining
    // afterwards.
    delete_entry(HKEY_LOCAL_MACHINE);
    delete_entry(HKEY_CURRENT_USER);
    return !IsAutoRun();
}
