/*
 * Keeps one process-wide table of embedded resources keyed by module handle, kind and number, and
 * answers the Win32 resource calls from it. Each module's ResourceRegistration files its entries
 * under the module that holds its entry table. find_resource looks entries up under a mutex. The
 * string, image, menu and raw-data calls turn the found bytes into text, GDI objects or plain
 * pointers. An HRSRC is the address of a stored entry, so LoadResource and SizeofResource read it
 * back without another lookup.
 */
#include "win/resource.h"

#include "base/codepage.h"
#include "gfx/gdi.h"
#include "gfx/image_loader.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/auxv.h>
#include <tuple>

// Its only member is the entry, so the struct and its entry share one address; that lets HRSRC
// name this type while pointers to the entry are handed out.
struct tv_resource_entry {
    tv::win::ResourceEntry entry;
};

namespace tv::win {
namespace {

using Key = std::tuple<HINSTANCE, ResourceKind, unsigned>;

struct Registry {
    std::mutex mu;
    // Map nodes stay where they are as others are added, so a pointer from find_resource keeps
    // working; registering the same key again overwrites that node's entry.
    std::map<Key, tv_resource_entry> entries;
};

Registry& registry() {
    static auto* r = new Registry; // registrations run from other modules' static constructors
    return *r;
}

HINSTANCE resolve(HINSTANCE module) {
    return module ? module : program_module();
}

// Resource names are numbers (MAKEINTRESOURCE) or "#123" strings.
bool name_to_id(LPCWSTR name, unsigned* id) {
    if (!name)
        return false;
    if (IS_INTRESOURCE(name)) {
        *id = unsigned(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] != L'#' || !name[1])
        return false;
    unsigned v = 0;
    for (const wchar_t* p = name + 1; *p; ++p) {
        // Testing v before each multiply keeps v * 10 + 9 within unsigned: "#65535" passes,
        // "#65536" fails the final check, and "#700000" stops at its sixth digit.
        if (*p < L'0' || *p > L'9' || v > 0xFFFF)
            return false;
        v = v * 10 + unsigned(*p - L'0');
    }
    *id = v;
    return v <= 0xFFFF;
}

std::string bytes_of(const ResourceEntry* e) {
    return std::string(reinterpret_cast<const char*>(e->bytes), e->size);
}

} // namespace

HINSTANCE module_of(const void* address) {
    Dl_info info{};
    if (!address || !::dladdr(address, &info))
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

HINSTANCE program_module() {
    // AT_PHDR is the address of the executable's program headers, which are mapped with the
    // program, so dladdr resolves it to the program's module; the lookup happens once.
    static HINSTANCE h = module_of(reinterpret_cast<const void*>(::getauxval(AT_PHDR)));
    return h;
}

ResourceRegistration::ResourceRegistration(const ResourceEntry* entries, std::size_t count) {
    // LoadImageW of the drawing layer finds resources through us.
    static const bool lent = (gfx::set_resource_image_loader(&LoadResourceImage), true);
    (void)lent;
    // The entry table is data of the registering module, so its address names that module; when
    // dladdr fails, the entries are filed under the program.
    HINSTANCE module = resolve(module_of(entries));
    std::lock_guard lock(registry().mu);
    for (std::size_t i = 0; i < count; ++i)
        registry().entries[{module, entries[i].kind, entries[i].id}] = {entries[i]};
}

const ResourceEntry* find_resource(HINSTANCE module, ResourceKind kind, unsigned id) {
    std::lock_guard lock(registry().mu);
    auto it = registry().entries.find({resolve(module), kind, id});
    return it == registry().entries.end() ? nullptr : &it->second.entry;
}

std::wstring load_string(HINSTANCE module, unsigned id) {
    const ResourceEntry* e = find_resource(module, ResourceKind::string, id);
    if (!e)
        return {};
    // Escapes let one line of the resource list hold line breaks and tabs.
    std::wstring raw = utf8_to_wide(bytes_of(e)), out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash before n, r or t becomes that control character; before any other character
        // the backslash is dropped and the character kept, so a doubled backslash gives one. A
        // lone final backslash stays.
        if (raw[i] == L'\\' && i + 1 < raw.size()) {
            wchar_t c = raw[++i];
            out += c == L'n' ? L'\n' : c == L'r' ? L'\r' : c == L't' ? L'\t' : c;
        } else {
            out += raw[i];
        }
    }
    return out;
}

} // namespace tv::win

using tv::win::ResourceKind;

int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int capacity) {
    std::wstring s = tv::win::load_string(module, id);
    if (!out)
        return 0;
    if (capacity == 0) { // a read-only pointer to the text is not offered here
        return 0;
    }
    // Leaves room for the terminator: "Hello" with capacity 4 copies "Hel" and returns 3.
    int n = std::min(int(s.size()), capacity - 1);
    s.copy(out, std::size_t(n));
    out[n] = 0;
    return n;
}

HANDLE LoadResourceImage(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy) {
    unsigned id = 0;
    if (!tv::win::name_to_id(name, &id) || cx < 0 || cy < 0)
        return nullptr;
    if (type == IMAGE_ICON) {
        const auto* e = tv::win::find_resource(module, ResourceKind::icon, id);
        if (!e)
            return nullptr;
        return tv::gfx::icon_from_image_bytes(tv::win::bytes_of(e), cx ? cx : 32, cy ? cy : 32);
    }
    if (type == IMAGE_BITMAP) {
        const auto* e = tv::win::find_resource(module, ResourceKind::bitmap, id);
        return e ? tv::gfx::bitmap_from_image_bytes(tv::win::bytes_of(e)) : nullptr;
    }
    return nullptr;
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
    return static_cast<HICON>(LoadResourceImage(module, name, IMAGE_ICON, 32, 32));
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadResourceImage(module, name, IMAGE_BITMAP, 0, 0));
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name) {
    unsigned id = 0;
    if (!tv::win::name_to_id(name, &id))
        return nullptr;
    const auto* e = tv::win::find_resource(module, ResourceKind::menu, id);
    return e ? tv::win::menu_from_text(tv::utf8_to_wide(tv::win::bytes_of(e))) : nullptr;
}

HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    unsigned id = 0, t = 0;
    if (!tv::win::name_to_id(name, &id) || !tv::win::name_to_id(type, &t))
        return nullptr;
    ResourceKind kind = ResourceKind::data;
    // The cases are the RT_ numbers of the header; RT_DIALOG and unknown types find nothing.
    switch (t) {
    case 2:
        kind = ResourceKind::bitmap;
        break;
    case 4:
        kind = ResourceKind::menu;
        break;
    case 6:
        kind = ResourceKind::string;
        break;
    case 14:
        kind = ResourceKind::icon;
        break;
    case 10:
        kind = ResourceKind::data;
        break;
    default:
        return nullptr;
    }
    const auto* e = tv::win::find_resource(module, kind, id);
    // The entry object is what the registry stores around the public entry.
    return e ? reinterpret_cast<HRSRC>(const_cast<tv::win::ResourceEntry*>(e)) : nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
    if (!res)
        return nullptr;
    auto* e = reinterpret_cast<const tv::win::ResourceEntry*>(res);
    // The handle is the address of the bytes, so LockResource hands it back unchanged.
    return reinterpret_cast<HGLOBAL>(const_cast<unsigned char*>(e->bytes));
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HINSTANCE, HRSRC res) {
    return res ? DWORD(reinterpret_cast<const tv::win::ResourceEntry*>(res)->size) : 0;
}
