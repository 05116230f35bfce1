// What the controls share: class registration, parent colours and notifications.
#include "gfx/gdi.h"
#include "win/control_state.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/internal.h"

#include <mutex>

namespace tv::win {

void register_control_classes() {
    static std::once_flag once;
    // The classes are registered on the first call only, whether it comes from InitCommonControls,
    // InitCommonControlsEx or dialog creation.
    std::call_once(once, [] {
        struct Entry {
            const wchar_t* name;
            WNDPROC proc;
            UINT style;
            LPCWSTR cursor;
        };
        const Entry entries[] = {
            {L"Static", static_proc, 0, IDC_ARROW},
            {L"Button", button_proc, 0, IDC_ARROW},
            {L"Edit", edit_proc, CS_DBLCLKS, IDC_IBEAM},
            {L"ComboBox", combo_proc, CS_DBLCLKS, IDC_ARROW},
            {L"ComboLBox", combo_list_proc, CS_SAVEBITS, IDC_ARROW},
            {L"ScrollBar", scrollbar_proc, 0, IDC_ARROW},
        };
        for (const Entry& e : entries) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = e.style;
            wc.lpfnWndProc = e.proc;
            wc.hCursor = LoadCursorW(nullptr, e.cursor);
            wc.lpszClassName = e.name;
            RegisterClassExW(&wc);
        }
    });
}

HBRUSH default_control_brush(HDC dc, UINT msg) {
    // Edit fields and lists use window colours; every other control uses the button face.
    bool window_colours = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    // With a null DC only the brush is returned.
    if (dc) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window_colours ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    return GetSysColorBrush(window_colours ? COLOR_WINDOW : COLOR_BTNFACE);
}

HBRUSH control_colors(HWND control, HDC dc, UINT msg) {
    HWND parent = GetParent(control);
    // The defaults go into the DC first, so a parent that returns a brush without setting the text
    // or background colour still leaves defined colours.
    default_control_brush(dc, msg);
    HBRUSH b = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, WPARAM(dc),
                                                              reinterpret_cast<LPARAM>(control)))
                      : nullptr;
    // A zero reply, which also stands for a parent that did not handle the message, falls back to
    // the default brush.
    return b ? b : default_control_brush(dc, msg);
}

void notify_parent(HWND control, UINT code) {
    // A control without a parent notifies nobody; otherwise the id goes in the low word and the
    // code in the high word.
    if (HWND parent = GetParent(control))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                     reinterpret_cast<LPARAM>(control));
}

HFONT control_font(HFONT set) {
    return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void set_text_caret(HWND hwnd, const RECT& client_rect) {
    drv::NativeWindow native = 0;
    drv::Rect r;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        Window* top = w ? top_level_of(w) : nullptr;
        if (!top || !top->native)
            return;
        POINT origin = client_origin_screen(w);
        RECT frame = window_rect_screen(top);
        // The rectangle is moved from client coordinates into the top-level frame's coordinates:
        // with the client origin at 110,40 and the frame at 100,10, the rectangle 0,0,2,16 becomes
        // 10,30,12,46.
        const int dx = origin.x - frame.left, dy = origin.y - frame.top;
        native = top->native;
        r = {client_rect.left + dx, client_rect.top + dy, client_rect.right + dx,
             client_rect.bottom + dy};
    }
    // The caret is painted twice a second while it blinks; tell the display
    // only when it moved.
    static std::mutex mu;
    static drv::NativeWindow last_native = 0;
    // The last rectangle sent is kept across all windows under its own lock, so the tree lock is
    // not held while the display is called.
    static drv::Rect last{};
    {
        std::lock_guard lock(mu);
        if (native == last_native && r.left == last.left && r.top == last.top &&
            r.right == last.right && r.bottom == last.bottom)
            return;
        last_native = native;
        last = r;
    }
    // The display's hook is optional; without it only the cached rectangle changes.
    if (driver().set_text_caret)
        driver().set_text_caret(native, r);
}

} // namespace tv::win

void InitCommonControls() {
    tv::win::register_control_classes();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    // Only a structure of the exact size is accepted; dwICC is not read, so every class is
    // registered.
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    tv::win::register_control_classes();
    return TRUE;
}
