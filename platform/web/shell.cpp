/*
 * Answers the shell calls for folder choice and file icons. SHBrowseForFolderW asks the window
 * layer for a folder and returns an ITEMIDLIST holding just its path; SHGetPathFromIDListW reads
 * that path back, and CoTaskMemFree deletes the list. SHGetFileInfoW classifies a path as a folder
 * or by its upper-case extension and returns an index into a process-wide icon table, drawing each
 * icon the first time its kind is asked for. Every image list from SHGetImageList reads that same
 * table under its mutex.
 */
#include "web/shell.h"

#include "web/com_object.h"

#include "base/codepage.h"
#include "base/file.h"
#include "base/path.h"
#include "gfx/gdi.h"
#include "win/shell_ui.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

const IID IID_IImageList = {
    0x46EB5926, 0x582E, 0x4017, {0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50}};

// The list carries only a Windows path.
struct ITEMIDLIST {
    std::wstring path;
};

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
    if (!info)
        return nullptr;
    std::wstring chosen;
    if (!tv::win::choose_folder(info->hwndOwner, info->lpszTitle, &chosen))
        return nullptr;
    // The chosen folder goes through UTF-8 into a Windows path, and that path is what the list
    // keeps.
    auto* list = new ITEMIDLIST{tv::windows_path(tv::wide_to_utf8(chosen))};
    if (info->pszDisplayName) {
        std::wstring name = list->path;
        // Trailing backslashes are trimmed so the last component can be found: "C:\Users\x\" gives
        // "x". Only the first character is kept back, so "C:\" gives "C:".
        while (name.size() > 1 && name.back() == L'\\')
            name.pop_back();
        name = name.substr(name.rfind(L'\\') == std::wstring::npos ? 0 : name.rfind(L'\\') + 1);
        // The name is cut to MAX_PATH - 1 characters, so the copy and its terminator fit a
        // MAX_PATH buffer.
        name.resize(std::min<std::size_t>(name.size(), MAX_PATH - 1));
        std::wcscpy(info->pszDisplayName, name.c_str());
    }
    return list;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
    // A path of MAX_PATH characters or more is refused, so the copy and its terminator fit the
    // caller's buffer.
    if (!list || !path || list->path.size() >= MAX_PATH)
        return FALSE;
    std::wcscpy(path, list->path.c_str());
    return TRUE;
}

void CoTaskMemFree(void* memory) {
    // The memory is treated as an ITEMIDLIST from SHBrowseForFolderW.
    delete static_cast<ITEMIDLIST*>(memory);
}

namespace tv::web {
namespace {

constexpr int kIconSize = 48;

// One icon per kind of file, made when first asked for and kept for the
// life of the process, as the system image list is.
struct IconKinds {
    std::mutex mu;
    // An index is assigned in order of first request and never changes, so an index stays valid
    // for the whole run.
    std::map<std::wstring, int> index; // "<folder>" or an upper-case extension
    std::vector<HICON> icons;
};

IconKinds& kinds() {
    static IconKinds k;
    return k;
}

// A folder (a yellow folder shape) or a document (a white page with its
// extension written on it).
HICON draw_icon(const std::wstring& kind) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Both bitmaps are made from the screen DC before it is released; the colour bitmap matches
    // the screen's format.
    HBITMAP colour = ::CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    HBITMAP mask = ::CreateBitmap(kIconSize, kIconSize, 1, 1, nullptr);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, colour);
    auto fill = [&](RECT r, COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    };
    fill(RECT{0, 0, kIconSize, kIconSize}, RGB(255, 255, 255));
    if (kind == L"<folder>") {
        fill(RECT{4, 10, 20, 16}, RGB(214, 164, 38));
        fill(RECT{4, 14, 44, 40}, RGB(214, 164, 38));
        fill(RECT{5, 17, 43, 39}, RGB(245, 200, 76));
    } else {
        fill(RECT{9, 4, 39, 44}, RGB(120, 120, 120));
        fill(RECT{10, 5, 38, 43}, RGB(255, 255, 255));
        fill(RECT{10, 26, 38, 36}, RGB(66, 120, 190));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 255, 255));
        HFONT font = ::CreateFontW(-9, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
        HGDIOBJ old_font = ::SelectObject(dc, font);
        RECT label{10, 26, 38, 36};
        // Only the first four characters of the kind fit on the label, so "JPEG" is shown whole
        // and longer extensions are cut.
        const std::wstring text = kind.substr(0, 4);
        ::DrawTextW(dc, text.c_str(), int(text.size()), &label,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, old_font);
        ::DeleteObject(font);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // TRUE makes an icon rather than a cursor. The icon gets its own copies of the bitmaps, which
    // is why both are deleted just after.
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    return icon;
}

int icon_index(const std::wstring& kind) {
    IconKinds& k = kinds();
    std::lock_guard lock(k.mu);
    if (auto it = k.index.find(kind); it != k.index.end())
        return it->second;
    // Drawing happens under the lock, so two threads asking for a new kind at once cannot add it
    // twice.
    k.icons.push_back(draw_icon(kind));
    // The new index is the icon's position in icons.
    return k.index[kind] = int(k.icons.size() - 1);
}

class SystemImageList final : public IImageList {
public:
    TV_WEB_REFCOUNTED
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IImageList)
            return E_NOINTERFACE;
        *out = static_cast<IImageList*>(this);
        AddRef();
        return S_OK;
    }
    // The flags are ignored, and every icon is 48 pixels whatever size was asked for.
    STDMETHODIMP GetIcon(int index, UINT, HICON* icon) override {
        if (!icon)
            return E_POINTER;
        IconKinds& k = kinds();
        std::lock_guard lock(k.mu);
        if (index < 0 || index >= int(k.icons.size()))
            return E_INVALIDARG;
        *icon = ::CopyIcon(k.icons[std::size_t(index)]); // the caller's to destroy
        return *icon ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetImageCount(int* count) override {
        if (!count)
            return E_POINTER;
        std::lock_guard lock(kinds().mu);
        *count = int(kinds().icons.size());
        return S_OK;
    }

private:
    ~SystemImageList() = default;
};

} // namespace
} // namespace tv::web

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT size, UINT flags) {
    // Only the icon-index query is answered, and the return is 0 on any failure.
    if (!path || !info || size < sizeof(SHFILEINFOW) || !(flags & SHGFI_SYSICONINDEX))
        return 0;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    std::wstring kind = L"<folder>";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::wstring p = path;
        // The dot must come after the last separator: "readme.txt" gives "TXT", while
        // "C:\dir.v2\Makefile" gives "FILE".
        const auto dot = p.rfind(L'.'), slash = p.find_last_of(L"\\/");
        kind = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)
                   ? p.substr(dot + 1)
                   : L"FILE";
        for (wchar_t& c : kind)
            c = wchar_t(std::towupper(wint_t(c)));
    }
    // hIcon is left null; the icon itself comes from the image list by this index.
    info->iIcon = tv::web::icon_index(kind);
    info->hIcon = nullptr;
    info->dwAttributes = attributes;
    return 1;
}

HRESULT SHGetImageList(int size, REFIID riid, void** list) {
    if (!list)
        return E_POINTER;
    *list = nullptr;
    // Only the three sizes are accepted. They all read the same 48-pixel icons.
    if (size != SHIL_EXTRALARGE && size != SHIL_LARGE && size != SHIL_SMALL)
        return E_INVALIDARG;
    // Each call makes a new list object, but they all share the one icon table.
    tv::web::ComPtr<IImageList> images(new tv::web::SystemImageList());
    return images->QueryInterface(riid, list);
}
