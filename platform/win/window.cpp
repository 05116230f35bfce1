// Window classes, creation and destruction, window data and the tree.
#include "win/hooks.h"
#include "win/internal.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <unistd.h>

namespace tv::win {
namespace {

// Registered classes keyed by class_key, so lookups ignore case. Entries are shared pointers, so
// windows still hold their class record after UnregisterClassW erases it from the map.
std::map<std::wstring, std::shared_ptr<const WindowClass>>& classes() {
    static std::map<std::wstring, std::shared_ptr<const WindowClass>> c; // guarded by the tree lock
    return c;
}

// An integer-resource name becomes "#" followed by its decimal value, e.g. 42 becomes L"#42". A
// string is lowercased character by character with towlower, so "Button" and "BUTTON" map to the
// same entry.
std::wstring class_key(LPCWSTR name) {
    std::wstring k;
    if (IS_INTRESOURCE(name)) {
        k = L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
        return k;
    }
    for (const wchar_t* p = name; *p; ++p)
        k += wchar_t(std::towlower(wint_t(*p)));
    return k;
}

// Per-thread hook that CreateWindowExW calls after the window is in the tree but before
// WM_NCCREATE. set_create_hook replaces it for the calling thread only.
thread_local CreateHook t_hook = nullptr;
thread_local void* t_hook_context = nullptr;

// Keeps the top-level list ordered with topmost windows at the front. A topmost window goes first.
// Any other window goes before the first non-topmost entry, e.g. [T1, T2, A] becomes [T1, T2, new,
// A]. Handles no longer in the tree count as non-topmost.
void insert_in_z_order(std::vector<HWND>& list, HWND hwnd, bool topmost_group) {
    if (topmost_group) {
        list.insert(list.begin(), hwnd);
        return;
    }
    // Below the last topmost window, above the rest.
    auto it = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* w = find_window(h);
        return !w || !(w->ex_style & WS_EX_TOPMOST);
    });
    list.insert(it, hwnd);
}

// Sends WM_DESTROY parent first, then recurses into the children. The child list is copied under
// the tree lock and the lock is dropped before sending, because handlers run unlocked and may
// change the tree.
void send_destroy_tree(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(hwnd))
            kids = w->children;
    }
    for (HWND c : kids)
        send_destroy_tree(c);
}

// Frees bottom-up: children first, then WM_NCDESTROY for this window, then unlinking from the
// parent's list or the top-level list. Native resources are copied out under the lock and released
// after it.
void free_tree(HWND hwnd) {
    std::vector<HWND> kids;
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(hwnd))
            kids = w->children;
    }
    for (HWND c : kids)
        free_tree(c);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    drv::NativeWindow native = 0;
    std::uintptr_t view = 0;
    QueuePtr q;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        // A WM_NCDESTROY handler may already have removed the window.
        if (!w)
            return;
        native = w->native;
        view = w->native_view;
        q = w->queue;
        if (Window* p = find_window(w->parent))
            std::erase(p->children, hwnd);
        else
            std::erase(top_levels(), hwnd);
        // Erasing destroys the Window object, so only the values copied above are used afterwards.
        all_windows().erase(hwnd);
    }
    ipc::release_handle(hwnd);
    // Per-window input state is cleared only when the queue belongs to the calling thread.
    if (q && q->tid == current_tid())
        forget_window_input(*q, hwnd);
    destroy_native_view(view);
    release_hot_keys(hwnd);
    if (native && driver().destroy_window)
        driver().destroy_window(native);
}

} // namespace

