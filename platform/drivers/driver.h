// The display driver table: the narrow seam between the window layer and
// whatever shows windows (a GTK display, or nothing at all in tests). The
// window layer calls down through `Driver`; the driver reports events up
// through the `EventSink` the window layer installs. Every entry may be null;
// a null entry means "nothing to do" (or "not available" where a result is
// expected), so a driver fills in only what its display offers.
#pragma once

#include <cstdint>

namespace tv::drv {

inline constexpr std::uint32_t kDriverVersion = 4;

// The driver's own name for a top-level window; 0 is "none".
using NativeWindow = std::uintptr_t;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class Cursor : int {
    arrow,
    hand,
    ibeam,
    wait,
    cross,
    size_we,
    size_ns,
    size_nwse,
    size_nesw,
    size_all,
    no
};

// Where a resize drag grabs the window (the non-client hit codes of the edges).
enum class Edge : int {
    left = 10,
    right,
    top,
    top_left,
    top_right,
    bottom,
    bottom_left,
    bottom_right
};

enum class MouseButton : int { left = 1, right = 2, middle = 3 };

// Modifier bits of input events.
inline constexpr unsigned kModShift = 1, kModControl = 2, kModAlt = 4;

struct MenuItem {
    unsigned id = 0; // command id; 0 with separator set for a separator line
    const wchar_t* text = nullptr;
    bool separator = false;
    bool checked = false;
    bool disabled = false;
};

// What a web view (a child view of kind "browser") tells its host. Every
// entry is called on the thread that runs the display (the window layer's
// user-interface thread) and may be null. Texts are valid during the call.
enum class ScriptDialog : int { alert, confirm, prompt };
struct WebListener {
    void* context = nullptr;
    // A top-level page finished loading, or failed to (no server, a refused
    // connection, a bad address): the view then shows an empty page, never an
    // error page of its own. `url` is the address that was asked for.
    void (*load_finished)(void* context, const wchar_t* url, bool failed) = nullptr;
    // The page asked for a new window (a link with a target, window.open):
    // the view opens none and reports the address.
    void (*new_window)(void* context, const wchar_t* url) = nullptr;
    // The address of the link under the pointer; empty when it leaves links.
    void (*status_text)(void* context, const wchar_t* text) = nullptr;
    // An uncaught script error; the page's scripts run on.
    void (*script_error)(void* context, const wchar_t* message, const wchar_t* url, int line,
                         int column) = nullptr;
    // alert, confirm or prompt: true when the host took it (the view shows no
    // dialog; confirm and prompt then answer as cancelled), false to let the
    // view show its own.
    bool (*script_dialog)(void* context, ScriptDialog kind, const wchar_t* message) = nullptr;
    // A right click at (x, y) in the view: true when the host took it (the
    // view shows no menu of its own).
    bool (*context_menu)(void* context, int x, int y) = nullptr;
};

struct WebOptions {
    bool context_menu = true; // false: a right click shows no menu
    bool scroll_bars = true;  // false: the page neither shows scroll bars nor scrolls
};

struct TrayIcon {
    std::uintptr_t owner = 0; // the window layer's cookie (an HWND value)
    unsigned id = 0;
    unsigned callback_message = 0;
    const wchar_t* tip = nullptr;
    std::uintptr_t icon = 0;
};

// Events a driver reports. Coordinates are relative to the top-left corner of
// the top-level window (its non-client frame included); `time_ms` is on the
// driver's clock. Each entry may be called from any thread.
struct EventSink {
    void (*pointer_move)(NativeWindow w, int x, int y, unsigned mods,
                         std::uint64_t time_ms) = nullptr;
    void (*pointer_button)(NativeWindow w, MouseButton b, bool down, int x, int y, unsigned mods,
                           std::uint64_t time_ms) = nullptr;
    void (*pointer_wheel)(NativeWindow w, int delta, int x, int y, unsigned mods,
                          std::uint64_t time_ms) = nullptr;
    void (*pointer_leave)(NativeWindow w, std::uint64_t time_ms) = nullptr;
    // vk is the virtual-key code; ch the character the key types, which
    // TranslateMessage turns into WM_CHAR. A key whose text an input method
    // composes reports ch 0 and the text through `text` instead.
    void (*key)(NativeWindow w, unsigned vk, bool down, unsigned mods, char32_t ch,
                std::uint64_t time_ms) = nullptr;
    // Committed text of the input method, one code point at a time.
    void (*text)(NativeWindow w, char32_t ch, std::uint64_t time_ms) = nullptr;
    void (*focus)(NativeWindow w, bool in) = nullptr;
    // The display moved or resized the window (a drag, the window manager).
    void (*configure)(NativeWindow w, int x, int y, int width, int height) = nullptr;
    void (*close_request)(NativeWindow w) = nullptr;
    // The display minimised, maximised or restored the window by itself (the
    // task bar, a window-manager key), not because the window layer asked.
    void (*window_state)(NativeWindow w, bool iconic, bool maximized) = nullptr;
    void (*hotkey)(std::uintptr_t owner, int id, unsigned mods, unsigned vk) = nullptr;
    void (*tray)(std::uintptr_t owner, unsigned id, unsigned callback_message,
                 unsigned mouse_message) = nullptr;
    // The clock moved (a test clock); timers are due again.
    void (*clock_changed)() = nullptr;
};

struct Driver {
    std::uint32_t version = kDriverVersion;
    const char* name = "null";

