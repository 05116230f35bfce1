// The dialog manager: templates to windows, dialog units, the default
// behaviour of the dialog class and modal loops.
#include "win/dialog.h"

#include "gfx/gdi.h"
#include "win/controls.h"
#include "win/resource.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tv::win {
namespace {

constexpr wchar_t kDialogClass[] = L"#32770";

// Per-dialog data shared by dialog_class_proc, DefDlgProcW and the modal loop. It is held by
// shared_ptr, so a holder such as run_modal_dialog can still read ended and result after forget()
// has erased the map entry.
struct DialogState {
    DLGPROC proc = nullptr;
    HINSTANCE module = nullptr;
    HFONT font = nullptr;
    // 0 means no explicit default: default_def_id then searches the children for a
    // BS_DEFPUSHBUTTON.
    int def_id = 0;
    // Set by EndDialog, together with result, and read by the modal loop and dialog_ended.
    bool ended = false;
    INT_PTR result = 0;
    HWND focus = nullptr; // control that had the focus when the dialog was deactivated
};
using StatePtr = std::shared_ptr<DialogState>;

// Guards both states() and templates().
std::mutex g_mu;
// The maps are allocated once and never freed, so no destructor runs on them at exit.
std::unordered_map<HWND, StatePtr>& states() {
    static auto* m = new std::unordered_map<HWND, StatePtr>;
    return *m;
}
std::map<std::pair<HINSTANCE, int>, const DLGTEMPLATEW*>& templates() {
    static auto* m = new std::map<std::pair<HINSTANCE, int>, const DLGTEMPLATEW*>;
    return *m;
}
// The state of a dialog being created, taken by its first message.
thread_local StatePtr t_pending;

// Looks in the map first. An unknown handle on a thread with a pending state adopts that state,
// which is how the dialog's first message during CreateWindowExW binds the state to the new
// handle. The pointer is moved out, so only one window can take it.
StatePtr state_of(HWND hwnd) {
    std::lock_guard lock(g_mu);
    auto it = states().find(hwnd);
    if (it != states().end())
        return it->second;
    if (t_pending) {
        StatePtr s = std::move(t_pending);
        states()[hwnd] = s;
        return s;
    }
    return nullptr;
}

void forget(HWND hwnd) {
    std::lock_guard lock(g_mu);
    states().erase(hwnd);
}

bool is_push_button(HWND h) {
    wchar_t cls[16]{};
    // Class names are compared case-insensitively. The 16-character buffer truncates longer names,
    // and those then fail the comparison.
    GetClassNameW(h, cls, 16);
    if (wcscasecmp(cls, L"Button") != 0)
        return false;
    LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

HWND first_tab_stop(HWND dialog) {
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

LRESULT default_def_id(HWND dialog, const DialogState& s) {
    // An explicit id wins. Otherwise the first child in z-order that is a BS_DEFPUSHBUTTON is
    // used. The id goes in the low word and DC_HASDEFID in the high word, and 0 means there is no
    // default.
    if (s.def_id)
        return MAKELONG(s.def_id, DC_HASDEFID);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (is_push_button(c) && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
    return 0;
}

void set_def_id(HWND dialog, DialogState& s, int id) {
    // The previous default button is demoted to a plain push button before the new one is
    // promoted, unless the id is the same. The TRUE in each BM_SETSTYLE asks for a redraw.
    if (LRESULT old = default_def_id(dialog, s); old && LOWORD(old) != id)
        if (HWND b = GetDlgItem(dialog, LOWORD(old)); b && is_push_button(b))
            SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    s.def_id = id;
    if (HWND b = GetDlgItem(dialog, id); b && is_push_button(b))
        SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Messages whose answer is the dialog procedure's return value itself.
bool returns_value(UINT msg) {
    // The colour range runs from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC and covers all seven
    // WM_CTLCOLOR messages.
    return msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON ||
           (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

// Calls the dialog procedure first. For value messages, a nonzero return is the answer, and for
// WM_INITDIALOG any return is. For other messages, a nonzero return means handled and is passed
// back. Otherwise DefDlgProcW runs. A procedure returning 0 from WM_INITDIALOG therefore gives 0,
// and create_dialog_hidden keeps the focus that procedure chose.
LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    StatePtr s = state_of(hwnd);
    if (s && s->proc) {
        INT_PTR r = s->proc(hwnd, msg, wp, lp);
        if (returns_value(msg) && (r || msg == WM_INITDIALOG))
            return r;
        if (r && !returns_value(msg))
            return r;
    }
    return DefDlgProcW(hwnd, msg, wp, lp);
}

void register_dialog_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = dialog_class_proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kDialogClass;
        RegisterClassExW(&wc);
    });
}

// No parent, or the desktop, means no owner. Otherwise the root ancestor owns the dialog, so a
// dialog opened over a child control is owned by that control's top-level window.
HWND dialog_owner(HWND parent) {
    if (!parent || parent == GetDesktopWindow())
        return nullptr;
    return GetAncestor(parent, GA_ROOT);
}

} // namespace

// Stores a pointer to each template under its module. The program's own module is stored as null,
// so lookups by null and by the program handle find the same entry. A later entry with the same
// module and id replaces an earlier one, and the array must outlive its use, since only pointers
// are kept.
DialogTable::DialogTable(const DLGTEMPLATEW* list, std::size_t count) {
    HINSTANCE module = module_of(list);
    if (module == program_module())
        module = nullptr;
    std::lock_guard lock(g_mu);
    for (std::size_t i = 0; i < count; ++i)
        templates()[{module, list[i].id}] = &list[i];
}

const DLGTEMPLATEW* find_dialog_template(HINSTANCE module, int id) {
    // The same normalisation as DialogTable, so both spellings of the program module find the same
    // entries.
    if (module == program_module())
        module = nullptr;
    std::lock_guard lock(g_mu);
    auto it = templates().find({module, id});
    return it == templates().end() ? nullptr : it->second;
}

// The horizontal unit is the average width of the 52 letters, rounded: an extent of 390 pixels
// gives (390 + 26) / 52 = 8. The vertical unit is tmHeight. A null font measures DEFAULT_GUI_FONT.
SIZE font_base_units(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE ext{};
    GetTextExtentPoint32W(dc, kLetters, 52, &ext);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{(ext.cx + 26) / 52, tm.tmHeight};
}

HFONT template_font(const DLGTEMPLATEW& tmpl) {
    // Without DS_SETFONT, a face name or a positive size, the template gets DEFAULT_GUI_FONT.
    if (!(tmpl.style & DS_SETFONT) || !tmpl.font_face || tmpl.font_points <= 0)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    static std::mutex mu;
    static auto* cache = new std::map<std::pair<std::wstring, int>, HFONT>;
    std::lock_guard lock(mu);
    // Fonts are cached per face and size for the whole process and shared by every dialog that
    // uses them. 9 points gives a height of -MulDiv(9, 96, 72) = -12, a character height of 12
    // pixels.
    HFONT& f = (*cache)[{tmpl.font_face, tmpl.font_points}];
    if (!f) // points at 96 pixels per inch, as character heights
        f = CreateFontW(-MulDiv(tmpl.font_points, 96, 72), 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0,
                        tmpl.font_face);
    return f;
}

bool dialog_ended(HWND dialog, INT_PTR* result) {
    StatePtr s;
    {
        std::lock_guard lock(g_mu);
        auto it = states().find(dialog);
        if (it == states().end())
            return true; // destroyed counts as ended
        s = it->second;
    }
    // result is written only when the state is found.
    if (result)
        *result = s->result;
    return s->ended;
}

// Centres the window on the owner when the owner is visible and not minimised, and on the work
// area otherwise. Take a 0 to 1920 work area, a 400-wide window and an owner spanning 1700 to
// 2100: x starts at 1700 and is clamped to 1920 - 400 = 1520.
void center_window(HWND hwnd, HWND over) {
    RECT r{}, area{};
    if (!GetWindowRect(hwnd, &r))
        return;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT target = area;
    if (over && IsWindowVisible(over) && !IsIconic(over))
        GetWindowRect(over, &target);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = target.left + (target.right - target.left - w) / 2;
    int y = target.top + (target.bottom - target.top - h) / 2;
    // Keep the caption on the work area even when the owner is near an edge.
    x = std::max(area.left, std::min(x, area.right - w));
    y = std::max(area.top, std::min(y, area.bottom - h));
    // A child window is positioned in its parent's client coordinates, so the screen point is
    // converted first.
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        POINT p{x, y};
        ScreenToClient(GetParent(hwnd), &p);
        x = p.x, y = p.y;
    }
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds a dialog without showing it. It scales the template from dialog units, creates the frame
// while t_pending is set, creates each item, sends WM_INITDIALOG and records the focus to give
// when the dialog is shown. Returns null for a child template without a real parent, a failed
// frame, a failed item without DS_NOFAILCREATE, or a dialog destroyed during WM_INITDIALOG.
HWND create_dialog_hidden(HINSTANCE module, const DLGTEMPLATEW& tmpl, HWND parent, DLGPROC proc,
                          LPARAM param) {
    register_dialog_class();
    register_control_classes();
    auto s = std::make_shared<DialogState>();
    s->proc = proc;
    s->module = module;
    s->font = template_font(tmpl);
    SIZE base = font_base_units(s->font);

    // WS_VISIBLE is dropped, so the callers decide when the dialog appears.
    DWORD style = tmpl.style & ~DWORD(WS_VISIBLE);
    bool child = (style & WS_CHILD) != 0;
    if (child && (!parent || parent == GetDesktopWindow()))
        return nullptr;
    // Dialog units are quarters of the base width and eighths of the base height. With an 8x16
    // base, a 200x100 template gets a 400x200 client before AdjustWindowRectEx adds the frame.
    RECT r{0, 0, std::max(0, MulDiv(tmpl.cx, base.cx, 4)),
           std::max(0, MulDiv(tmpl.cy, base.cy, 8))};
    AdjustWindowRectEx(&r, style, FALSE, tmpl.ex_style);
    POINT at{MulDiv(tmpl.x, base.cx, 4), MulDiv(tmpl.y, base.cy, 8)};
    HWND owner = child ? parent : dialog_owner(parent);
    // Without DS_ABSALIGN the template position is relative to the owner's client origin.
    if (!child && owner && !(style & DS_ABSALIGN))
        ClientToScreen(owner, &at);

    t_pending = s;
    HWND dlg = CreateWindowExW(tmpl.ex_style, kDialogClass, tmpl.caption ? tmpl.caption : L"",
                               style, at.x, at.y, r.right - r.left, r.bottom - r.top, owner,
                               nullptr, module, reinterpret_cast<LPVOID>(param));
    // t_pending is cleared right after creation, so no later window on this thread can adopt the
    // state.
    t_pending.reset();
    if (!dlg)
        return nullptr;
    if (!state_of(dlg)) { // a window that never got a message still needs its state
        std::lock_guard lock(g_mu);
        states()[dlg] = s;
    }

    std::size_t count = tmpl.items ? tmpl.item_count : 0; // a count without a table is empty
    for (std::size_t i = 0; i < count; ++i) {
        const DLGITEMTEMPLATEW& it = tmpl.items[i];
        // An integer-resource text names the icon or bitmap for a picture static. The control is
        // created with empty text, and the image is loaded and sent to it afterwards.
        bool picture_id = it.text && IS_INTRESOURCE(it.text);
        // An item without a class name counts as a failed creation.
        HWND c = !it.class_name
                     ? nullptr
                     : CreateWindowExW(
                           it.ex_style, it.class_name, picture_id || !it.text ? L"" : it.text,
                           it.style | WS_CHILD, MulDiv(it.x, base.cx, 4), MulDiv(it.y, base.cy, 8),
                           MulDiv(it.cx, base.cx, 4), MulDiv(it.cy, base.cy, 8), dlg,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), module, nullptr);
        if (!c) {
            if (tmpl.style & DS_NOFAILCREATE)
                continue;
            // A template naming an unknown class is a broken dialog, not a partial one.
            DestroyWindow(dlg);
            return nullptr;
        }
        // Every item gets the dialog font, without a redraw.
        SendMessageW(c, WM_SETFONT, WPARAM(s->font), FALSE);
        if (picture_id) {
            LONG type = it.style & SS_TYPEMASK;
            if (type == SS_ICON)
                SendMessageW(c, STM_SETICON, WPARAM(LoadIconW(module, it.text)), 0);
            else if (type == SS_BITMAP)
                SendMessageW(c, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(LoadBitmapW(module, it.text)));
        }
    }

    HWND first = first_tab_stop(dlg);
    // wParam suggests the first tab stop as the control to focus.
    LRESULT set_default_focus = SendMessageW(dlg, WM_INITDIALOG, WPARAM(first), param);
    // The procedure may destroy the dialog during WM_INITDIALOG, and null is returned in that
    // case.
    if (!IsWindow(dlg))
        return nullptr;
    if (set_default_focus) {
        // The first tab stop is recomputed, since WM_INITDIALOG may have changed which controls
        // are visible or enabled.
        s->focus = first_tab_stop(dlg);
    } else if (HWND f = GetFocus(); f && IsChild(dlg, f)) {
        s->focus = f; // FALSE: the dialog chose its focus itself and keeps it
    }
    if (tmpl.style & DS_CENTER)
        center_window(dlg, owner);
    return dlg;
}

// Disables the owner if it was enabled, shows the dialog and gives it focus, then pumps messages
// until EndDialog sets ended or the window is gone. Returns the EndDialog result, or -1 when ended
// was never set.
INT_PTR run_modal_dialog(HWND dlg, bool (*pretranslate)(MSG*), void (*on_idle)()) {
    StatePtr s = state_of(dlg);
    if (!s)
        return -1;
    HWND owner = GetWindow(dlg, GW_OWNER);
    // Only an owner that was enabled is disabled and later re-enabled, so an owner already
    // disabled by an outer dialog stays disabled.
    bool disabled_owner = owner && IsWindowEnabled(owner);
    if (disabled_owner)
        EnableWindow(owner, FALSE);
    if (!s->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        HWND f = s->focus && IsChild(dlg, s->focus) ? s->focus : nullptr;
        if (f)
            SetFocus(f);
        else if (HWND now = GetFocus(); now != dlg && !IsChild(dlg, now))
            SetFocus(dlg);
        UpdateWindow(dlg);
    }
    MSG m{};
    while (!s->ended && IsWindow(dlg)) {
        // on_idle runs only when the queue is empty, just before GetMessageW blocks.
        if (on_idle && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
            on_idle();
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            PostQuitMessage(int(m.wParam)); // the outer loop must see the quit too
            break;
        }
        if (pretranslate && pretranslate(&m))
            continue;
        // IsDialogMessageW handles the dialog's keyboard navigation. Messages it does not take are
        // translated and dispatched normally.
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The owner comes back before the dialog goes, so activation returns to it.
    if (disabled_owner)
        EnableWindow(owner, TRUE);
    // The dialog is hidden here, and destroying it is left to the caller.
    if (IsWindow(dlg)) {
        ShowWindow(dlg, SW_HIDE);
        if (owner && IsWindowVisible(owner))
            SetActiveWindow(owner);
    }
    return s->ended ? s->result : -1;
}

} // namespace tv::win

using namespace tv::win;

// Multiplies in 64 bits, then divides. MulDiv(7, 3, 2) gives (21 + 1) / 2 = 11, and MulDiv(-7, 3,
// 2) gives (-21 - 1) / 2 = -11. A zero denominator, or a quotient outside the int range, returns
// -1.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    long long v = static_cast<long long>(number) * numerator;
    long long half = (denominator < 0 ? -denominator : denominator) / 2;
    // Rounds half away from zero, as the Windows function does.
    long long q =
        ((v < 0) != (denominator < 0)) ? (v - half) / denominator : (v + half) / denominator;
    if (q > 0x7FFFFFFF || q < -0x7FFFFFFFLL - 1)
        return -1;
    return int(q);
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    StatePtr s = state_of(hwnd);
    switch (msg) {
    case WM_ERASEBKGND: {
        // The brush is asked of the dialog itself through WM_CTLCOLORDLG, so a dialog procedure
        // can answer. A null answer falls back to the button-face colour.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        return LRESULT(default_control_brush(reinterpret_cast<HDC>(wp), msg));
    case WM_CLOSE:
        // Closing is treated as Cancel. The BN_CLICKED from IDCANCEL carries that control's
        // handle, or null when there is none, and the procedure decides whether to end.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     LPARAM(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        return s ? default_def_id(hwnd, *s) : 0;
    case DM_SETDEFID:
        if (s)
            set_def_id(hwnd, *s, int(wp));
        // TRUE is returned even when there is no state to update.
        return TRUE;
    case WM_NEXTDLGCTL: {
        // With lp nonzero, wp is the control to focus. Otherwise wp picks the next tab stop (zero)
        // or the previous one (nonzero) from the current focus.
        HWND target = lp ? reinterpret_cast<HWND>(wp)
                         : GetNextDlgTabItem(hwnd, GetFocus(), wp ? TRUE : FALSE);
        if (target && IsChild(hwnd, target)) {
            // Remembered too: a dialog still hidden in WM_INITDIALOG gets it when shown.
            if (s)
                s->focus = target;
            SetFocus(target);
            // An edit reached this way shows its whole text selected, ready to be typed over.
            if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageW(target, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_ACTIVATE:
        // On deactivation the focused child is remembered. On activation it is restored, or the
        // first tab stop is focused when it is gone.
        if (s && LOWORD(wp) == WA_INACTIVE) {
            if (HWND f = GetFocus(); f && IsChild(hwnd, f))
                s->focus = f;
        } else if (s) {
            HWND f = s->focus && IsChild(hwnd, s->focus) ? s->focus : first_tab_stop(hwnd);
            if (f)
                SetFocus(f);
        }
        return 0;
    case WM_SETFOCUS:
        if (s) {
            HWND f = s->focus && IsChild(hwnd, s->focus) ? s->focus : first_tab_stop(hwnd);
            if (f)
                SetFocus(f);
        }
        return 0;
    case WM_SETFONT:
        if (s)
            s->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return s ? LRESULT(s->font) : 0;
    // The state is forgotten, and DefWindowProcW still runs after the break.
    case WM_NCDESTROY:
        forget(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreateDialogIndirectParamW(HINSTANCE module, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!tmpl)
        return nullptr;
    HWND dlg = create_dialog_hidden(module, *tmpl, parent, proc, param);
    // The dialog is shown only when the template has WS_VISIBLE and WM_INITDIALOG did not call
    // EndDialog. The focus recorded during creation is then applied.
    if (dlg && (tmpl->style & WS_VISIBLE) && !dialog_ended(dlg, nullptr)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        StatePtr s = state_of(dlg);
        if (s && s->focus && IsChild(dlg, s->focus))
            SetFocus(s->focus);
    }
    return dlg;
}

HWND CreateDialogParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    // Only integer ids are looked up, so a string name gives null.
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    return CreateDialogIndirectParamW(
        module, find_dialog_template(module, int(reinterpret_cast<ULONG_PTR>(name))), parent, proc,
        param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE module, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc,
                                LPARAM param) {
    // A parent that is not a window gives -1. Once created, the dialog is destroyed after the loop
    // whatever the result.
    if (!tmpl || (parent && !IsWindow(parent)))
        return -1;
    HWND dlg = create_dialog_hidden(module, *tmpl, parent, proc, param);
    if (!dlg)
        return -1;
    INT_PTR r = run_modal_dialog(dlg, nullptr);
    DestroyWindow(dlg);
    return r;
}

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    if (!name || !IS_INTRESOURCE(name))
        return -1;
    return DialogBoxIndirectParamW(
        module, find_dialog_template(module, int(reinterpret_cast<ULONG_PTR>(name))), parent, proc,
        param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    StatePtr s;
    {
        std::lock_guard lock(g_mu);
        auto it = states().find(dialog);
        if (it == states().end())
            return FALSE;
        s = it->second;
    }
    // Only the state is marked here. The window stays until the loop's caller destroys it, and the
    // posted WM_NULL makes GetMessageW return so the loop checks ended.
    s->ended = true;
    s->result = result;
    PostMessageW(dialog, WM_NULL, 0, 0); // wake the modal loop
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    StatePtr s = state_of(dialog);
    if (!s || !rect)
        return FALSE;
    // Uses the dialog's current font, so four horizontal units map to one base width and eight
    // vertical units to one base height.
    SIZE base = font_base_units(s->font);
    rect->left = MulDiv(rect->left, base.cx, 4);
    rect->right = MulDiv(rect->right, base.cx, 4);
    rect->top = MulDiv(rect->top, base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, base.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Measures DEFAULT_GUI_FONT, not the font of any dialog.
    SIZE base = font_base_units(nullptr);
    return MAKELONG(base.cx, base.cy);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    // Collects the visible, enabled WS_TABSTOP children in z-order and steps through them
    // cyclically. A control not in the list, null included, gives the first stop, or the last when
    // going back. With stops A, B and C, stepping forward from C gives A.
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    std::size_t i = std::size_t(it - stops.begin());
    i = previous ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    return stops[i];
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND c = GetDlgItem(dialog, id);
    // Null text is set as an empty string.
    return c ? SetWindowTextW(c, text ? text : L"") : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int capacity) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        if (out && capacity > 0)
            out[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(c, out, capacity));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    std::wstring text =
        is_signed ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Accepts blanks and tabs, one sign when signed, digits, then blanks again. Anything else returns
// 0 with *translated left FALSE. Only the first 63 characters of the text are read.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated)
        *translated = FALSE;
    wchar_t buf[64]{};
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemTextW(dialog, id, buf, 64);
    const wchar_t* p = buf;
    while (*p == L' ' || *p == L'\t')
        ++p;
    bool negative = false;
    if (is_signed && (*p == L'-' || *p == L'+'))
        negative = *p++ == L'-';
    if (*p < L'0' || *p > L'9')
        return 0;
    unsigned long long v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + unsigned(*p++ - L'0');
        // Stopping past 4294967295 keeps v from overflowing on long digit runs.
        if (v > 0xFFFFFFFFull)
            return 0; // out of range: not translated
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p)
        return 0;
    // Signed input is limited to -2147483648 through 2147483647.
    if (is_signed && v > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative value wraps into UINT, so "-1" returns 4294967295.
    return negative ? UINT(-static_cast<long long>(v)) : UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? UINT(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    // Ids in the range that have no control are skipped. A check id outside the range unchecks
    // them all.
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dialog, id);
    // A missing control gives 0, without sending anything.
    return c ? SendMessageW(c, msg, wp, lp) : 0;
}
