/*
 * A driver with no screen or input devices: each window entry records what it was asked into one
 * process-wide State behind a mutex, and the functions after the driver table let a test read that
 * record back and feed input in. Input is found by the window layer's HWND, turned into a native
 * id through the cookie map, and handed to the registered event sink with the lock already
 * released. Time is a virtual clock that moves only through advance_clock. Menus, message boxes
 * and file choices answer from queues the test fills beforehand, and everything they show is kept
 * for inspection.
 */
#include "drivers/headless/headless.h"
#include "drivers/headless/views.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace tv::headless {
namespace {

using drv::NativeWindow;

// Per-window record; `pixels` holds 32-bit values row by row with `width` as the row length.
struct Window {
    std::uintptr_t cookie = 0;
    WindowState state;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // presented image, width * height
};

// A registered hot key; two entries may not share the same mods and vk, nor the same owner and id.
struct HotKey {
    std::uintptr_t owner;
    int id;
    unsigned mods, vk;
};

// Shared by the driver entries and the test functions alike; every access goes through `mu`.
struct State {
    std::mutex mu;
    const drv::EventSink* sink = nullptr;
    // Virtual milliseconds, starting at 1000; reset sets them back to it.
    std::uint64_t clock = 1000;
    // Starts at 1 because native_of returns 0 for an unknown cookie, and the input functions treat
    // 0 as no window.
    NativeWindow next_id = 1;
    std::map<NativeWindow, Window> windows;
    // Cookie to native id, so that input given by HWND reaches the right window.
    std::map<std::uintptr_t, NativeWindow> by_cookie;
    std::optional<Drag> drag;
    drv::Cursor cursor = drv::Cursor::arrow;
    int cursor_x = 0, cursor_y = 0;
    std::vector<TrayState> tray;
    std::vector<HotKey> hotkeys;
    // Key combinations claimed by another program; register_hotkey refuses them.
    std::vector<std::pair<unsigned, unsigned>> taken;
    std::optional<std::wstring> clipboard;
    // Answers queued by the test, taken from the front one per call.
    std::deque<unsigned> menu_script;
    std::deque<int> box_script;
    std::deque<std::optional<std::wstring>> choice_script;
    // What was shown, kept in call order for the test to inspect.
    std::vector<MenuShown> menus;
    std::vector<std::wstring> boxes;
};

// Built on first use and never destroyed before exit.
State& st() {
    static State s;
    return s;
}

using detail::native_of;

// Copies the pointer under the lock so the caller can call the sink without holding it.
const drv::EventSink* sink() {
    std::lock_guard lock(st().mu);
    return st().sink;
}

std::uint64_t clock_now() {
    std::lock_guard lock(st().mu);
    return st().clock;
}

// The caller must hold `mu`; the pointer stays valid until that window's map entry is erased.
Window* find(NativeWindow w) {
    auto it = st().windows.find(w);
    return it == st().windows.end() ? nullptr : &it->second;
}

// --- Driver entries ------------------------------------------------------------

bool d_init(const drv::EventSink* s) {
    std::lock_guard lock(st().mu);
    st().sink = s;
    return true;
}

void d_shutdown() {
    std::lock_guard lock(st().mu);
    st().sink = nullptr;
}

std::uint64_t d_now() {
    return clock_now();
}

// The popup and tool flags have no effect here; a reused cookie is remapped to the newest id.
NativeWindow d_create(std::uintptr_t cookie, drv::Rect r, bool, bool) {
    std::lock_guard lock(st().mu);
    NativeWindow id = st().next_id++;
    Window& w = st().windows[id];
    w.cookie = cookie;
    w.state.exists = true;
    w.state.rect = r;
    st().by_cookie[cookie] = id;
    return id;
}

// The window's records go under the lock; its views are dropped after the lock is released.
void d_destroy(NativeWindow id) {
    {
        std::lock_guard lock(st().mu);
        if (Window* w = find(id)) {
            st().by_cookie.erase(w->cookie);
            st().windows.erase(id);
        }
    }
    detail::drop_views_of(id);
}

void d_show(NativeWindow id, bool visible, bool) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.visible = visible;
}

