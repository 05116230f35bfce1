// Internal: state shared by the pieces of the GTK driver. Everything here is
// touched only on the GTK thread, so none of it is locked.
#pragma once

#include "drivers/driver.h"
#include "drivers/gtk/gtk_driver.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tv::gtk {

// --- RAII for GLib, GObject and cairo handles ------------------------------------------

template <class T> struct GObjectUnref {
    void operator()(T* p) const { g_object_unref(p); }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct CairoSurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;

struct CairoRegionFree {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using CairoRegionPtr = std::unique_ptr<cairo_region_t, CairoRegionFree>;

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
template <class T> using GMemPtr = std::unique_ptr<T, GFree>;

// A top-level widget we created: destroyed (not just unreferenced) when the
// owner goes, because GTK keeps toplevels alive in its own list.
struct WidgetDestroy {
    void operator()(GtkWidget* w) const { gtk_widget_destroy(w); }
};
using ToplevelPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

// --- Windows ---------------------------------------------------------------------------

struct Window {
    drv::NativeWindow id = 0;
    std::uintptr_t cookie = 0;
    ToplevelPtr toplevel;
    GtkWidget* area = nullptr;  // the drawing area: shows `image`, takes input
    GtkWidget* views = nullptr; // GtkFixed over the area holding native child views
    GObjectPtr<GtkIMContext> im;
    CairoSurfacePtr image; // our copy of the presented pixels (premultiplied BGRA)
    GObjectPtr<GdkPixbuf> icon_small, icon_big;
    drv::Rect reported{};                   // the last geometry told to the sink (or asked of us)
    std::uint64_t requested_at = 0;         // when the window layer last moved or sized it
    guint settle_source = 0;                // pending look at the window's real geometry
    double wheel_rest = 0;                  // smooth scrolling below one notch, carried over
    bool iconic = false, maximized = false; // the state last asked or reported
    std::uint64_t state_requested_at = 0;   // when the window layer last asked one
    // Text the input method commits while a key is being filtered: it is
    // reported after that key, as WM_CHAR follows WM_KEYDOWN.
    bool filtering = false;
    std::u32string held_text;
};

struct State {
    const drv::EventSink* sink = nullptr;
    GdkDisplay* display = nullptr;
    drv::NativeWindow next_id = 1;
    std::map<drv::NativeWindow, std::unique_ptr<Window>> windows;
    // The last button press on one of our windows: a drag needs its button and
    // X time to start a window-manager drag.
    unsigned press_button = 0;
    std::uint32_t press_time = 0;
    drv::Cursor cursor = drv::Cursor::arrow;
    std::map<std::string, ViewFactory> view_kinds;
    WebViewHooks web; // empty until the web library registers
};

State& state();
Window* find_window(drv::NativeWindow id);
Window* window_of_widget(GtkWidget* w);
std::uint64_t now_ms();

// --- Strings -------------------------------------------------------------------------------
std::string to_utf8(const wchar_t* s);
std::wstring to_wide(const char* utf8);
// Copies `s` with a terminating zero into `out` if it fits.
bool copy_out(const std::wstring& s, wchar_t* out, int capacity);

// --- Pieces ---------------------------------------------------------------------------------
void connect_input(Window& w);
void apply_cursor(Window& w);
GdkPixbuf* icon_pixbuf(std::uintptr_t icon); // new reference or null
bool hotkeys_init();
void hotkeys_shutdown();
void tray_shutdown();
// Where a tray icon shows on the screen, once a tray host embedded it.
bool tray_icon_area(std::uintptr_t owner, unsigned id, GdkRectangle* area);

// Fills the table for each area.
void fill_window_entries(drv::Driver& d);
void fill_screen_entries(drv::Driver& d);
void fill_tray_entries(drv::Driver& d);
void fill_hotkey_entries(drv::Driver& d);
void fill_dialog_entries(drv::Driver& d);
void fill_view_entries(drv::Driver& d);

} // namespace tv::gtk
