// Module resources: bitmaps, icons, menus, strings and raw data embedded in a
// program or library at build time (cmake/resources.cmake) and found by
// number. A module's handle (HINSTANCE) is its load address; null names the
// program itself, so AfxGetResourceHandle() works before it is set.
#pragma once

#include "win/menu.h"
#include "win/winuser.h"

#include <cstddef>
#include <string>

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

using HRSRC = struct tv_resource_entry*;

int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int capacity);
// Icons at the system icon size (32), the .ico entry nearest to it.
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
// Raw bytes of a resource; they live as long as the module.
HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC res);
// IMAGE_BITMAP or IMAGE_ICON resources of a module (files: LoadImageW).
HANDLE LoadResourceImage(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy);

namespace tv::win {

enum class ResourceKind : int { bitmap, icon, menu, string, data };

struct ResourceEntry {
    ResourceKind kind;
    unsigned id;
    const unsigned char* bytes;
    std::size_t size;
};

// The module whose code or data holds `address`.
HINSTANCE module_of(const void* address);
// The program's own module.
HINSTANCE program_module();

namespace {
// The module whose code calls this: every program and library compiles its
// own copy, so a library finds its own resources with it.
[[maybe_unused]] HINSTANCE this_module() {
    static const char anchor = 0;
    return module_of(&anchor);
}
} // namespace

// Registers a module's embedded resources; the generated source of each
// module holds one of these, so a library's resources are its own.
class ResourceRegistration {
public:
    ResourceRegistration(const ResourceEntry* entries, std::size_t count);
};

// The bytes of a resource, or null. `module` null means the program.
const ResourceEntry* find_resource(HINSTANCE module, ResourceKind kind, unsigned id);
// A string resource as text (UTF-8 in the module), empty when missing.
std::wstring load_string(HINSTANCE module, unsigned id);

} // namespace tv::win
