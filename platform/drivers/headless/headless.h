// The headless driver: windows without a display. Everything a display would
// show or ask is kept in memory, and tests drive it through this API: inject
// pointer, key and text input, read what each window presented, read the tray
// and the clipboard, answer menus, message boxes and choosers with scripted
// answers, and move the test clock (timers never wait on real time here).
#pragma once

#include "base/types.h"
#include "drivers/driver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::headless {

const drv::Driver* driver();

// Clears windows, scripts, tray, hot keys and clipboard; the clock restarts at
// 1000 ms. Call only while no window exists (the window layer keeps its own).
void reset();

// --- Clock ---------------------------------------------------------------------
std::uint64_t now_ms();
void advance_clock(std::uint64_t ms);

// --- Input (coordinates relative to the top-level window's top-left corner) -----
void mouse_move(HWND top, int x, int y, unsigned mods = 0);
void mouse_button(HWND top, drv::MouseButton b, bool down, int x, int y, unsigned mods = 0);
void click(HWND top, int x, int y, drv::MouseButton b = drv::MouseButton::left);
void wheel(HWND top, int delta, int x, int y, unsigned mods = 0);
void mouse_leave(HWND top);
void key(HWND top, unsigned vk, bool down, unsigned mods = 0, char32_t ch = 0);
void type_text(HWND top, const std::wstring& text);
void focus(HWND top, bool in);
void request_close(HWND top);
// A drag the display finished: the window now sits at the given rectangle.
void configure(HWND top, int x, int y, int width, int height);
// The user minimised, maximised or restored the window through the display.
void change_state(HWND top, bool iconic, bool maximized);

// --- What the display shows --------------------------------------------------------
struct WindowState {
    bool exists = false;
    bool visible = false;
    bool keep_above = false;
    bool iconic = false;
    bool maximized = false;
    drv::Rect rect;
    std::wstring title;
    std::vector<drv::Rect> shape; // empty: rectangular
    int presents = 0;             // number of present calls
    drv::Rect last_dirty;
    int raises = 0;
    HWND owner = nullptr;      // the owner's window, kept below this one
    bool taskbar_entry = true; // as the window layer last asked
    drv::Rect text_caret;      // where the focused text field's caret was last shown
};
WindowState window_state(HWND top);
// Pixel (BGRA word) of the presented image; 0 outside it.
std::uint32_t presented_pixel(HWND top, int x, int y);

struct Drag {
    HWND window = nullptr;
    bool resize = false;
    drv::Edge edge = drv::Edge::left;
    int x = 0, y = 0;
};
std::optional<Drag> last_drag();
drv::Cursor cursor();
void set_cursor_pos(int x, int y);

// --- Shell -------------------------------------------------------------------------
struct TrayState {
    HWND owner = nullptr;
    unsigned id = 0;
    unsigned callback_message = 0;
    std::wstring tip;
};
std::vector<TrayState> tray();
// The user acts on a tray icon: the owner gets its callback message.
bool tray_event(HWND owner, unsigned id, unsigned mouse_message);

// Hot keys: pressing delivers WM_HOTKEY to the registering window; a combination
// taken by "another program" makes registration fail.
void press_hotkey(unsigned mods, unsigned vk);
void take_hotkey_elsewhere(unsigned mods, unsigned vk);

std::wstring clipboard_text();
void set_clipboard_text(const std::wstring& text);

// Scripted answers, consumed in order; without a script menus answer 0,
// message boxes IDCANCEL (2) and choosers cancel.
void script_menu(unsigned id);
void script_message_box(int button);
void script_choice(std::optional<std::wstring> path);
struct MenuShown {
    std::vector<drv::MenuItem> items; // texts not kept
    std::vector<std::wstring> texts;
    int x = 0, y = 0;
};
std::vector<MenuShown> menus_shown();
std::vector<std::wstring> message_boxes_shown();

// --- Native child views ------------------------------------------------------------
struct ViewState {
    bool exists = false;
    std::string kind;
    drv::Rect rect; // window coordinates
    bool visible = false;
    // A "browser" view: what its host asked of it.
    std::vector<std::wstring> navigations;
    int reloads = 0;
    drv::WebOptions options;
};
ViewState view_state(std::uintptr_t view);
// The views placed in a top-level window, oldest first.
std::vector<std::uintptr_t> views_of(HWND top);

// The page's side of a "browser" view: each reports to the view's listener as
// a real view would and returns false when no listener takes it.
bool page_loaded(std::uintptr_t view, const std::wstring& url, bool failed = false);
bool page_opens_window(std::uintptr_t view, const std::wstring& url);
bool page_status_text(std::uintptr_t view, const std::wstring& text);
bool page_script_error(std::uintptr_t view, const std::wstring& message, const std::wstring& url,
                       int line, int column);
// The listener's answer: true when the host took the dialog.
bool page_script_dialog(std::uintptr_t view, drv::ScriptDialog kind, const std::wstring& message);
// A right click at (x, y) of the view; true when the host took it (no menu).
bool page_context_menu(std::uintptr_t view, int x, int y);

} // namespace tv::headless
