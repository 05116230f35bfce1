// Menus are plain data kept by handle; only tracking touches the display.
#include "win/menu.h"

#include "win/internal.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// One entry of a menu. `id` is filled only for plain command items and `popup` only when `flags`
// has MF_POPUP, so separators and pop-up entries keep `id` at 0.
struct MenuItemData {
    UINT id = 0;
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::wstring text;
    HMENU popup = nullptr;
};

struct Menu {
    bool bar = false;
    // Items in display order; MF_BYPOSITION positions and the indices from locate index this
    // vector directly.
    std::vector<MenuItemData> items;
};

// One mutex guards both maps and the handle counter. The helpers below that take no lock expect
// the caller to hold `mu`.
struct MenuTable {
    std::mutex mu;
    std::unordered_map<HMENU, Menu> menus;
    // Maps each window to its system menu. An entry is removed by DestroyMenu of that menu, so the
    // next GetSystemMenu builds a fresh default.
    std::unordered_map<HWND, HMENU> system_menus;
    std::uintptr_t next = 0x1000;
};

MenuTable& table() {
    static auto* t = new MenuTable; // menus may be destroyed by static objects late
    return *t;
}

HMENU new_menu(bool bar) {
    auto& t = table();
    std::lock_guard lock(t.mu);
    // Handles step by 4 from 0x1000, so the first is 0x1004, then 0x1008. They are never null and
    // never reused, so a destroyed handle stays unknown to find.
    t.next += 4;
    auto h = reinterpret_cast<HMENU>(t.next);
    t.menus[h].bar = bar;
    return h;
}

// Caller holds table().mu; the returned pointer stays valid until that menu is erased from the
// map.
Menu* find(HMENU h) {
    auto it = table().menus.find(h);
    return it == table().menus.end() ? nullptr : &it->second;
}

// Finds an item by position or command id, searching sub-menus for ids as
// Windows does. Returns the menu holding it and its index.
bool locate(HMENU h, UINT which, UINT flags, Menu** owner, std::size_t* index, int depth = 0) {
    Menu* m = find(h);
    // The depth cap stops the search when a menu is reachable from itself through its pop-ups.
    if (!m || depth > 16)
        return false;
    // By position, only this menu is looked at; a position is never searched for in sub-menus.
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size())
            return false;
        *owner = m;
        *index = which;
        return true;
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemData& it = m->items[i];
        // Pop-ups and separators keep id 0 and are skipped, so only a plain command item can match
        // an id.
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == which) {
            *owner = m;
            *index = i;
            return true;
        }
    }
    // Direct items are checked first, so a direct item wins over a same-id item nested in a
    // sub-menu. Sub-menus are then searched depth-first in item order.
    for (const MenuItemData& it : m->items)
        if ((it.flags & MF_POPUP) && locate(it.popup, which, flags, owner, index, depth + 1))
            return true;
    return false;
}

// Replaces the `mask` bits of an item's flags with those of `flags`. Returns
// the old bits, or -1 when there is no such item.
UINT set_item_flags(HMENU menu, UINT id, UINT flags, UINT mask) {
    // The lock spans locate and the write, so the owner pointer and index cannot go stale in
    // between.
    std::lock_guard lock(table().mu);
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, id, flags, &owner, &index))
        return UINT(-1);
    UINT& f = owner->items[index].flags;
    UINT old = f & mask;
    // Example: EnableMenuItem with MF_GRAYED on an item whose flags are MF_CHECKED|MF_DISABLED
    // (0xA). The mask is 0x3, `old` is 0x2, and the new flags are (0xA & ~0x3) | 0x1 = 0x9.
    f = (f & ~mask) | (flags & mask);
    return old;
}

// Caller holds table().mu; the menu and all its pop-ups, recursively, leave the table.
void destroy_locked(HMENU h, int depth = 0) {
    auto& t = table();
    auto it = t.menus.find(h);
    if (it == t.menus.end() || depth > 16)
        return;
    // The pop-up handles are copied out first because erasing the entry destroys its item vector.
    std::vector<HMENU> subs;
    for (const MenuItemData& item : it->second.items)
        if (item.flags & MF_POPUP)
            subs.push_back(item.popup);
    t.menus.erase(it);
    for (HMENU s : subs)
        destroy_locked(s, depth + 1);
}

