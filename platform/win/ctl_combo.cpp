// "ComboBox": a selection field (an edit part for CBS_DROPDOWN, drawn text
// for CBS_DROPDOWNLIST) over a drop list that is a pop-up window of its own
// ("ComboLBox"). The list holds the pointer while it is open, so a click
// anywhere outside closes it, as on Windows.
#include "win/control_state.h"
#include "win/controls.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace tv::win {
namespace {

// Control ID given to the edit part. Its notifications are matched by handle, not by this ID.
constexpr int kEditId = 1001;
constexpr int kArrowWidth = 17;
// Maximum rows shown when the creator left no height for the list.
constexpr int kMaxVisibleItems = 8;

// With strings, text holds the item and data is free for CB_SETITEMDATA. Without strings, text
// stays empty and data holds the value passed in lp.
struct Item {
    std::wstring text;
    ULONG_PTR data = 0;
};

struct ComboState {
    std::vector<Item> items;
    int cursel = -1;
    int item_height = 16;  // list items
    int field_height = 16; // the selection field's content
    // The creation height minus the field, used by list_rows to size the list.
    int list_height = 0;   // room asked for by the creator below the field
    HFONT font = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    int hot = -1;  // highlighted list item
    // Index of the first visible row, kept within 0..items − rows by every scroll path.
    int top = 0;   // first item shown in the list
    // Counter rather than flag, so nested set_edit_text calls stay quiet until the outermost one
    // ends.
    int quiet = 0; // >0 while the combo sets its edit part itself
    // Set by a button press inside the list's client area. A release commits an item only when
    // this is set.
    bool list_pressed = false;
};
ControlStates<ComboState> g_states;
// The list's combo box, by list handle.
ControlStates<HWND> g_list_owner;

// The low two style bits pick CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
LONG type_of(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE) & 3;
}
bool owner_draw(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}
// Non-owner-draw boxes always store strings. Owner-draw boxes store strings only with
// CBS_HASSTRINGS.
bool has_strings(HWND hwnd) {
    return !owner_draw(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & CBS_HASSTRINGS);
}

// Case-insensitive prefix match through towlower; exact also requires equal length. An empty
// prefix matches every item unless exact is set.
bool iequal_prefix(const std::wstring& item, const std::wstring& prefix, bool exact) {
    if (item.size() < prefix.size() || (exact && item.size() != prefix.size()))
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(wint_t(item[i])) != std::towlower(wint_t(prefix[i])))
            return false;
    return true;
}