void d_move(NativeWindow id, drv::Rect r) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.rect = r;
}

void d_title(NativeWindow id, const wchar_t* title) {
    std::lock_guard lock(st().mu);
    // A null title is stored as empty.
    if (Window* w = find(id))
        w->state.title = title ? title : L"";
}

void d_shape(NativeWindow id, const drv::Rect* rects, int count) {
    std::lock_guard lock(st().mu);
    // A negative count becomes zero, so the shape is cleared.
    if (Window* w = find(id))
        w->state.shape.assign(rects, rects + std::max(count, 0));
}

void d_keep_above(NativeWindow id, bool above) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.keep_above = above;
}

void d_set_owner(NativeWindow id, NativeWindow owner) {
    std::lock_guard lock(st().mu);
    Window* w = find(id);
    Window* o = find(owner);
    // The owner is recorded as its cookie; an unknown owner id records null.
    if (w)
        w->state.owner = o ? reinterpret_cast<HWND>(o->cookie) : nullptr;
}

void d_set_taskbar_entry(NativeWindow id, bool shown) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.taskbar_entry = shown;
}

void d_set_text_caret(NativeWindow id, drv::Rect r) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.text_caret = r;
}

void d_iconify(NativeWindow id, bool iconic) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.iconic = iconic;
}

void d_maximize(NativeWindow id, bool maximized) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        w->state.maximized = maximized;
}

void d_raise(NativeWindow id) {
    std::lock_guard lock(st().mu);
    // Counts calls so a test can check that a raise happened.
    if (Window* w = find(id))
        w->state.raises++;
}

void d_present(NativeWindow id, const std::uint8_t* pixels, int stride, int width, int height,
               drv::Rect dirty) {
    std::lock_guard lock(st().mu);
    Window* w = find(id);
    if (!w)
        return;
    // On a size change the overlapping top-left block is kept and the rest starts at zero: going
    // from 100x50 to 80x60 copies rows 0 to 49, columns 0 to 79, and leaves rows 50 to 59 zero.
    if (w->width != width || w->height != height) {
        std::vector<std::uint32_t> fresh(std::size_t(std::max(width, 0)) * std::max(height, 0));
        for (int y = 0; y < std::min(height, w->height); ++y)
            for (int x = 0; x < std::min(width, w->width); ++x)
                fresh[std::size_t(y) * width + x] = w->pixels[std::size_t(y) * w->width + x];
        w->pixels.swap(fresh);
        w->width = width;
        w->height = height;
    }
    // The dirty rectangle is clipped to the image: {-5, 10, 200, 20} on a 100-wide image copies
    // columns 0 to 99 of rows 10 to 19, 400 bytes a row; an empty or inverted rectangle copies
    // nothing.
    int l = std::max(dirty.left, 0), t = std::max(dirty.top, 0);
    int r = std::min(dirty.right, width), b = std::min(dirty.bottom, height);
    for (int y = t; y < b; ++y)
        std::memcpy(&w->pixels[std::size_t(y) * width + l],
                    pixels + std::ptrdiff_t(y) * stride + l * 4,
                    std::size_t(std::max(r - l, 0)) * 4);
    w->state.presents++;
    // The rectangle as given, before clipping.
    w->state.last_dirty = dirty;
}

void d_move_drag(NativeWindow id, int x, int y) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        st().drag = Drag{reinterpret_cast<HWND>(w->cookie), false, drv::Edge::left, x, y};
}

void d_resize_drag(NativeWindow id, drv::Edge e, int x, int y) {
    std::lock_guard lock(st().mu);
    if (Window* w = find(id))
        st().drag = Drag{reinterpret_cast<HWND>(w->cookie), true, e, x, y};
}