void set_create_hook(CreateHook hook, void* context) {
    t_hook = hook;
    t_hook_context = context;
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

// The class record is built before taking the tree lock. A name already registered under any
// letter case fails with the map unchanged, and a negative cbWndExtra becomes 0. Returned atoms
// count up from 0xC000 per success; lookups here never use them.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || !wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    // Integer names keep their "#n" form so GetClassNameW has text to return; string names keep
    // their original case.
    cls->name =
        IS_INTRESOURCE(wc->lpszClassName) ? class_key(wc->lpszClassName) : wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->wnd_extra = std::max(wc->cbWndExtra, 0);
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->icon_small = wc->hIconSm;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    std::lock_guard lock(tree_mutex());
    std::wstring key = class_key(wc->lpszClassName);
    if (classes().count(key)) {
        SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    classes()[key] = cls;
    static ATOM next_atom = 0xC000;
    return next_atom++;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc)
        return 0;
    // The small icon is left null; cbClsExtra is passed along, but RegisterClassExW does not read
    // it.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
    if (!name)
        return FALSE;
    std::lock_guard lock(tree_mutex());
    // Windows created from the class keep their own shared copy of the record.
    return classes().erase(class_key(name)) ? TRUE : FALSE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR name, WNDCLASSEXW* out) {
    if (!name || !out)
        return FALSE;
    std::lock_guard lock(tree_mutex());
    auto it = classes().find(class_key(name));
    if (it == classes().end())
        return FALSE;
    // The returned structure points at the caller's name string, and cbClsExtra and the menu name
    // come back empty.
    const WindowClass& c = *it->second;
    *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), c.style,    c.proc, 0,
                       c.wnd_extra,         c.instance, c.icon, c.cursor,
                       c.background,        nullptr,    name,   c.icon_small};
    return TRUE;
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Order of work: the window is validated and inserted under the tree lock, and top levels also
    // get a native window. Then come the create hook, WM_NCCREATE, the client-rect calculation and
    // WM_CREATE. WM_SIZE and WM_MOVE follow, and any initial maximize, minimize or show goes
    // through ShowWindow. A zero from WM_NCCREATE or -1 from WM_CREATE destroys the window and
    // returns null.
    ensure_driver();
    if (!class_name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Passing the desktop as parent creates a top-level window.
    if (parent == desktop_handle())
        parent = nullptr;
    bool child = style & WS_CHILD;
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(tree_mutex());
        auto it = classes().find(class_key(class_name));
        if (it == classes().end()) {
            SetLastError(1407); // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        Window* p = parent ? find_window(parent) : nullptr;
        if (child && !p) {
            SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
            return nullptr;
        }
        if (!ipc::allocate_handle(&hwnd, !child)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        w->hwnd = hwnd;
        w->cls = it->second;
        w->proc = it->second->proc;
        w->extra.assign(std::size_t(it->second->wnd_extra), 0);
        if (!child && !(style & WS_POPUP))
            style |= WS_CAPTION | WS_CLIPSIBLINGS; // overlapped windows always have a caption
        // The visible, minimized and maximized bits are held back and applied after WM_CREATE, so
        // the window never shows before it exists.
        w->style = style & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->ex_style = ex_style;
        w->text = title ? title : L"";
        w->queue = current_queue();
        w->tid = current_tid();
        w->icon_big = it->second->icon;
        w->icon_small = it->second->icon_small;
        // CW_USEDEFAULT in x also replaces y. Top levels default to 100,100 with a size of
        // 640x480; children get 0.
        if (x == CW_USEDEFAULT) {
            x = child ? 0 : 100;
            y = child ? 0 : 100;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : 640;
            height = child ? 0 : 480;
        }
        // Negative sizes clamp to 0, so right and bottom never fall before left and top.
        width = std::max(width, 0);
        height = std::max(height, 0);
        w->rect = RECT{x, y, x + width, y + height};
        // The client area equals the window rect until update_client_rect runs after WM_NCCREATE.
        w->client = w->rect;
        if (child) {
            w->parent = parent;
            // For children, the menu argument is the control id that GetDlgItem and GetDlgCtrlID
            // read.
            w->id = LONG_PTR(menu);
            // A new child goes below its siblings, as on Windows: creation order
            // is z-order, so a dialog's template order is its tab order.
            p->children.push_back(hwnd);
        } else {
            // A top level created with a parent is owned by that parent's top-level window. Only
            // top levels get a drawing surface, sized to the window.
            if (Window* o = top_level_of(p))
                w->owner = o->hwnd;
            w->surface = std::make_shared<gfx::Surface>(width, height);
        }
        // raw stays valid after the move because the map owns the same object.
        Window* raw = w.get();
        all_windows()[hwnd] = std::move(w);
        if (!child) {
            insert_in_z_order(top_levels(), hwnd, ex_style & WS_EX_TOPMOST);
            if (driver().create_window)
                raw->native = driver().create_window(reinterpret_cast<std::uintptr_t>(hwnd),
                                                     drv::Rect{x, y, x + width, y + height},
                                                     style & WS_POPUP, ex_style & WS_EX_TOOLWINDOW);
            if (raw->native && driver().set_title)
                driver().set_title(raw->native, raw->text.c_str());
            if (raw->native && (ex_style & WS_EX_TOPMOST) && driver().set_keep_above)
                driver().set_keep_above(raw->native, true);
            if (raw->native && driver().set_taskbar_entry)
                driver().set_taskbar_entry(raw->native, ex_style & WS_EX_APPWINDOW);
            if (Window* o = raw->owner ? find_window(raw->owner) : nullptr;
                raw->native && o && o->native && driver().set_owner)
                driver().set_owner(raw->native, o->native);
        }
    }
    // Runs outside the tree lock, before any message reaches the window.
    if (t_hook)
        t_hook(hwnd, t_hook_context);

    CREATESTRUCTW cs{param, instance, menu,        parent, height,     width,
                     y,     x,        LONG(style), title,  class_name, ex_style};
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, LPARAM(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    update_client_rect(hwnd, true);
    if (SendMessageW(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client{};
    POINT origin{};
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return nullptr; // destroyed itself while being created
        // Set only once WM_CREATE has succeeded.
        w->created = true;
        client = w->client;
        origin = POINT{w->client.left, w->client.top};
    }
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_MAXIMIZE);
    else if (style & WS_MINIMIZE)
        ShowWindow(hwnd, SW_MINIMIZE);
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    // Handlers run by ShowWindow may destroy the window, hence the final check.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Only the owning thread may destroy a window, and a repeat call during destruction returns TRUE
// at once. The window is hidden and its owned top levels destroyed. Capture, focus and activation
// inside the tree are dropped. Then WM_DESTROY goes top-down and WM_NCDESTROY bottom-up.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(1400);
            return FALSE;
        }
        if (w->tid != current_tid()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        // Owned windows are collected under the lock and destroyed after it is released, since
        // destroying them sends messages.
        for (HWND t : top_levels())
            if (Window* o = find_window(t); o && o->owner == hwnd)
                owned.push_back(t);
    }
    // Both tests are needed: a window hidden only because an ancestor is hidden still carries
    // WS_VISIBLE and must be hidden too.
    if (IsWindowVisible(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND o : owned)
        DestroyWindow(o);
    {
        ThreadQueue& q = *current_queue();
        if (q.capture && (q.capture == hwnd || IsChild(hwnd, q.capture)))
            ReleaseCapture();
        if (q.focus && (q.focus == hwnd || IsChild(hwnd, q.focus))) {
            HWND parent = GetParent(hwnd);
            q.focus = nullptr;
            if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
                q.focus = parent; // Windows hands focus back to the parent
        }
        if (q.active == hwnd)
            q.active = nullptr;
    }
    send_destroy_tree(hwnd);
    free_tree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd)
        return FALSE;
    // The desktop handle is always valid. Handles not in this process's tree are asked over ipc
    // and count only when remote_call reports them foreign and returns nonzero.
    if (hwnd == desktop_handle())
        return TRUE;
    {
        std::lock_guard lock(tree_mutex());
        if (find_window(hwnd))
            return TRUE;
    }
    bool foreign = false;
    LONG_PTR args[6]{};
    LRESULT r = ipc::remote_call(hwnd, ipc::op_is_window, 0, args, &foreign);
    return foreign && r ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w || !parent)
        return FALSE;
    // Walks parent links while each step is a child window, stopping at the first top level; a
    // window is never its own child.
    for (Window* p = find_window(w->parent); p && (w->style & WS_CHILD);
         w = p, p = find_window(p->parent))
        if (p->hwnd == parent)
            return TRUE;
    return FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w) {
        SetLastError(1400);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->ex_style));
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->user_data;
    case GWLP_ID:
        return w->id;
    case GWLP_HWNDPARENT:
        // Children report their parent, and top levels report their owner.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->cls->instance);
    default:
        // Non-negative indexes read a LONG_PTR from the class-sized extra bytes, copied with
        // memcpy because odd offsets may be misaligned. With 16 extra bytes and an 8-byte
        // LONG_PTR, indexes 0 to 8 work and 9 fails.
        if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, &w->extra[std::size_t(index)], sizeof v);
            return v;
        }
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