MenuItemData make_item(UINT flags, UINT_PTR id_or_popup, LPCWSTR text) {
    MenuItemData item;
    // Only these five bits are stored. MF_BYPOSITION and other call-only bits are dropped, so
    // GetMenuState never reports them.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(id_or_popup);
    else if (!(flags & MF_SEPARATOR))
        item.id = UINT(id_or_popup);
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

// The display shows plain text: "&File" becomes "File", "&&" one ampersand.
std::wstring display_text(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An '&' takes the next character literally and drops a trailing lone '&'. For example,
        // "Save && &Quit" becomes "Save & Quit".
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            out += text[i];
        } else if (text[i] != L'&') {
            out += text[i];
        }
    }
    return out;
}

// The texts live apart from the driver items because each item's text pointer is set to one of
// these strings once flattening is done.
struct Flat {
    std::vector<std::wstring> texts;
    std::vector<tv::drv::MenuItem> items;
};

// The driver's menus have no cascades: a sub-menu is shown as a disabled
// heading followed by its items, indented.
void flatten(HMENU h, Flat& out, int depth) {
    Menu* m = find(h);
    // Depth above 8 is not shown, which also ends a menu that contains itself.
    if (!m || depth > 8)
        return;
    std::wstring indent(std::size_t(depth) * 4, L' ');
    for (const MenuItemData& it : m->items) {
        tv::drv::MenuItem d;
        d.separator = (it.flags & MF_SEPARATOR) != 0;
        d.checked = (it.flags & MF_CHECKED) != 0;
        // Pop-up headings are marked disabled and given id 0 below, so the driver cannot return
        // them as a choice.
        d.disabled = (it.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP)) != 0;
        d.id = d.separator || (it.flags & MF_POPUP) ? 0 : it.id;
        out.texts.push_back(indent + display_text(it.text));
        out.items.push_back(d);
        if (it.flags & MF_POPUP)
            flatten(it.popup, out, depth + 1);
    }
}

// A linear scan over all windows, since the map is keyed by window and not by menu; the caller
// holds the lock.
bool is_system_menu_locked(HMENU h, HWND* owner_out) {
    for (const auto& [hwnd, menu] : table().system_menus)
        if (menu == h) {
            *owner_out = hwnd;
            return true;
        }
    return false;
}

void fill_system_menu(HMENU h) {
    // The labels carry '&' accelerators and the close item carries a tab before its shortcut text.
    // This runs without the table lock because AppendMenuW takes it, and std::mutex is not
    // recursive.
    AppendMenuW(h, MF_STRING, SC_RESTORE, L"还原(&R)");
    AppendMenuW(h, MF_STRING, SC_MOVE, L"移动(&M)");
    AppendMenuW(h, MF_STRING, SC_SIZE, L"大小(&S)");
    AppendMenuW(h, MF_STRING, SC_MINIMIZE, L"最小化(&N)");
    AppendMenuW(h, MF_STRING, SC_MAXIMIZE, L"最大化(&X)");
    AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(h, MF_STRING, SC_CLOSE, L"关闭(&C)\tAlt+F4");
}

// Items that make no sense for the window's state or style are greyed, as
// the system menu of a fixed-size or restored window shows them.
void update_system_menu(HWND hwnd, HMENU h) {
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
    // Example: a restored window with WS_THICKFRAME and both boxes gets Restore greyed, and Move,
    // Size, Minimize and Maximize enabled.
    auto set = [&](UINT id, bool enabled) {
        EnableMenuItem(h, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, iconic || zoomed);
    set(SC_MOVE, !iconic && !zoomed);
    set(SC_SIZE, (style & WS_THICKFRAME) && !iconic && !zoomed);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
}

} // namespace

HMENU CreateMenu() {
    return new_menu(true);
}

HMENU CreatePopupMenu() {
    return new_menu(false);
}