void d_set_cursor(drv::Cursor c) {
    std::lock_guard lock(st().mu);
    st().cursor = c;
}

// Reports the last position set by set_cursor_pos or by mouse_move; it never fails.
bool d_get_cursor_pos(int* x, int* y) {
    std::lock_guard lock(st().mu);
    *x = st().cursor_x;
    *y = st().cursor_y;
    return true;
}

void d_set_cursor_pos(int x, int y) {
    std::lock_guard lock(st().mu);
    st().cursor_x = x;
    st().cursor_y = y;
}

// A fixed 1920x1080 screen whose work area leaves 40 pixels at the bottom, at 96 dpi.
drv::Rect d_screen() {
    return {0, 0, 1920, 1080};
}
drv::Rect d_work_area() {
    return {0, 0, 1920, 1040};
}
int d_dpi() {
    return 96;
}

// A second icon with the same owner and id is refused.
bool d_tray_add(const drv::TrayIcon* icon) {
    std::lock_guard lock(st().mu);
    for (const TrayState& t : st().tray)
        if (t.owner == reinterpret_cast<HWND>(icon->owner) && t.id == icon->id)
            return false;
    st().tray.push_back({reinterpret_cast<HWND>(icon->owner), icon->id, icon->callback_message,
                         icon->tip ? icon->tip : L""});
    return true;
}

// A null tip or a zero callback message leaves the old value in place.
bool d_tray_modify(const drv::TrayIcon* icon) {
    std::lock_guard lock(st().mu);
    for (TrayState& t : st().tray)
        if (t.owner == reinterpret_cast<HWND>(icon->owner) && t.id == icon->id) {
            if (icon->tip)
                t.tip = icon->tip;
            if (icon->callback_message)
                t.callback_message = icon->callback_message;
            return true;
        }
    return false;
}

bool d_tray_delete(std::uintptr_t owner, unsigned id) {
    std::lock_guard lock(st().mu);
    auto& v = st().tray;
    auto it = std::find_if(v.begin(), v.end(), [&](const TrayState& t) {
        return t.owner == reinterpret_cast<HWND>(owner) && t.id == id;
    });
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

// Fails if the combination is taken elsewhere, is already registered by any owner, or the owner
// already uses this id.
bool d_register_hotkey(std::uintptr_t owner, int id, unsigned mods, unsigned vk) {
    std::lock_guard lock(st().mu);
    for (auto& t : st().taken)
        if (t.first == mods && t.second == vk)
            return false;
    for (const HotKey& h : st().hotkeys)
        if ((h.mods == mods && h.vk == vk) || (h.owner == owner && h.id == id))
            return false;
    st().hotkeys.push_back({owner, id, mods, vk});
    return true;
}

bool d_unregister_hotkey(std::uintptr_t owner, int id) {
    std::lock_guard lock(st().mu);
    auto& v = st().hotkeys;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const HotKey& h) { return h.owner == owner && h.id == id; });
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

// Each item is copied with its text pointer nulled and the text kept as its own string, so the
// record does not point into the caller's memory; with no scripted answer the menu returns 0.
unsigned d_popup_menu(NativeWindow, const drv::MenuItem* items, int count, int x, int y) {
    std::lock_guard lock(st().mu);
    MenuShown shown;
    for (int i = 0; i < count; ++i) {
        shown.items.push_back(items[i]);
        shown.items.back().text = nullptr;
        shown.texts.emplace_back(items[i].text ? items[i].text : L"");
    }
    shown.x = x;
    shown.y = y;
    st().menus.push_back(std::move(shown));
    if (st().menu_script.empty())
        return 0;
    unsigned id = st().menu_script.front();
    st().menu_script.pop_front();
    return id;
}