// Returns the previous value; a failure also returns 0, which only the last error tells apart from
// a stored 0.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w) {
        SetLastError(1400);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
        old = LONG(w->style);
        // Only the bits are stored; no frame recalculation or redraw happens here.
        w->style = DWORD(value);
        return old;
    case GWL_EXSTYLE:
        old = LONG(w->ex_style);
        w->ex_style = DWORD(value);
        return old;
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_USERDATA:
        old = w->user_data;
        w->user_data = value;
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // Only top-level windows change owner; for a child the old owner is returned and nothing
        // changes.
        if (!w->parent)
            w->owner = reinterpret_cast<HWND>(value);
        return old;
    default:
        if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            std::memcpy(&old, &w->extra[std::size_t(index)], sizeof old);
            std::memcpy(&w->extra[std::size_t(index)], &value, sizeof value);
            return old;
        }
        SetLastError(1413);
        return 0;
    }
}

LONG GetWindowLongW(HWND hwnd, int index) {
    return LONG(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    // Style values are zero-extended before widening, and SetWindowLongPtrW keeps only their low
    // 32 bits.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return LONG(SetWindowLongPtrW(hwnd, index, LONG_PTR(DWORD(value))));
    return LONG(SetWindowLongPtrW(hwnd, index, value));
}

DWORD GetClassLongW(HWND hwnd, int index) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    // Only the class style is exposed; every other index yields 0.
    return index == -26 /* GCL_STYLE */ ? w->cls->style : 0;
}