BOOL DestroyMenu(HMENU menu) {
    auto& t = table();
    std::lock_guard lock(t.mu);
    if (!find(menu))
        return FALSE;
    // The window's system-menu entry is dropped as well, so a later GetSystemMenu builds a new
    // menu instead of returning a dead handle.
    for (auto it = t.system_menus.begin(); it != t.system_menus.end(); ++it)
        if (it->second == menu) {
            t.system_menus.erase(it);
            break;
        }
    destroy_locked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard lock(table().mu);
    return find(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCWSTR text) {
    std::lock_guard lock(table().mu);
    Menu* m = find(menu);
    // A pop-up item must name a menu already in the table.
    if (!m || ((flags & MF_POPUP) && !find(reinterpret_cast<HMENU>(id_or_popup))))
        return FALSE;
    m->items.push_back(make_item(flags, id_or_popup, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text) {
    std::lock_guard lock(table().mu);
    Menu* m = find(menu);
    if (!m || ((flags & MF_POPUP) && !find(reinterpret_cast<HMENU>(id_or_popup))))
        return FALSE;
    Menu* owner = m;
    std::size_t index = m->items.size();
    // With position -1 the item goes at the end of `menu`. Otherwise it goes before the located
    // item, which for MF_BYCOMMAND may sit inside a sub-menu.
    if (position != UINT(-1) && !locate(menu, position, flags, &owner, &index))
        owner = m, index = m->items.size(); // an unknown place appends, as Windows does
    owner->items.insert(owner->items.begin() + std::ptrdiff_t(index),
                        make_item(flags, id_or_popup, text));
    return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text) {
    std::lock_guard lock(table().mu);
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The whole item is rebuilt from the arguments, so any flag or text not passed again is lost.
    owner->items[index] = make_item(flags, id_or_popup, text);
    return TRUE;
}

namespace {
BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy_popup) {
    std::lock_guard lock(table().mu);
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The pop-up handle is read before erase, which invalidates the item reference.
    HMENU popup = (owner->items[index].flags & MF_POPUP) ? owner->items[index].popup : nullptr;
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
    if (popup && destroy_popup)
        destroy_locked(popup);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return remove_item(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return remove_item(menu, position, flags, false);
}

UINT EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    // Only the grey and disabled bits change; check state is untouched.
    return set_item_flags(menu, id, flags, MF_GRAYED | MF_DISABLED);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    // Only MF_CHECKED changes, so the returned old state is 0 or MF_CHECKED.
    return set_item_flags(menu, id, flags, MF_CHECKED);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    std::lock_guard lock(table().mu);
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, id, flags, &owner, &index))
        return UINT(-1);
    // Returns every stored bit, including MF_POPUP and MF_SEPARATOR.
    return owner->items[index].flags;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard lock(table().mu);
    Menu* m = find(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard lock(table().mu);
    Menu* m = find(menu);
    if (!m || position < 0 || std::size_t(position) >= m->items.size())
        return UINT(-1);
    const MenuItemData& it = m->items[std::size_t(position)];
    // A pop-up entry reports -1, while a separator reports its stored id of 0.
    if (it.flags & MF_POPUP)
        return UINT(-1);
    return it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard lock(table().mu);
    Menu* m = find(menu);
    if (!m || position < 0 || std::size_t(position) >= m->items.size())
        return nullptr;
    const MenuItemData& it = m->items[std::size_t(position)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR out, int capacity, UINT flags) {
    std::lock_guard lock(table().mu);
    Menu* owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, id, flags, &owner, &index))
        return 0;
    const std::wstring& text = owner->items[index].text;
    // With no buffer, the full text length is returned and nothing is copied.
    if (!out || capacity <= 0)
        return int(text.size());
    // The raw text, with '&' marks, is copied and truncated to leave room for the terminator.
    // Example: "Open" into capacity 4 copies "Ope" and returns 3.
    int n = std::min(int(text.size()), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    Flat flat;
    HWND system_owner = nullptr;
    bool system = false;
    {
        // The lock is released before SendMessageW so the owner's WM_INITMENUPOPUP handler can
        // edit the menu with these functions without deadlocking.
        std::lock_guard lock(table().mu);
        if (!find(menu))
            return FALSE;
        system = is_system_menu_locked(menu, &system_owner);
    }
    if (!IsWindow(owner) && !(flags & TPM_RETURNCMD))
        return FALSE;
    // lParam 1 tells the owner this is its system menu.
    if (!(flags & TPM_NONOTIFY) && owner)
        SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(menu), system ? 1 : 0);
    {
        std::lock_guard lock(table().mu);
        // The menu is flattened only after the owner's handler has run, so its edits are shown.
        if (!find(menu)) // the owner destroyed it while preparing it
            return FALSE;
        flatten(menu, flat, 0);
    }
    // Text pointers are set only after flattening ends, since pushes into `texts` can move the
    // strings' storage.
    for (std::size_t i = 0; i < flat.items.size(); ++i)
        flat.items[i].text = flat.texts[i].c_str();

    unsigned chosen = 0;
    const auto& drv = tv::win::driver();
    // Without a driver pop-up menu, `chosen` stays 0 and the call chooses nothing.
    if (drv.popup_menu) {
        tv::drv::NativeWindow native = 0;
        // The driver gets the owner's top-level native window, looked up under the tree lock, or 0
        // when there is no owner or it cannot be found.
        if (owner) {
            std::lock_guard lock(tv::win::tree_mutex());
            if (tv::win::Window* w = tv::win::find_window(owner))
                if (tv::win::Window* top = tv::win::top_level_of(w))
                    native = top->native;
        }
        chosen = drv.popup_menu(native, flat.items.data(), int(flat.items.size()), x, y);
    }
    // Only an enabled command of this menu counts: a stale or made-up answer
    // from the display must not reach the owner as a command.
    bool valid = false;
    // A chosen value of 0 never matches, so a dismissed menu is always invalid.
    for (const auto& item : flat.items)
        if (chosen && item.id == chosen && !item.disabled && !item.separator)
            valid = true;
    if (!valid)
        return (flags & TPM_RETURNCMD) ? 0 : FALSE;
    // The command id is returned through the BOOL.
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (!(flags & TPM_NONOTIFY) && owner) {
        // WM_SYSCOMMAND carries the screen point in lParam. The message is posted rather than
        // sent, so the command is handled after tracking returns.
        if (system)
            PostMessageW(owner, WM_SYSCOMMAND, chosen, MAKELPARAM(x, y));
        else
            PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    return TRUE;
}

// The reserved value and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd))
        return nullptr;
    HMENU existing = nullptr;
    {
        std::lock_guard lock(table().mu);
        auto it = table().system_menus.find(hwnd);
        if (it != table().system_menus.end())
            existing = it->second;
    }
    // Reverting destroys the current menu, which also removes the window's entry; the next
    // non-revert call then makes a fresh default.
    if (revert) {
        if (existing)
            DestroyMenu(existing);
        return nullptr;
    }
    if (!existing) {
        // Creation and filling run before the lock is taken, because both lock the table
        // themselves.
        existing = CreatePopupMenu();
        fill_system_menu(existing);
        std::lock_guard lock(table().mu);
        table().system_menus[hwnd] = existing;
    }
    // Item states are refreshed on every call, so they follow the window's current style and
    // minimized or maximized state.
    update_system_menu(hwnd, existing);
    return existing;
}

namespace tv::win {

void forget_system_menu(HWND hwnd) {
    HMENU menu = nullptr;
    {
        std::lock_guard lock(table().mu);
        auto it = table().system_menus.find(hwnd);
        if (it == table().system_menus.end())
            return;
        menu = it->second;
    }
    // DestroyMenu takes the lock itself and clears the system_menus entry, so it is called only
    // after the lock is released.
    DestroyMenu(menu);
}

void track_system_menu(HWND hwnd, int x, int y) {
    // With `hwnd` as owner, TrackPopupMenu recognises the system menu and posts the choice as
    // WM_SYSCOMMAND.
    if (HMENU m = GetSystemMenu(hwnd, FALSE))
        TrackPopupMenu(m, TPM_RIGHTBUTTON, x, y, 0, hwnd, nullptr);
}

namespace {

// A recursive-descent reader over `s`; `pos` only moves forward, and each method consumes what it
// recognises.
struct MenuParser {
    std::wstring_view s;
    std::size_t pos = 0;

    // Commas, "//" comments to end of line, and a 0xFEFF mark all count as space, so "MENUITEM
    // \"&Open\", 32771" splits cleanly.
    void skip_space() {
        while (pos < s.size()) {
            if (s[pos] == L'/' && pos + 1 < s.size() && s[pos + 1] == L'/') {
                while (pos < s.size() && s[pos] != L'\n')
                    ++pos;
            } else if (s[pos] == L' ' || s[pos] == L'\t' || s[pos] == L'\r' || s[pos] == L'\n' ||
                       s[pos] == L',' || s[pos] == 0xFEFF) {
                ++pos;
            } else {
                break;
            }
        }
    }
    // Returns an empty word when `pos` is at a character that is not alphanumeric or '_', such as
    // '"' or a digit-free symbol.
    std::wstring word() {
        skip_space();
        std::size_t start = pos;
        while (pos < s.size() && (iswalnum(s[pos]) || s[pos] == L'_'))
            ++pos;
        return std::wstring(s.substr(start, pos - start));
    }
    bool quoted(std::wstring& out) {
        skip_space();
        if (pos >= s.size() || s[pos] != L'"')
            return false;
        ++pos;
        out.clear();
        while (pos < s.size() && s[pos] != L'"') {
            if (s[pos] == L'\\' && pos + 1 < s.size()) {
                // "\t" and "\n" become tab and newline; any other escaped character is kept as
                // itself, so "\"" yields a quote.
                wchar_t c = s[++pos];
                out += c == L't' ? L'\t' : c == L'n' ? L'\n' : c;
            } else {
                out += s[pos];
            }
            ++pos;
        }
        // An unclosed string fails.
        if (pos >= s.size())
            return false;
        ++pos;
        return true;
    }
    // Flags after an item, up to the end of its line.
    UINT flags() {
        UINT f = 0;
        for (;;) {
            std::size_t save = pos;
            // Newlines are not skipped here, so flags end at the end of the item's line.
            while (pos < s.size() && (s[pos] == L' ' || s[pos] == L'\t' || s[pos] == L','))
                ++pos;
            std::size_t start = pos;
            while (pos < s.size() && iswalpha(s[pos]))
                ++pos;
            std::wstring_view w = s.substr(start, pos - start);
            if (w == L"GRAYED")
                f |= MF_GRAYED;
            else if (w == L"INACTIVE")
                f |= MF_DISABLED;
            else if (w == L"CHECKED")
                f |= MF_CHECKED;
            else {
                // An unknown word is left unread for the next token. Example: "GRAYED CHECKED"
                // yields 0x9.
                pos = save;
                return f;
            }
        }
    }
    bool number(UINT* out) {
        skip_space();
        std::size_t start = pos;
        unsigned long v = 0;
        // At most 9 digits are read, so the value stays below 10^9 and cannot overflow.
        while (pos < s.size() && iswdigit(s[pos]) && pos - start < 9)
            v = v * 10 + unsigned(s[pos++] - L'0');
        *out = UINT(v);
        return pos > start;
    }
    // Items up to END (or the end of the text at depth 0).
    bool items(HMENU into, int depth) {
        if (depth > 8)
            return false;
        for (;;) {
            std::wstring w = word();
            // Running out of words succeeds only at top level with all text consumed. An unclosed
            // POPUP, or stray punctuation, fails.
            if (w.empty())
                return depth == 0 && pos >= s.size();
            // END closes a sub-menu; at top level it is an error.
            if (w == L"END")
                return depth > 0;
            if (w == L"MENUITEM") {
                skip_space();
                if (s.substr(pos, 9) == L"SEPARATOR") {
                    pos += 9;
                    AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
                    continue;
                }
                std::wstring text;
                UINT id = 0;
                if (!quoted(text) || !number(&id))
                    return false;
                // The flags are read after the id, from the rest of that line.
                AppendMenuW(into, MF_STRING | flags(), id, text.c_str());
            } else if (w == L"POPUP") {
                std::wstring text;
                if (!quoted(text))
                    return false;
                // A pop-up's flags sit on its own line, before its items.
                UINT f = flags();
                HMENU sub = CreatePopupMenu();
                // The sub-menu is appended only after its items parse, so on failure it is not yet
                // in `into` and must be destroyed here.
                if (!items(sub, depth + 1)) {
                    DestroyMenu(sub);
                    return false;
                }
                AppendMenuW(into, MF_POPUP | f, UINT_PTR(sub), text.c_str());
            } else if (w == L"BEGIN" || w == L"MENU") {
                continue; // tolerated decoration
            } else {
                // Any other word fails the whole parse.
                return false;
            }
        }
    }
};

} // namespace

HMENU menu_from_text(std::wstring_view text) {
    MenuParser p{text};
    HMENU bar = CreateMenu();
    // On failure, DestroyMenu of the bar also destroys every pop-up already appended under it.
    if (!p.items(bar, 0)) {
        DestroyMenu(bar);
        return nullptr;
    }
    return bar;
}

} // namespace tv::win