// Searches after `start` (-1: from the top) and wraps around, as Windows does.
int compare_nocase(const std::wstring& a, const std::wstring& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        wint_t x = std::towlower(wint_t(a[i])), y = std::towlower(wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int find_item(const ComboState& s, int start, const std::wstring& text, bool exact) {
    int n = int(s.items.size());
    if (n == 0)
        return CB_ERR;
    // Searching starts after start and wraps around. For example, with 5 items and start 3 it
    // checks 4, 0, 1, 2, 3. A start of -1 or one out of range begins at 0.
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        if (iequal_prefix(s.items[std::size_t(i)].text, text, exact))
            return i;
    }
    return CB_ERR;
}

int field_total(const ComboState& s) {
    // Adds 3 px above and below the content. For example, a field height of 16 gives a control 22
    // px tall.
    return s.field_height + 6;
}

RECT arrow_rect(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The arrow column is the right 17 px, clamped to the client's left edge when the control is
    // narrower.
    return RECT{std::max(rc.left, rc.right - kArrowWidth), rc.top, rc.right, rc.bottom};
}

void set_edit_text(HWND hwnd, ComboState& s, const std::wstring& text) {
    if (!s.edit)
        return;
    // Changes the edit part's text while quiet is raised, so the EN_UPDATE and EN_CHANGE this
    // causes are not forwarded as CBN_EDITUPDATE and CBN_EDITCHANGE. All the text ends up
    // selected.
    ++s.quiet;
    SetWindowTextW(s.edit, text.c_str());
    SendMessageW(s.edit, EM_SETSEL, 0, -1);
    --s.quiet;
    (void)hwnd;
}

// Moves both the selection and the list highlight without notifying. Callers that act for the user
// send CBN_SELCHANGE themselves.
void select(HWND hwnd, ComboState& s, int index) {
    s.cursel = index;
    s.hot = index;
    if (s.edit)
        set_edit_text(hwnd, s, index >= 0 ? s.items[std::size_t(index)].text : L"");
    InvalidateRect(hwnd, nullptr, FALSE);
    if (s.list)
        InvalidateRect(s.list, nullptr, FALSE);
}

void draw_item(HWND combo, const ComboState& s, HDC dc, int index, RECT r, bool selected,
               bool field) {
    // Owner-draw boxes hand each item to the parent. The field is flagged ODS_COMBOBOXEDIT and may
    // pass index -1 with itemData 0 when nothing is selected.
    if (owner_draw(combo)) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_COMBOBOX;
        di.CtlID = UINT(GetDlgCtrlID(combo));
        di.itemID = UINT(index);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (selected ? ODS_SELECTED : 0) | (field ? ODS_COMBOBOXEDIT : 0) |
                       (IsWindowEnabled(combo) ? 0 : ODS_DISABLED) |
                       (field && GetFocus() == combo ? ODS_FOCUS : 0);
        di.hwndItem = combo;
        di.hDC = dc;
        di.rcItem = r;
        di.itemData =
            index >= 0 && index < int(s.items.size()) ? s.items[std::size_t(index)].data : 0;
        if (HWND parent = GetParent(combo))
            SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    if (selected)
        fill_solid(dc, r, kSelection);
    // An empty field or a bad index still gets its selection background, but no text.
    if (index < 0 || index >= int(s.items.size()))
        return;
    // The previous text colour is restored so later items start from the same colour.
    COLORREF old = GetTextColor(dc);
    if (selected)
        SetTextColor(dc, 0x00FFFFFF);
    else if (!IsWindowEnabled(combo))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT t = r;
    t.left += 3;
    const std::wstring& text = s.items[std::size_t(index)].text;
    DrawTextW(dc, text.c_str(), int(text.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, old);
}

void paint_combo(HWND hwnd, ComboState& s) {
    PaintScope paint(hwnd);
    HDC dc = paint.dc();
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = control_colors(hwnd, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &rc, bg);
    SelectScope font(dc, control_font(s.font));
    // Focus on the edit part counts as focus on the combo box for the frame and the field
    // highlight.
    bool focus = GetFocus() == hwnd || (s.edit && GetFocus() == s.edit);
    RECT arrow = arrow_rect(hwnd);
    fill_solid(dc, arrow, s.dropped ? kPressedFace : kFace);
    int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
    // A downward triangle 8 px wide and 4 px tall, centred in the arrow column.
    POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    {
        COLORREF c = IsWindowEnabled(hwnd) ? 0x00404040 : 0x00BFBFBF;
        SolidBrush b(c);
        // A pen of the same colour makes the outline match the fill. It is deleted only after its
        // SelectScope has ended.
        HPEN pen = CreatePen(0, 1, c);
        {
            SelectScope sb(dc, b), sp(dc, pen);
            Polygon(dc, tri, 3);
        }
        DeleteObject(pen);
    }
    // Only drop-down lists draw the field themselves; otherwise the edit part shows the text. The
    // field is highlighted only while focused and closed.
    if (type_of(hwnd) == CBS_DROPDOWNLIST) {
        RECT field{rc.left + 2, rc.top + 2, arrow.left - 1, rc.bottom - 2};
        draw_item(hwnd, s, dc, s.cursel, field, focus && !s.dropped, true);
    }
    frame_solid(dc, rc, focus || s.dropped ? kAccent : kBorder);
}

void place_edit(HWND hwnd, ComboState& s) {
    if (!s.edit)
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT arrow = arrow_rect(hwnd);
    // The edit part sits 3 px inside the frame and ends 1 px before the arrow. Sizes are clamped
    // at 0 for tiny controls.
    MoveWindow(s.edit, rc.left + 3, rc.top + 3, std::max(0, int(arrow.left - rc.left - 4)),
               std::max(0, int(rc.bottom - rc.top - 6)), TRUE);
}

int list_rows(const ComboState& s) {
    // Without a creator height, up to 8 rows. With one, as many rows as fit, but no more than
    // there are items. For example, list_height 100 with item_height 16 gives 6 rows, or 3 rows
    // with 3 items. An empty list gets 1 row.
    int rows = std::clamp(int(s.items.size()), 1, kMaxVisibleItems);
    if (s.list_height > s.item_height)
        rows = std::clamp(std::min(int(s.items.size()), s.list_height / s.item_height), 1,
                          std::max(1, int(s.items.size())));
    return rows;
}

void close_list(HWND hwnd, ComboState& s, bool accept) {
    if (!s.dropped)
        return;
    // dropped is cleared first, so the WM_CAPTURECHANGED caused by ReleaseCapture, and any parent
    // reaction to the notifications, find the list already closed.
    s.dropped = false;
    int before = s.cursel;
    // Accepting commits the highlighted item. CBN_SELCHANGE follows only if the selection really
    // changed.
    if (accept && s.hot >= 0 && s.hot != s.cursel)
        select(hwnd, s, s.hot);
    if (s.list) {
        if (GetCapture() == s.list)
            ReleaseCapture();
        ShowWindow(s.list, SW_HIDE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notify_parent(hwnd, CBN_CLOSEUP);
    if (accept && s.cursel != before)
        notify_parent(hwnd, CBN_SELCHANGE);
}

void open_list(HWND hwnd, ComboState& s) {
    if (s.dropped || !IsWindowEnabled(hwnd))
        return;
    // The parent may react to CBN_DROPDOWN by destroying the box, which the IsWindow check
    // catches.
    notify_parent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd))
        return;
    // The list window is created once, owned by the top-level window, and registered in
    // g_list_owner so combo_list_proc can find this box. Later drops reuse it.
    if (!s.list) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        s.list =
            CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"ComboLBox", L"",
                            WS_POPUP | WS_BORDER, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
        if (!s.list)
            return;
        *g_list_owner.get_or_create(s.list) = hwnd;
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int rows = list_rows(s);
    // A scroll bar is shown only when the items do not all fit.
    bool scroll = int(s.items.size()) > rows;
    LONG style = GetWindowLongW(s.list, GWL_STYLE);
    SetWindowLongW(s.list, GWL_STYLE, scroll ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL));
    s.hot = s.cursel;
    // Centres the current selection. For example, with 20 items, 8 rows and cursel 10, top becomes
    // 6, within 0..12.
    s.top = std::clamp(s.cursel >= 0 ? s.cursel - rows / 2 : 0, 0,
                       std::max(0, int(s.items.size()) - rows));
    // The extra 2 px cover the one-pixel WS_BORDER above and below.
    int height = rows * s.item_height + 2;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    int y = wr.bottom;
    // For example, with the box bottom at 700, height 130 and a work area ending at 768, the list
    // opens upward from the box's top.
    if (y + height > area.bottom && wr.top - height >= area.top)
        y = wr.top - height; // no room below: open upwards
    // SWP_FRAMECHANGED applies the WS_VSCROLL change made above.
    SetWindowPos(s.list, HWND_TOPMOST, wr.left, y, wr.right - wr.left, height,
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (scroll) {
        // Range 0..n−1 with a page of rows, so the thumb spans exactly the visible items.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, int(s.items.size()) - 1, UINT(rows), s.top, 0};
        SetScrollInfo(s.list, SB_VERT, &si, TRUE);
    }
    s.dropped = true;
    ShowWindow(s.list, SW_SHOWNA);
    InvalidateRect(s.list, nullptr, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    // With capture on the list, a press anywhere on screen reaches combo_list_proc, which closes
    // the list for clicks outside it.
    SetCapture(s.list);
}

// Keys that work the list: arrows move the selection, F4 and Alt+arrows open
// or close it, Return and Escape close it. True when the key was used.
bool combo_key(HWND hwnd, ComboState& s, UINT vk) {
    int n = int(s.items.size());
    switch (vk) {
    case VK_F4:
        if (s.dropped)
            close_list(hwnd, s, true);
        else
            open_list(hwnd, s);
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        if (!s.dropped)
            return false;
        close_list(hwnd, s, vk == VK_RETURN);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
        // Alt+Up and Alt+Down toggle the list like F4.
        if (GetKeyState(VK_MENU) < 0 && (vk == VK_UP || vk == VK_DOWN)) {
            if (s.dropped)
                close_list(hwnd, s, true);
            else
                open_list(hwnd, s);
            return true;
        }
        // Navigation keys are still reported as used on an empty box.
        if (n == 0)
            return true;
        // Moves from the highlight when open and from the selection when closed. With nothing
        // selected, any key goes to item 0. For example, with 20 items, 8 rows and from 15, Page
        // Down gives 23, clamped to 19.
        int from = s.dropped ? s.hot : s.cursel;
        int page = list_rows(s);
        int to = vk == VK_UP      ? from - 1
                 : vk == VK_DOWN  ? from + 1
                 : vk == VK_PRIOR ? from - page
                 : vk == VK_NEXT  ? from + page
                 : vk == VK_HOME  ? 0
                                  : n - 1;
        if (from < 0)
            to = 0;
        to = std::clamp(to, 0, n - 1);
        if (s.dropped) {
            s.hot = to;
            // Scrolls just enough to keep the highlight visible.
            if (to < s.top)
                s.top = to;
            else if (to >= s.top + page)
                s.top = to - page + 1;
            InvalidateRect(s.list, nullptr, FALSE);
        }
        // The selection follows every step even while open, with one CBN_SELCHANGE each. The later
        // accepting close_list finds hot equal to cursel and does not notify again.
        if (to != s.cursel) {
            select(hwnd, s, to);
            notify_parent(hwnd, CBN_SELCHANGE);
        }
        return true;
    }
    default:
        return false;
    }
}

int insert_item(HWND hwnd, ComboState& s, int at, LPCWSTR text, ULONG_PTR data) {
    Item item;
    // Without strings, the pointer value in text itself becomes the item's data.
    if (has_strings(hwnd))
        item.text = text ? text : L"";
    else
        item.data = reinterpret_cast<ULONG_PTR>(text);
    item.data = has_strings(hwnd) ? data : item.data;
    int n = int(s.items.size());
    // A negative or too large index appends.
    if (at < 0 || at > n)
        at = n;
    s.items.insert(s.items.begin() + at, std::move(item));
    // Keeps cursel on the same item when inserting at or before it.
    if (s.cursel >= at)
        ++s.cursel;
    InvalidateRect(hwnd, nullptr, FALSE);
    return at;
}

// The edit window procedure that combo_edit_proc forwards to.
WNDPROC g_edit_proc = nullptr;

// The edit part: list keys reach the combo box before the edit sees them.
LRESULT combo_edit_proc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    HWND combo = GetParent(edit);
    if (auto s = g_states.get(combo)) {
        // List keys used by combo_key never reach the edit part.
        if (msg == WM_KEYDOWN && combo_key(combo, *s, UINT(wp)))
            return 0;
        // While open, the Return and Escape characters are dropped after combo_key has closed the
        // list on their key-down.
        if (msg == WM_CHAR && s->dropped && (wp == '\r' || wp == 27))
            return 0;
        // While open, the edit part asks for all keys, so the dialog does not take Return or
        // Escape itself.
        if (msg == WM_GETDLGCODE && s->dropped)
            return CallWindowProcW(g_edit_proc, edit, msg, wp, lp) | DLGC_WANTALLKEYS;
    }
    return CallWindowProcW(g_edit_proc, edit, msg, wp, lp);
}

void update_heights(HWND hwnd, ComboState& s) {
    // Measures the font on a memory DC. Both heights become the text height plus 2.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, control_font(s.font));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    s.item_height = s.field_height = int(tm.tmHeight) + 2;
    (void)hwnd;
}

void measure_owner_draw(HWND hwnd, ComboState& s) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // itemID -1 asks for the field height and 0 for the list item height. Replies outside 1..255
    // keep the measured font height.
    for (int which : {-1, 0}) {
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = ODT_COMBOBOX;
        mi.CtlID = UINT(GetDlgCtrlID(hwnd));
        mi.itemID = UINT(which);
        mi.itemHeight = UINT(which < 0 ? s.field_height : s.item_height);
        SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        if (mi.itemHeight > 0 && mi.itemHeight < 256)
            (which < 0 ? s.field_height : s.item_height) = int(mi.itemHeight);
    }
}