int GetClassNameW(HWND hwnd, LPWSTR out, int capacity) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w || !out || capacity <= 0)
        return 0;
    // Copies at most capacity-1 characters, always terminates, and returns the number copied.
    int n = std::min(int(w->cls->name.size()), capacity - 1);
    std::wmemcpy(out, w->cls->name.c_str(), std::size_t(n));
    out[n] = 0;
    return n;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    // Children return their parent, popups return their owner, and other top levels return null.
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    Window* p = find_window(parent);
    // Succeeds only for an existing child moving to another existing window. Style flags and the
    // top-level list are left untouched.
    if (!w || !w->parent || !p || p->hwnd == hwnd)
        return nullptr; // only moving children between windows is supported
    Window* old = find_window(w->parent);
    HWND prev = w->parent;
    if (old)
        std::erase(old->children, hwnd);
    // A new child goes below its siblings, as on Windows: creation order
    // is z-order, so a dialog's template order is its tab order.
    p->children.push_back(hwnd);
    w->parent = parent;
    return prev;
}

HWND GetDesktopWindow() {
    return desktop_handle();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    // GA_ROOT climbs to the top level. GA_ROOTOWNER then follows owner links until one is not
    // found. Any other flag gives null.
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent : desktop_handle();
    case GA_ROOT:
        return top_level_of(w)->hwnd;
    case GA_ROOTOWNER: {
        Window* t = top_level_of(w);
        while (Window* o = find_window(t->owner))
            t = o;
        return t->hwnd;
    }
    }
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard lock(tree_mutex());
    if (hwnd == desktop_handle())
        return cmd == GW_CHILD && !top_levels().empty() ? top_levels().front() : nullptr;
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    Window* p = find_window(w->parent);
    // Siblings come from the parent's child list or the top-level list; the front of either list
    // is the top of the z-order.
    const std::vector<HWND>& sib = p ? p->children : top_levels();
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front();
    case GW_HWNDLAST:
        return sib.back();
    case GW_HWNDNEXT:
        return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == sib.begin() ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : desktop_handle(), GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(dialog);
    if (!w)
        return nullptr;
    // Searches direct children only, returning the first with a matching id.
    for (HWND c : w->children)
        if (Window* cw = find_window(c); cw && cw->id == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title) {
    std::lock_guard lock(tree_mutex());
    // Searches top levels only, in z-order. The class comparison ignores case, the title
    // comparison is exact, and a null argument matches anything.
    for (HWND t : top_levels()) {
        Window* w = find_window(t);
        if (!w)
            continue;
        if (class_name && class_key(class_name) != class_key(w->cls->name.c_str()))
            continue;
        if (title && w->text != title)
            continue;
        return t;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    if (process_id)
        *process_id = DWORD(::getpid());
    return w->tid;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param) {
    std::vector<HWND> all;
    {
        std::lock_guard lock(tree_mutex());
        // Walks depth-first in pre-order; children are pushed reversed so the first child pops
        // first. For A with children B and C, where B has child D, the order is B, D, C. The list
        // is a snapshot: callbacks run unlocked, and windows destroyed meanwhile are skipped.
        std::vector<HWND> stack;
        if (Window* w = find_window(parent))
            stack.assign(w->children.rbegin(), w->children.rend());
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            all.push_back(h);
            if (Window* c = find_window(h))
                stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
        }
    }
    for (HWND h : all)
        if (IsWindow(h) && !fn(h, param))
            return FALSE;
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    // The buffer is cleared first, so an unanswered WM_GETTEXT leaves an empty string.
    out[0] = 0;
    return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(capacity), LPARAM(out)));
}

int GetWindowTextLengthW(HWND hwnd) {
    return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    // A null text is sent as an empty string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : L"")) ? TRUE : FALSE;
}
