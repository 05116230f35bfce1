// Pointer shape and position, screen size, work area and DPI.
#include "drivers/gtk/internal.h"

#include <array>

namespace tv::gtk {
namespace {

// The cache is indexed by the enum value, so the names must follow drv::Cursor's order.
// Out-of-range values give null. A cursor is created on first use and kept; if creation fails, it
// is tried again next time.
GdkCursor* cursor_for(drv::Cursor c) {
    static std::array<GObjectPtr<GdkCursor>, 11> cache;
    static const char* const names[] = {"default",     "pointer",   "text",       "wait",
                                        "crosshair",   "ew-resize", "ns-resize",  "nwse-resize",
                                        "nesw-resize", "move",      "not-allowed"};
    auto i = std::size_t(c);
    if (i >= cache.size())
        return nullptr;
    if (!cache[i])
        cache[i].reset(gdk_cursor_new_from_name(state().display, names[i]));
    return cache[i].get();
}

// Applied to every existing window; windows connected later pick up s.cursor through apply_cursor
// in connect_input.
void d_set_cursor(drv::Cursor c) {
    State& s = state();
    if (c == s.cursor)
        return; // WM_SETCURSOR asks on every move; the server is told only of changes
    s.cursor = c;
    for (auto& [id, w] : s.windows)
        apply_cursor(*w);
}

// Null when there is no display, or no default seat.
GdkDevice* pointer() {
    GdkSeat* seat = state().display ? gdk_display_get_default_seat(state().display) : nullptr;
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// False without a pointer device or with a null output; the coordinates are relative to the
// screen, not a window.
bool d_get_cursor_pos(int* x, int* y) {
    GdkDevice* p = pointer();
    if (!p || !x || !y)
        return false;
    gdk_device_get_position(p, nullptr, x, y);
    return true;
}

void d_set_cursor_pos(int x, int y) {
    if (GdkDevice* p = pointer())
        gdk_device_warp(p, gdk_display_get_default_screen(state().display), x, y);
}

// The whole root window from the origin; an empty rectangle without a display.
drv::Rect d_screen() {
    if (!state().display)
        return {};
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(state().display));
    return {0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
}

// Tries the primary monitor, then the first one, then the whole screen. The width and height
// become right and bottom, e.g. x=0, y=27, 1920 by 1053 gives {0, 27, 1920, 1080}.
drv::Rect d_work_area() {
    GdkDisplay* display = state().display;
    if (!display)
        return {};
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0)
        m = gdk_display_get_monitor(display, 0); // no primary set (a bare X server)
    if (!m)
        return d_screen();
    GdkRectangle r;
    gdk_monitor_get_workarea(m, &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Rounds to the nearest integer (120.4 gives 120); a missing display or a non-positive resolution,
// which GDK reports when none is set, gives 96.
int d_dpi() {
    double dpi = state().display
                     ? gdk_screen_get_resolution(gdk_display_get_default_screen(state().display))
                     : -1;
    return dpi > 0 ? int(dpi + 0.5) : 96;
}

} // namespace

// Does nothing until the drawing area has its GdkWindow; a null cursor from cursor_for falls back
// to the parent window's cursor.
void apply_cursor(Window& w) {
    if (GdkWindow* gw = gtk_widget_get_window(w.area))
        gdk_window_set_cursor(gw, cursor_for(state().cursor));
}

void fill_screen_entries(drv::Driver& d) {
    d.set_cursor = d_set_cursor;
    d.get_cursor_pos = d_get_cursor_pos;
    d.set_cursor_pos = d_set_cursor_pos;
    d.screen_rect = d_screen;
    d.work_area = d_work_area;
    d.dpi = d_dpi;
}

} // namespace tv::gtk
