// The shell's user-facing services: the tray icon, message boxes and the
// clipboard, carried out by the display driver.
#pragma once

#include "win/winuser.h"

#include <string>

// --- Tray icon ------------------------------------------------------------------------
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// Clicks on the icon come to hWnd as uCallbackMessage with the icon id in
// wParam and the mouse message (WM_LBUTTONDOWN, WM_RBUTTONUP, ...) in lParam.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

// --- Message boxes ----------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif
#ifndef IDYES
#define IDYES 6
#define IDNO 7
#endif

// Modal over `owner`, which is disabled meanwhile. Without a display the
// answer is the box's cancel (or only) button.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// --- Choosers -------------------------------------------------------------------------------
namespace tv::win {
// The display's file or folder chooser, modal over `owner` (disabled
// meanwhile). The chosen path in `out`; false when cancelled or when the
// display has none.
bool choose_file(HWND owner, bool save, LPCWSTR title, LPCWSTR initial, std::wstring* out);
bool choose_folder(HWND owner, LPCWSTR title, std::wstring* out);
} // namespace tv::win

// --- Clipboard ---------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_UNICODETEXT 13
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GMEM_DDESHARE 0x2000 // shareable between programs: all clipboard memory is

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

// One opener at a time per process. CF_TEXT data is text in the ANSI code
// page (UTF-8 here), CF_UNICODETEXT wide text; both read back either way.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes ownership of the memory on success.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The memory stays the clipboard's; it is valid until the clipboard closes.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
