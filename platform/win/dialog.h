// Dialogs from templates written in code, dialog units, the dialog manager's
// default behaviour (default button, focus, colours) and modal loops.
#pragma once

#include "win/winuser.h"

#include <cstddef>

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L

#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define WM_NEXTDLGCTL 0x0028
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_STATIC 0x0100
#define DLGC_HASSETSEL 0x0008
#define IDCLOSE 8
#define IDHELP 9

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// One control of a template. `text` may be MAKEINTRESOURCEW(n) for a picture
// static (SS_BITMAP, SS_ICON): resource n of the dialog's module.
struct DLGITEMTEMPLATEW {
    LPCWSTR class_name; // "Button", "Edit", "Static", "ComboBox", "ScrollBar" or any class
    LPCWSTR text;
    int id;
    short x, y, cx, cy; // dialog units
    DWORD style;        // WS_CHILD is added; list WS_VISIBLE for a shown control
    DWORD ex_style = 0;
};

// A dialog template: a table entry of its module (see DialogTable).
struct DLGTEMPLATEW {
    int id;
    DWORD style;
    DWORD ex_style;
    LPCWSTR caption;
    short x, y, cx, cy; // dialog units
    LPCWSTR font_face;  // with DS_SETFONT; else the default GUI font
    int font_points;
    const DLGITEMTEMPLATEW* items;
    std::size_t item_count;
};
using LPCDLGTEMPLATEW = const DLGTEMPLATEW*;

int MulDiv(int number, int numerator, int denominator);

HWND CreateDialogParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE module, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
inline HWND CreateDialogW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc) {
    return CreateDialogParamW(module, name, parent, proc, 0);
}
// Runs the dialog modally: the owner is disabled until it ends. Returns the
// EndDialog result, or -1 when the dialog could not be made.
INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE module, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the default GUI font: average width low, height high.
LONG GetDialogBaseUnits();

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int capacity);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

namespace tv::win {

// Registers a module's dialog templates; a static object per module:
//   const tv::win::DialogTable dialogs{kTemplates, std::size(kTemplates)};
class DialogTable {
public:
    DialogTable(const DLGTEMPLATEW* templates, std::size_t count);
};
const DLGTEMPLATEW* find_dialog_template(HINSTANCE module, int id);

// Average character width and height of a font, as dialog units use them.
SIZE font_base_units(HFONT font);
// The font a template asks for (shared per face and size; never delete it).
HFONT template_font(const DLGTEMPLATEW& tmpl);
// The window the dialog's modal loop runs for: true once EndDialog was called.
bool dialog_ended(HWND dialog, INT_PTR* result);
// Makes a dialog from a template without showing it; the caller shows it.
HWND create_dialog_hidden(HINSTANCE module, const DLGTEMPLATEW& tmpl, HWND parent, DLGPROC proc,
                          LPARAM param);
// Shows a dialog made by create_dialog_hidden and runs it modally over its
// owner (disabled meanwhile); `pretranslate` sees each message first and
// `on_idle` runs each time the queue has emptied, before the loop waits.
INT_PTR run_modal_dialog(HWND dialog, bool (*pretranslate)(MSG*), void (*on_idle)() = nullptr);
// Registers "Button", "Static", "Edit", "ComboBox", "ComboLBox" (its drop list) and
// "ScrollBar" once; making a dialog does it, so do control wrappers.
void register_control_classes();
// Centres a window over `over` (its owner), or over the work area when there
// is none or it is hidden or minimised.
void center_window(HWND hwnd, HWND over);

} // namespace tv::win