int d_message_box(NativeWindow, const wchar_t* text, const wchar_t*, unsigned) {
    std::lock_guard lock(st().mu);
    st().boxes.emplace_back(text ? text : L"");
    if (st().box_script.empty())
        return 2; // IDCANCEL: nobody answered
    int b = st().box_script.front();
    st().box_script.pop_front();
    return b;
}

bool d_set_clipboard(const wchar_t* text) {
    std::lock_guard lock(st().mu);
    st().clipboard = std::wstring(text ? text : L"");
    return true;
}

// Returns -1 when nothing was ever set; otherwise the full length even when truncated: "hello"
// with capacity 3 writes "he" and a terminator and returns 5. With a null buffer or capacity 0
// only the length comes back.
int d_get_clipboard(wchar_t* out, int capacity) {
    std::lock_guard lock(st().mu);
    if (!st().clipboard)
        return -1;
    const std::wstring& s = *st().clipboard;
    if (out && capacity > 0) {
        std::size_t n = std::min<std::size_t>(s.size(), std::size_t(capacity - 1));
        std::wmemcpy(out, s.data(), n);
        out[n] = 0;
    }
    return int(s.size());
}

// A scripted nullopt stands for a cancelled dialog; like a path too long for the buffer, it is
// still consumed and the call fails. A path of 5 characters needs capacity 6 for its terminator.
bool take_choice(wchar_t* out, int capacity) {
    std::lock_guard lock(st().mu);
    if (st().choice_script.empty())
        return false;
    std::optional<std::wstring> c = st().choice_script.front();
    st().choice_script.pop_front();
    if (!c || capacity <= 0 || c->size() >= std::size_t(capacity))
        return false;
    std::wmemcpy(out, c->c_str(), c->size() + 1);
    return true;
}

// Both choosers answer from the same queue; the flag, title and filter are ignored.
bool d_choose_file(NativeWindow, bool, const wchar_t*, const wchar_t*, wchar_t* out, int capacity) {
    return take_choice(out, capacity);
}

bool d_choose_folder(NativeWindow, const wchar_t*, wchar_t* out, int capacity) {
    return take_choice(out, capacity);
}

// Marks the clock as virtual and adds the view entries from the headless views.
drv::Driver make_driver() {
    drv::Driver d;
    d.name = "headless";
    d.init = d_init;
    d.shutdown = d_shutdown;
    d.now_ms = d_now;
    d.virtual_clock = true;
    d.create_window = d_create;
    d.destroy_window = d_destroy;
    d.show_window = d_show;
    d.move_window = d_move;
    d.set_title = d_title;
    d.set_shape = d_shape;
    d.set_keep_above = d_keep_above;
    d.set_owner = d_set_owner;
    d.set_taskbar_entry = d_set_taskbar_entry;
    d.set_text_caret = d_set_text_caret;
    d.iconify = d_iconify;
    d.maximize = d_maximize;
    d.raise = d_raise;
    d.present = d_present;
    d.begin_move_drag = d_move_drag;
    d.begin_resize_drag = d_resize_drag;
    d.set_cursor = d_set_cursor;
    d.get_cursor_pos = d_get_cursor_pos;
    d.set_cursor_pos = d_set_cursor_pos;
    d.screen_rect = d_screen;
    d.work_area = d_work_area;
    d.dpi = d_dpi;
    d.tray_add = d_tray_add;
    d.tray_modify = d_tray_modify;
    d.tray_delete = d_tray_delete;
    d.register_hotkey = d_register_hotkey;
    d.unregister_hotkey = d_unregister_hotkey;
    d.popup_menu = d_popup_menu;
    d.message_box = d_message_box;
    d.set_clipboard_text = d_set_clipboard;
    d.get_clipboard_text = d_get_clipboard;
    d.choose_file = d_choose_file;
    d.choose_folder = d_choose_folder;
    detail::fill_view_entries(d);
    return d;
}

} // namespace

