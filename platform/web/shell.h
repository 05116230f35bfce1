// The shell's folder chooser and its file icons, in their component shapes.
#pragma once

#include "web/com.h"
#include "win/winuser.h"

// --- Folder chooser ------------------------------------------------------------------
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_RETURNFSANCESTORS 0x0008

struct ITEMIDLIST; // a chosen folder, freed with CoTaskMemFree
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFOW {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPWSTR pszDisplayName; // MAX_PATH characters: the chosen folder's name
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

// The display's folder chooser, modal over the owner; null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
// The folder's path (backslash form, at most MAX_PATH characters).
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
void CoTaskMemFree(void* memory);

// --- File icons -------------------------------------------------------------------------
#define SHGFI_ICON 0x000000100
#define SHGFI_SYSICONINDEX 0x000004000
#define SHIL_LARGE 0
#define SHIL_SMALL 1
#define SHIL_EXTRALARGE 2
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon; // index in the system image list
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

extern const IID IID_IImageList;

struct IImageList : IUnknown {
    STDMETHOD(GetIcon)(int index, UINT flags, HICON* icon) = 0;
    STDMETHOD(GetImageCount)(int* count) = 0;

protected:
    ~IImageList() = default;
};

// With SHGFI_SYSICONINDEX: the index of the file's icon in the system image
// list (one icon per kind of file: a folder, or a document labelled with
// its extension). Returns 0 when the file does not exist.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
// The system image list at a size (SHIL_EXTRALARGE: 48 x 48).
HRESULT SHGetImageList(int size, REFIID riid, void** list);