void fit_height(HWND hwnd, ComboState& s) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The window is shrunk to the field alone; the list opens as a separate pop-up below it.
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, field_total(s),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

LRESULT combo_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto s = g_states.get_or_create(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        update_heights(hwnd, *s);
        if (owner_draw(hwnd))
            measure_owner_draw(hwnd, *s);
        // For example, a creation height of 200 with a 22 px field leaves 178, so a list of 16 px
        // items shows up to 11 rows.
        s->list_height = cs ? std::max(0, cs->cy - field_total(*s)) : 0;
        // Simple and drop-down boxes get an edit part whose initial text is the window name.
        if (type_of(hwnd) == CBS_DROPDOWN || type_of(hwnd) == CBS_SIMPLE) {
            s->edit = CreateWindowExW(0, L"Edit", cs && cs->lpszName ? cs->lpszName : L"",
                                      WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                                      nullptr, nullptr);
            if (s->edit) {
                g_edit_proc = edit_proc;
                SetWindowLongPtrW(s->edit, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(combo_edit_proc));
            }
        }
        fit_height(hwnd, *s);
        place_edit(hwnd, *s);
        return 0;
    }
    case WM_NCDESTROY:
        if (s->list) {
            // The mapping is removed before DestroyWindow, so messages the list gets while dying
            // go to DefWindowProcW.
            g_list_owner.erase(s->list);
            DestroyWindow(s->list);
        }
        g_states.erase(hwnd);
        break;
    case WM_SIZE:
        place_edit(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint_combo(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        // While open, the dialog passes Return and Escape here for combo_key.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        if (s->edit) {
            // EN_SETFOCUS then sends CBN_SETFOCUS from the WM_COMMAND case.
            SetFocus(s->edit); // the edit part reports the focus for us
            return 0;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit part, losing focus is handled through EN_KILLFOCUS instead.
        if (!s->edit) {
            close_list(hwnd, *s, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT arrow = arrow_rect(hwnd);
        if (GetFocus() != hwnd && GetFocus() != s->edit)
            SetFocus(hwnd);
        // A drop-down list toggles on any click, while boxes with an edit part toggle only on the
        // arrow.
        if (type_of(hwnd) == CBS_DROPDOWNLIST || PtInRect(&arrow, p)) {
            if (s->dropped)
                close_list(hwnd, *s, false);
            else
                open_list(hwnd, *s);
        }
        return 0;
    }
    case WM_KEYDOWN:
        combo_key(hwnd, *s, UINT(wp));
        return 0;
    case WM_CHAR: {
        // With an edit part, typing goes to the edit. Control characters such as Return never
        // select.
        if (s->edit || wp < 0x20)
            return 0;
        // A typed letter picks the next item that starts with it.
        int i = find_item(*s, s->cursel, std::wstring(1, wchar_t(wp)), false);
        if (i >= 0 && i != s->cursel) {
            select(hwnd, *s, i);
            notify_parent(hwnd, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // The wheel goes to the focus: an open list scrolls, a closed box steps.
        if (s->dropped && s->list)
            SendMessageW(s->list, WM_MOUSEWHEEL, wp, lp);
        else
            combo_key(hwnd, *s, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case WM_COMMAND:
        // Only notifications from our own edit part are translated. The parent sees them as CBN_
        // codes from the combo box.
        if (reinterpret_cast<HWND>(lp) == s->edit && s->edit) {
            switch (HIWORD(wp)) {
            case EN_UPDATE:
                if (!s->quiet)
                    notify_parent(hwnd, CBN_EDITUPDATE);
                break;
            case EN_CHANGE:
                if (!s->quiet)
                    notify_parent(hwnd, CBN_EDITCHANGE);
                break;
            case EN_SETFOCUS:
                InvalidateRect(hwnd, nullptr, FALSE);
                notify_parent(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                close_list(hwnd, *s, false);
                InvalidateRect(hwnd, nullptr, FALSE);
                notify_parent(hwnd, CBN_KILLFOCUS);
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_SETTEXT:
        if (s->edit) { // the combo box's own change of its edit part notifies nothing
            set_edit_text(hwnd, *s, lp ? reinterpret_cast<LPCWSTR>(lp) : L"");
            return TRUE;
        } else {
            // Without an edit part, the text must match an item exactly, ignoring case. No match
            // returns CB_ERR and leaves the selection unchanged.
            int i = lp ? find_item(*s, -1, reinterpret_cast<LPCWSTR>(lp), true) : CB_ERR;
            if (i < 0)
                return CB_ERR;
            select(hwnd, *s, i);
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (s->edit)
            return SendMessageW(s->edit, msg, wp, lp);
        std::wstring t = s->cursel >= 0 ? s->items[std::size_t(s->cursel)].text : L"";
        if (msg == WM_GETTEXTLENGTH)
            return LRESULT(t.size());
        auto* out = reinterpret_cast<LPWSTR>(lp);
        if (!out || wp == 0)
            return 0;
        // Truncated to the buffer size minus the terminator. For example, wp 5 with "Monday"
        // writes "Mond" and returns 4.
        int n = std::min(int(t.size()), int(wp) - 1);
        t.copy(out, std::size_t(n));
        out[n] = 0;
        return n;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        // Owner-draw heights come from WM_MEASUREITEM, so the font does not change them.
        if (!owner_draw(hwnd)) {
            update_heights(hwnd, *s);
            fit_height(hwnd, *s);
        }
        if (s->edit)
            SendMessageW(s->edit, WM_SETFONT, wp, lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return LRESULT(s->font);
    case WM_ENABLE:
        if (s->edit)
            EnableWindow(s->edit, BOOL(wp));
        // Disabling closes an open list without accepting.
        if (!wp)
            close_list(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;

    case CB_ADDSTRING: {
        int at = int(s->items.size());
        // Sorted insertion goes after all items that compare equal or less. For example, with "a"
        // and "c", adding "b" or "A" lands at index 1.
        if (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT && has_strings(hwnd) && lp) {
            std::wstring t = reinterpret_cast<LPCWSTR>(lp);
            at = 0;
            while (at < int(s->items.size()) &&
                   compare_nocase(s->items[std::size_t(at)].text, t) <= 0)
                ++at;
        }
        return insert_item(hwnd, *s, at, reinterpret_cast<LPCWSTR>(lp), 0);
    }
    case CB_INSERTSTRING:
        // wp of -1 appends; only an index beyond the count is refused.
        if (int(wp) > int(s->items.size()))
            return CB_ERR;
        return insert_item(hwnd, *s, int(wp), reinterpret_cast<LPCWSTR>(lp), 0);
    case CB_DELETESTRING: {
        int i = int(wp);
        if (i < 0 || i >= int(s->items.size()))
            return CB_ERR;
        s->items.erase(s->items.begin() + i);
        // Deleting the selected item clears the selection; deleting one before it shifts it down.
        if (s->cursel == i)
            s->cursel = -1;
        else if (s->cursel > i)
            --s->cursel;
        InvalidateRect(hwnd, nullptr, FALSE);
        return LRESULT(s->items.size());
    }
    case CB_RESETCONTENT:
        // The list is closed before the items go, so close_list still sees valid indexes.
        close_list(hwnd, *s, false);
        s->items.clear();
        s->cursel = s->hot = -1;
        s->top = 0;
        if (s->edit)
            set_edit_text(hwnd, *s, L"");
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case CB_GETCOUNT:
        return LRESULT(s->items.size());
    case CB_GETCURSEL:
        return s->cursel;
    case CB_SETCURSEL: {
        int i = int(wp);
        // An out-of-range index clears the selection and returns CB_ERR.
        if (i < 0 || i >= int(s->items.size())) {
            select(hwnd, *s, -1);
            return CB_ERR;
        }
        select(hwnd, *s, i);
        return i;
    }
    case CB_GETLBTEXT: {
        int i = int(wp);
        if (i < 0 || i >= int(s->items.size()) || !lp)
            return CB_ERR;
        const Item& it = s->items[std::size_t(i)];
        // Without strings, the item's data is written as one ULONG_PTR. With strings, the text and
        // a terminator are copied, so the buffer must hold CB_GETLBTEXTLEN + 1 characters.
        if (!has_strings(hwnd)) {
            *reinterpret_cast<ULONG_PTR*>(lp) = it.data;
            return sizeof(ULONG_PTR);
        }
        auto* out = reinterpret_cast<LPWSTR>(lp);
        it.text.copy(out, it.text.size());
        out[it.text.size()] = 0;
        return LRESULT(it.text.size());
    }
    case CB_GETLBTEXTLEN: {
        int i = int(wp);
        if (i < 0 || i >= int(s->items.size()))
            return CB_ERR;
        return LRESULT(s->items[std::size_t(i)].text.size());
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        if (!lp)
            return CB_ERR;
        // wp is the item after which to start, with -1 searching from the top, wrapping as
        // find_item does.
        return find_item(*s, int(wp), reinterpret_cast<LPCWSTR>(lp), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        if (!lp)
            return CB_ERR;
        int i = find_item(*s, int(wp), reinterpret_cast<LPCWSTR>(lp), false);
        if (i >= 0)
            select(hwnd, *s, i);
        return i;
    }
    case CB_GETITEMDATA: {
        int i = int(wp);
        return i < 0 || i >= int(s->items.size()) ? CB_ERR : LRESULT(s->items[std::size_t(i)].data);
    }
    case CB_SETITEMDATA: {
        int i = int(wp);
        if (i < 0 || i >= int(s->items.size()))
            return CB_ERR;
        s->items[std::size_t(i)].data = ULONG_PTR(lp);
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        int h = int(lp);
        if (h <= 0 || h > 255)
            return CB_ERR;
        // wp -1 sets the field height and resizes the box. Any other wp sets the one height shared
        // by all list items.
        if (int(wp) == -1) {
            s->field_height = h;
            fit_height(hwnd, *s);
            place_edit(hwnd, *s);
        } else {
            s->item_height = h;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case CB_GETITEMHEIGHT:
        return int(wp) == -1 ? s->field_height : s->item_height;
    case CB_SHOWDROPDOWN:
        if (wp)
            open_list(hwnd, *s);
        else
            close_list(hwnd, *s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        // The low and high words of lp are sign-extended, so -1 reaches EM_SETSEL as -1.
        SendMessageW(s->edit, EM_SETSEL, WPARAM(short(LOWORD(lp))), LPARAM(short(HIWORD(lp))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        return SendMessageW(s->edit, EM_GETSEL, wp, lp);
    case CB_LIMITTEXT:
        if (!s->edit)
            return CB_ERR;
        SendMessageW(s->edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT combo_list_proc(HWND list, UINT msg, WPARAM wp, LPARAM lp) {
    // The list finds its combo box through g_list_owner. Without one, it behaves as a plain
    // window.
    auto owner = g_list_owner.get(list);
    HWND combo = owner ? *owner : nullptr;
    auto s = combo ? g_states.get(combo) : nullptr;
    if (!s)
        return DefWindowProcW(list, msg, wp, lp);
    // Non-client messages go to scrollbar_nc_message first, and its result is returned when it
    // handles them.
    if (LRESULT r = 0; scrollbar_nc_message(list, msg, wp, lp, &r))
        return r;
    RECT rc;
    GetClientRect(list, &rc);
    auto item_at = [&](POINT p) {
        if (!PtInRect(&rc, p))
            return -1;
        // Maps y to a row below top. For example, top 4 with y 37 and 16 px rows gives item 6.
        // Points outside the client rect or past the last item give -1.
        int i = s->top + p.y / s->item_height;
        return i < int(s->items.size()) ? i : -1;
    };
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return 3; // MA_NOACTIVATE: the dialog keeps the focus while the list is open
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintScope paint(list);
        HDC dc = paint.dc();
        HBRUSH bg = control_colors(combo, dc, WM_CTLCOLORLISTBOX);
        FillRect(dc, &rc, bg);
        SelectScope font(dc, control_font(s->font));
        // Draws from top until rows pass the client's bottom, highlighting hot.
        for (int i = s->top; i < int(s->items.size()); ++i) {
            int y = (i - s->top) * s->item_height;
            if (y >= rc.bottom)
                break;
            draw_item(combo, *s, dc, i, RECT{0, y, rc.right, y + s->item_height}, i == s->hot,
                      false);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        int i = item_at(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // The highlight follows the pointer; moving over empty space keeps the last one.
        if (i >= 0 && i != s->hot) {
            s->hot = i;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT bar;
        // The list holds capture, so presses anywhere on screen arrive here in client coordinates.
        GetWindowRect(list, &bar);
        POINT screen = p;
        ClientToScreen(list, &screen);
        if (PtInRect(&rc, p)) {
            s->list_pressed = true;
            return 0;
        }
        if (PtInRect(&bar, screen) && (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL)) {
            // On our own scroll bar: let it track; capture comes back after.
            SendMessageW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
            return 0;
        }
        close_list(combo, *s, false); // a click anywhere else dismisses the list
        return 0;
    }
    case WM_LBUTTONUP: {
        int i = item_at(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Only a press that began inside the list and a release over an item commit that item.
        if (s->list_pressed && i >= 0) {
            s->hot = i;
            s->list_pressed = false;
            close_list(combo, *s, true);
        }
        s->list_pressed = false;
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int rows = list_rows(*s);
        // Each 120-unit notch scrolls one row, and smaller deltas round to none. The list's
        // highlight is unchanged.
        int top = s->top - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
        s->top = std::clamp(top, 0, std::max(0, int(s->items.size()) - rows));
        SetScrollPos(list, SB_VERT, s->top, TRUE);
        InvalidateRect(list, nullptr, FALSE);
        return 0;
    }
    case WM_VSCROLL: {
        int rows = list_rows(*s);
        int top = s->top;
        switch (LOWORD(wp)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= rows;
            break;
        case SB_PAGEDOWN:
            top += rows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb position comes from the 16-bit HIWORD.
            top = HIWORD(wp);
            break;
        case SB_ENDSCROLL:
            // Takes capture back from the scroll bar's own tracking so outside clicks still close
            // the list.
            if (s->dropped)
                SetCapture(list);
            break;
        default:
            break;
        }
        s->top = std::clamp(top, 0, std::max(0, int(s->items.size()) - rows));
        SetScrollPos(list, SB_VERT, s->top, TRUE);
        InvalidateRect(list, nullptr, FALSE);
        return 0;
    }
    case WM_CAPTURECHANGED: {
        // Another window took the pointer: the list goes. A plain release is
        // our own scroll bar finishing; SB_ENDSCROLL takes the pointer back.
        HWND taker = reinterpret_cast<HWND>(lp);
        // taker is null when capture is simply released, which keeps the list open.
        if (s->dropped && taker && taker != list)
            close_list(combo, *s, false);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(list, msg, wp, lp);
}

} // namespace tv::win