// Built once on first call and shared by every caller.
const drv::Driver* driver() {
    static const drv::Driver d = make_driver();
    return &d;
}

// Cookie lookups are done under the lock; the sink is always called without it,
// because the window layer may call back into the driver from the sink.
NativeWindow detail::native_of(HWND top) {
    std::lock_guard lock(st().mu);
    auto it = st().by_cookie.find(reinterpret_cast<std::uintptr_t>(top));
    return it == st().by_cookie.end() ? 0 : it->second;
}

// Views are reset before the lock is taken. The sink, next_id and the cursor position are kept, so
// native ids keep growing across resets.
void reset() {
    detail::reset_views();
    std::lock_guard lock(st().mu);
    State& s = st();
    s.clock = 1000;
    s.windows.clear();
    s.by_cookie.clear();
    s.drag.reset();
    s.cursor = drv::Cursor::arrow;
    s.tray.clear();
    s.hotkeys.clear();
    s.taken.clear();
    s.clipboard.reset();
    s.menu_script.clear();
    s.box_script.clear();
    s.choice_script.clear();
    s.menus.clear();
    s.boxes.clear();
}

std::uint64_t now_ms() {
    return clock_now();
}

// The sink hears of the change after the lock is released, so its handler may read the clock or
// call back into the driver.
void advance_clock(std::uint64_t ms) {
    {
        std::lock_guard lock(st().mu);
        st().clock += ms;
    }
    if (const drv::EventSink* s = sink(); s && s->clock_changed)
        s->clock_changed();
}

// The cursor's screen position follows the window's rect plus the client point, even when no sink
// is set.
void mouse_move(HWND top, int x, int y, unsigned mods) {
    NativeWindow w = native_of(top);
    {
        std::lock_guard lock(st().mu);
        if (Window* win = find(w)) {
            st().cursor_x = win->state.rect.left + x;
            st().cursor_y = win->state.rect.top + y;
        }
    }
    if (const drv::EventSink* s = sink(); w && s && s->pointer_move)
        s->pointer_move(w, x, y, mods, clock_now());
}

void mouse_button(HWND top, drv::MouseButton b, bool down, int x, int y, unsigned mods) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->pointer_button)
        s->pointer_button(w, b, down, x, y, mods, clock_now());
}

// Move, press, release in that order, all at the same clock time.
void click(HWND top, int x, int y, drv::MouseButton b) {
    mouse_move(top, x, y);
    mouse_button(top, b, true, x, y);
    mouse_button(top, b, false, x, y);
}

void wheel(HWND top, int delta, int x, int y, unsigned mods) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->pointer_wheel)
        s->pointer_wheel(w, delta, x, y, mods, clock_now());
}

void mouse_leave(HWND top) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->pointer_leave)
        s->pointer_leave(w, clock_now());
}

void key(HWND top, unsigned vk, bool down, unsigned mods, char32_t ch) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->key)
        s->key(w, vk, down, mods, ch, clock_now());
}

// Each wchar_t is sent as its own text event, all with the same clock time.
void type_text(HWND top, const std::wstring& text) {
    NativeWindow w = native_of(top);
    const drv::EventSink* s = sink();
    if (!w || !s || !s->text)
        return;
    for (wchar_t c : text)
        s->text(w, char32_t(c), clock_now());
}

void focus(HWND top, bool in) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->focus)
        s->focus(w, in);
}

void request_close(HWND top) {
    NativeWindow w = native_of(top);
    if (const drv::EventSink* s = sink(); w && s && s->close_request)
        s->close_request(w);
}

// Records the new rect first so the window layer, when told, reads the same geometry back from the
// driver.
void configure(HWND top, int x, int y, int width, int height) {
    NativeWindow w = native_of(top);
    {
        std::lock_guard lock(st().mu);
        if (Window* win = find(w))
            win->state.rect = {x, y, x + width, y + height};
    }
    if (const drv::EventSink* s = sink(); w && s && s->configure)
        s->configure(w, x, y, width, height);
}