    bool (*init)(const EventSink* sink) = nullptr;
    void (*shutdown)() = nullptr;

    // Time in milliseconds on the driver's clock. A driver with a test clock
    // sets `virtual_clock`: waits for timers then never sleep on real time.
    std::uint64_t (*now_ms)() = nullptr;
    bool virtual_clock = false;

    // Event pump of the display: a descriptor that becomes readable when events
    // wait, and the call that hands them to the sink. -1 when there is none.
    int (*event_fd)() = nullptr;
    void (*dispatch_events)() = nullptr;

    // Top-level windows. `cookie` is the window layer's handle, handed back by
    // the test API of the headless driver.
    NativeWindow (*create_window)(std::uintptr_t cookie, Rect r, bool popup, bool tool) = nullptr;
    void (*destroy_window)(NativeWindow w) = nullptr;
    void (*show_window)(NativeWindow w, bool visible, bool activate) = nullptr;
    void (*move_window)(NativeWindow w, Rect r) = nullptr;
    void (*set_title)(NativeWindow w, const wchar_t* title) = nullptr;
    void (*set_icon)(NativeWindow w, std::uintptr_t icon, bool big) = nullptr;
    // Shape as rectangles in window coordinates; count 0 removes the shape.
    void (*set_shape)(NativeWindow w, const Rect* rects, int count) = nullptr;
    void (*set_keep_above)(NativeWindow w, bool above) = nullptr;
    void (*iconify)(NativeWindow w, bool iconic) = nullptr;
    void (*maximize)(NativeWindow w, bool maximized) = nullptr;
    void (*raise)(NativeWindow w) = nullptr;
    // Shows the part `dirty` of a window's BGRA pixels (premultiplied when
    // has_alpha). The pixels belong to the caller and stay valid only during
    // the call.
    void (*present)(NativeWindow w, const std::uint8_t* pixels, int stride, int width, int height,
                    Rect dirty) = nullptr;
    void (*begin_move_drag)(NativeWindow w, int screen_x, int screen_y) = nullptr;
    void (*begin_resize_drag)(NativeWindow w, Edge edge, int screen_x, int screen_y) = nullptr;

    // Pointer.
    void (*set_cursor)(Cursor c) = nullptr;
    bool (*get_cursor_pos)(int* x, int* y) = nullptr;
    void (*set_cursor_pos)(int x, int y) = nullptr;

    // Screen.
    Rect (*screen_rect)() = nullptr;
    Rect (*work_area)() = nullptr;
    int (*dpi)() = nullptr;

    // Shell.
    bool (*tray_add)(const TrayIcon* icon) = nullptr;
    bool (*tray_modify)(const TrayIcon* icon) = nullptr;
    bool (*tray_delete)(std::uintptr_t owner, unsigned id) = nullptr;
    bool (*register_hotkey)(std::uintptr_t owner, int id, unsigned mods, unsigned vk) = nullptr;
    bool (*unregister_hotkey)(std::uintptr_t owner, int id) = nullptr;
    // Runs a popup menu at screen (x, y); returns the chosen id or 0.
    unsigned (*popup_menu)(NativeWindow owner, const MenuItem* items, int count, int x,
                           int y) = nullptr;
    // Returns the Windows button id pressed (IDOK, IDCANCEL, IDYES, ...).
    int (*message_box)(NativeWindow owner, const wchar_t* text, const wchar_t* caption,
                       unsigned type) = nullptr;
    bool (*set_clipboard_text)(const wchar_t* text) = nullptr;
    // Writes up to `capacity` characters plus a zero; returns the full length,
    // or -1 when the clipboard has no text.
    int (*get_clipboard_text)(wchar_t* out, int capacity) = nullptr;
    // File and folder choosers: the chosen path into `out`; false on cancel.
    bool (*choose_file)(NativeWindow owner, bool save, const wchar_t* title, const wchar_t* initial,
                        wchar_t* out, int capacity) = nullptr;
    bool (*choose_folder)(NativeWindow owner, const wchar_t* title, wchar_t* out,
                          int capacity) = nullptr;

    // Native child views (the browser): a view placed at `r` in the window.
    std::uintptr_t (*create_child_view)(NativeWindow parent, const char* kind, Rect r) = nullptr;
    void (*move_child_view)(std::uintptr_t view, Rect r, bool visible) = nullptr;
    void (*destroy_child_view)(std::uintptr_t view) = nullptr;

    // Version 2. An owned window stays above its owner; `shown` says whether
    // a window has a task-bar entry of its own (app windows only).
    void (*set_owner)(NativeWindow w, NativeWindow owner) = nullptr;
    void (*set_taskbar_entry)(NativeWindow w, bool shown) = nullptr;

    // Version 3. Where text is being typed in the window (the focused edit's
    // caret), so an input method shows its candidates next to it.
    void (*set_text_caret)(NativeWindow w, Rect r) = nullptr;

    // Version 4. Web views: a child view of kind "browser" loads addresses,
    // reloads, follows its options and reports to its listener (which must
    // outlive the view or be replaced first; null stops the reports).
    void (*web_set_listener)(std::uintptr_t view, const WebListener* listener) = nullptr;
    void (*web_set_options)(std::uintptr_t view, WebOptions options) = nullptr;
    void (*web_navigate)(std::uintptr_t view, const wchar_t* url) = nullptr;
    void (*web_reload)(std::uintptr_t view) = nullptr;
};

} // namespace tv::drv
