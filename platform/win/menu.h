// Menus: pop-up menus built in code or loaded from a module's menu resource,
// tracked through the display driver's pop-up menu, and the per-window system
// menu whose choices arrive as WM_SYSCOMMAND.
#pragma once

#include "win/winuser.h"

#include <string_view>

#define MF_INSERT 0x00000000L
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

#define WM_INITMENUPOPUP 0x0117
#define SC_SEPARATOR 0xF00F

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);
// DeleteMenu destroys a removed sub-menu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both return the item's previous state (MF_GRAYED/MF_CHECKED bits) or -1
// when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT id, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT id, LPWSTR out, int capacity, UINT flags);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);

// Runs the menu at screen (x, y) through the display. The chosen command goes
// to `owner` as WM_COMMAND (WM_SYSCOMMAND for its system menu) unless
// TPM_NONOTIFY; with TPM_RETURNCMD the id is returned instead of TRUE. A
// dismissed menu, or an answer naming no enabled item, chooses nothing.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

// The window's system menu: restore, move, size, minimize, maximize, close,
// then whatever the program appends. `revert` TRUE puts the default back and
// returns null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

namespace tv::win {

// Builds a menu from the text of a menu resource:
//   POPUP "&File"            a sub-menu, closed by END
//     MENUITEM "&Open", 32771
//     MENUITEM SEPARATOR
//     MENUITEM "Greyed", 32772, GRAYED CHECKED
//   END
// The result is a menu bar (CreateMenu) whose pop-ups GetSubMenu returns.
// Null when the text is malformed.
HMENU menu_from_text(std::wstring_view text);

// Shows the window's system menu at screen (x, y) and sends the choice as
// WM_SYSCOMMAND.
void track_system_menu(HWND hwnd, int x, int y);
// Destroys the window's system menu; the default window procedure calls it
// when the window goes (WM_NCDESTROY).
void forget_system_menu(HWND hwnd);

} // namespace tv::win