// Same order as configure: the record changes before the sink is told.
void change_state(HWND top, bool iconic, bool maximized) {
    NativeWindow w = native_of(top);
    {
        std::lock_guard lock(st().mu);
        if (Window* win = find(w)) {
            win->state.iconic = iconic;
            win->state.maximized = maximized;
        }
    }
    if (const drv::EventSink* s = sink(); w && s && s->window_state)
        s->window_state(w, iconic, maximized);
}

// An unknown window gives a value-initialised WindowState.
WindowState window_state(HWND top) {
    NativeWindow w = native_of(top);
    std::lock_guard lock(st().mu);
    Window* win = find(w);
    return win ? win->state : WindowState{};
}

// Returns 0 for an unknown window or a point outside the last presented image.
std::uint32_t presented_pixel(HWND top, int x, int y) {
    NativeWindow w = native_of(top);
    std::lock_guard lock(st().mu);
    Window* win = find(w);
    if (!win || x < 0 || y < 0 || x >= win->width || y >= win->height)
        return 0;
    return win->pixels[std::size_t(y) * win->width + x];
}

std::optional<Drag> last_drag() {
    std::lock_guard lock(st().mu);
    return st().drag;
}

drv::Cursor cursor() {
    std::lock_guard lock(st().mu);
    return st().cursor;
}

void set_cursor_pos(int x, int y) {
    d_set_cursor_pos(x, y);
}

std::vector<TrayState> tray() {
    std::lock_guard lock(st().mu);
    return st().tray;
}

// Only an icon added with a nonzero callback message can fire; returns false when there is no such
// icon or no tray handler.
bool tray_event(HWND owner, unsigned id, unsigned mouse_message) {
    unsigned callback = 0;
    {
        std::lock_guard lock(st().mu);
        for (const TrayState& t : st().tray)
            if (t.owner == owner && t.id == id)
                callback = t.callback_message;
    }
    const drv::EventSink* s = sink();
    if (!callback || !s || !s->tray)
        return false;
    s->tray(reinterpret_cast<std::uintptr_t>(owner), id, callback, mouse_message);
    return true;
}

// At most one registration can match, since register_hotkey refuses a combination already held.
void press_hotkey(unsigned mods, unsigned vk) {
    std::optional<HotKey> hit;
    {
        std::lock_guard lock(st().mu);
        for (const HotKey& h : st().hotkeys)
            if (h.mods == mods && h.vk == vk)
                hit = h;
    }
    if (const drv::EventSink* s = sink(); hit && s && s->hotkey)
        s->hotkey(hit->owner, hit->id, mods, vk);
}

// Affects only later registrations; one already made keeps working.
void take_hotkey_elsewhere(unsigned mods, unsigned vk) {
    std::lock_guard lock(st().mu);
    st().taken.emplace_back(mods, vk);
}

// Gives empty text when nothing was set, where d_get_clipboard returns -1.
std::wstring clipboard_text() {
    std::lock_guard lock(st().mu);
    return st().clipboard.value_or(L"");
}

void set_clipboard_text(const std::wstring& text) {
    d_set_clipboard(text.c_str());
}

// Answers are used first in, first out, one per menu shown.
void script_menu(unsigned id) {
    std::lock_guard lock(st().mu);
    st().menu_script.push_back(id);
}

void script_message_box(int button) {
    std::lock_guard lock(st().mu);
    st().box_script.push_back(button);
}

void script_choice(std::optional<std::wstring> path) {
    std::lock_guard lock(st().mu);
    st().choice_script.push_back(std::move(path));
}

std::vector<MenuShown> menus_shown() {
    std::lock_guard lock(st().mu);
    return st().menus;
}

std::vector<std::wstring> message_boxes_shown() {
    std::lock_guard lock(st().mu);
    return st().boxes;
}

} // namespace tv::headless
