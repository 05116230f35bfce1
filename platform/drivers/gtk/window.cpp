// Top-level windows: an undecorated GtkWindow whose drawing area shows our
// copy of the window layer's back surface, with a GtkFixed laid over it for
// native child views.
#include "drivers/gtk/internal.h"

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv::gtk {
namespace {

gpointer id_data(drv::NativeWindow id) {
    return GSIZE_TO_POINTER(gsize(id));
}

gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    Window* w = find_window(drv::NativeWindow(GPOINTER_TO_SIZE(data)));
    if (!w || !w->image)
        return FALSE;
    // SOURCE: the surface's pixels are the window's, not blended over a theme
    // background; on a window without alpha the alpha byte is dropped.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w->image.get(), 0, 0);
    cairo_paint(cr);
    return FALSE;
}

drv::NativeWindow d_create(std::uintptr_t cookie, drv::Rect r, bool popup, bool tool) {
    State& s = state();
    if (!s.display)
        return 0;
    auto w = std::make_unique<Window>();
    w->id = s.next_id++;
    w->cookie = cookie;
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->toplevel.reset(top);
    GtkWindow* win = GTK_WINDOW(top);
    gtk_window_set_decorated(win, FALSE);
    gtk_widget_set_app_paintable(top, TRUE);
    // Tool windows never have a task-bar entry; for the others the window
    // layer decides with set_taskbar_entry.
    if (tool) {
        gtk_window_set_skip_taskbar_hint(win, TRUE);
        gtk_window_set_skip_pager_hint(win, TRUE);
    }
    (void)popup;

    GtkWidget* overlay = gtk_overlay_new();
    w->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(w->area, TRUE);
    gtk_widget_add_events(w->area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                       GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                       GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                       GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(overlay), w->area);
    w->views = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), w->views);
    // The view layer must not swallow input meant for the surface below it;
    // the views inside it still get theirs.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), w->views, TRUE);
    gtk_container_add(GTK_CONTAINER(top), overlay);
    gtk_widget_show_all(overlay);
    g_signal_connect(w->area, "draw", G_CALLBACK(on_draw), id_data(w->id));

    int width = std::max(r.right - r.left, 1), height = std::max(r.bottom - r.top, 1);
    gtk_window_set_default_size(win, width, height);
    gtk_window_move(win, r.left, r.top);
    // A user-given position: window managers place programs' windows by
    // their own rules otherwise, and Windows programs put theirs exactly.
    GdkGeometry none{};
    gtk_window_set_geometry_hints(win, nullptr, &none, GDK_HINT_USER_POS);
    w->reported = r;
    w->im.reset(gtk_im_multicontext_new());
    gtk_widget_realize(top);
    connect_input(*w);
    gtk_widget_grab_focus(w->area);
    drv::NativeWindow id = w->id;
    s.windows[id] = std::move(w);
    return id;
}

void d_destroy(drv::NativeWindow id) {
    auto it = state().windows.find(id);
    if (it == state().windows.end())
        return;
    // Out of the table first: signals emitted while GTK tears the widget
    // down must not find a half-destroyed window.
    std::unique_ptr<Window> w = std::move(it->second);
    state().windows.erase(it);
    gtk_im_context_set_client_window(w->im.get(), nullptr);
    if (w->settle_source)
        g_source_remove(w->settle_source);
}

void d_show(drv::NativeWindow id, bool visible, bool activate) {
    Window* w = find_window(id);
    if (!w)
        return;
    GtkWindow* win = GTK_WINDOW(w->toplevel.get());
    if (!visible) {
        gtk_widget_hide(w->toplevel.get());
        return;
    }
    if (!gtk_widget_get_visible(w->toplevel.get())) {
        // A hidden window comes back where the window layer last put it.
        gtk_window_move(win, w->reported.left, w->reported.top);
        gtk_window_set_focus_on_map(win, activate);
        gtk_widget_show(w->toplevel.get());
    } else if (activate) {
        gtk_window_present_with_time(
            win, gdk_x11_get_server_time(gtk_widget_get_window(w->toplevel.get())));
    }
}

void d_move(drv::NativeWindow id, drv::Rect r) {
    Window* w = find_window(id);
    if (!w)
        return;
    GtkWindow* win = GTK_WINDOW(w->toplevel.get());
    w->reported = r;
    w->requested_at = now_ms();
    gtk_window_move(win, r.left, r.top);
    gtk_window_resize(win, std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
}

void d_title(drv::NativeWindow id, const wchar_t* title) {
    if (Window* w = find_window(id))
        gtk_window_set_title(GTK_WINDOW(w->toplevel.get()), to_utf8(title).c_str());
}

void d_icon(drv::NativeWindow id, std::uintptr_t icon, bool big) {
    Window* w = find_window(id);
    if (!w)
        return;
    (big ? w->icon_big : w->icon_small).reset(icon_pixbuf(icon));
    GList* list = nullptr;
    if (w->icon_small)
        list = g_list_append(list, w->icon_small.get());
    if (w->icon_big)
        list = g_list_append(list, w->icon_big.get());
    gtk_window_set_icon_list(GTK_WINDOW(w->toplevel.get()), list);
    g_list_free(list);
}

void d_shape(drv::NativeWindow id, const drv::Rect* rects, int count) {
    Window* w = find_window(id);
    if (!w)
        return;
    std::vector<XRectangle> xr;
    for (int i = 0; rects && i < count; ++i) {
        const drv::Rect& r = rects[i];
        // X rectangles are 16-bit; a window is never larger than that.
        int l = std::clamp(r.left, -32768, 32767), t = std::clamp(r.top, -32768, 32767);
        int rr = std::clamp(r.right, l, l + 65535), b = std::clamp(r.bottom, t, t + 65535);
        if (rr > l && b > t)
            xr.push_back({short(l), short(t), static_cast<unsigned short>(rr - l),
                          static_cast<unsigned short>(b - t)});
    }
    // Straight to the X server: GDK keeps a toplevel's shape to itself on
    // this path. The visible and the input shape are the same, so a click
    // on a cut corner goes to whatever shows through it.
    Display* x = gdk_x11_display_get_xdisplay(state().display);
    ::Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(w->toplevel.get()));
    for (int kind : {ShapeBounding, ShapeInput}) {
        if (count <= 0 || !rects)
            XShapeCombineMask(x, xid, kind, 0, 0, None, ShapeSet);
        else
            XShapeCombineRectangles(x, xid, kind, 0, 0, xr.data(), int(xr.size()), ShapeSet,
                                    Unsorted);
    }
}

void d_keep_above(drv::NativeWindow id, bool above) {
    if (Window* w = find_window(id))
        gtk_window_set_keep_above(GTK_WINDOW(w->toplevel.get()), above);
}

void d_set_owner(drv::NativeWindow id, drv::NativeWindow owner) {
    Window* w = find_window(id);
    Window* o = find_window(owner);
    if (w)
        gtk_window_set_transient_for(GTK_WINDOW(w->toplevel.get()),
                                     o ? GTK_WINDOW(o->toplevel.get()) : nullptr);
}

void d_set_taskbar_entry(drv::NativeWindow id, bool shown) {
    if (Window* w = find_window(id)) {
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w->toplevel.get()), !shown);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(w->toplevel.get()), !shown);
    }
}

void d_set_text_caret(drv::NativeWindow id, drv::Rect r) {
    // The drawing area covers the whole window, so window coordinates are its own.
    if (Window* w = find_window(id)) {
        GdkRectangle at{r.left, r.top, r.right - r.left, r.bottom - r.top};
        gtk_im_context_set_cursor_location(w->im.get(), &at);
    }
}

void d_iconify(drv::NativeWindow id, bool iconic) {
    Window* w = find_window(id);
    if (!w)
        return;
    w->iconic = iconic;
    w->state_requested_at = now_ms();
    if (iconic)
        gtk_window_iconify(GTK_WINDOW(w->toplevel.get()));
    else
        gtk_window_deiconify(GTK_WINDOW(w->toplevel.get()));
}

void d_maximize(drv::NativeWindow id, bool maximized) {
    Window* w = find_window(id);
    if (!w)
        return;
    w->maximized = maximized;
    w->state_requested_at = now_ms();
    if (maximized)
        gtk_window_maximize(GTK_WINDOW(w->toplevel.get()));
    else
        gtk_window_unmaximize(GTK_WINDOW(w->toplevel.get()));
}

void d_raise(drv::NativeWindow id) {
    Window* w = find_window(id);
    if (!w)
        return;
    // A fresh server time: the window manager refuses to raise for a stale
    // one (a second program copy raising the first is not a user click here).
    GdkWindow* gw = gtk_widget_get_window(w->toplevel.get());
    gtk_window_present_with_time(GTK_WINDOW(w->toplevel.get()), gdk_x11_get_server_time(gw));
}

void d_present(drv::NativeWindow id, const std::uint8_t* pixels, int stride, int width, int height,
               drv::Rect dirty) {
    Window* w = find_window(id);
    if (!w || !pixels || width <= 0 || height <= 0 || std::abs(stride) < width * 4)
        return;
    cairo_surface_t* image = w->image.get();
    if (!image || cairo_image_surface_get_width(image) != width ||
        cairo_image_surface_get_height(image) != height) {
        CairoSurfacePtr fresh(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(fresh.get()) != CAIRO_STATUS_SUCCESS)
            return;
        w->image = std::move(fresh);
        image = w->image.get();
        dirty = {0, 0, width, height}; // a new size: all of it is new
    }
    int l = std::max(dirty.left, 0), t = std::max(dirty.top, 0);
    int r = std::min(dirty.right, width), b = std::min(dirty.bottom, height);
    if (l >= r || t >= b)
        return;
    cairo_surface_flush(image);
    std::uint8_t* dst = cairo_image_surface_get_data(image);
    int dst_stride = cairo_image_surface_get_stride(image);
    for (int y = t; y < b; ++y)
        std::memcpy(dst + std::ptrdiff_t(y) * dst_stride + l * 4,
                    pixels + std::ptrdiff_t(y) * stride + l * 4, std::size_t(r - l) * 4);
    cairo_surface_mark_dirty_rectangle(image, l, t, r - l, b - t);
    gtk_widget_queue_draw_area(w->area, l, t, r - l, b - t);
}

// A window-manager drag takes the pointer: the button's release goes to the
// window manager, never to us. The window layer is told the button went up
// right away, so it does not keep a button down that the user let go of.
void release_after_drag(Window& w, int screen_x, int screen_y, unsigned button) {
    State& s = state();
    s.press_button = 0;
    if (!s.sink || !s.sink->pointer_button)
        return;
    drv::MouseButton b = button == 3   ? drv::MouseButton::right
                         : button == 2 ? drv::MouseButton::middle
                                       : drv::MouseButton::left;
    s.sink->pointer_button(w.id, b, false, screen_x - w.reported.left, screen_y - w.reported.top, 0,
                           now_ms());
}

void d_move_drag(drv::NativeWindow id, int x, int y) {
    Window* w = find_window(id);
    State& s = state();
    if (!w || !s.press_button)
        return; // a drag follows a pressed button; there is none
    unsigned button = s.press_button;
    gtk_window_begin_move_drag(GTK_WINDOW(w->toplevel.get()), gint(button), x, y, s.press_time);
    release_after_drag(*w, x, y, button);
}

void d_resize_drag(drv::NativeWindow id, drv::Edge edge, int x, int y) {
    Window* w = find_window(id);
    State& s = state();
    if (!w || !s.press_button)
        return;
    GdkWindowEdge e;
    switch (edge) {
    case drv::Edge::left:
        e = GDK_WINDOW_EDGE_WEST;
        break;
    case drv::Edge::right:
        e = GDK_WINDOW_EDGE_EAST;
        break;
    case drv::Edge::top:
        e = GDK_WINDOW_EDGE_NORTH;
        break;
    case drv::Edge::top_left:
        e = GDK_WINDOW_EDGE_NORTH_WEST;
        break;
    case drv::Edge::top_right:
        e = GDK_WINDOW_EDGE_NORTH_EAST;
        break;
    case drv::Edge::bottom:
        e = GDK_WINDOW_EDGE_SOUTH;
        break;
    case drv::Edge::bottom_left:
        e = GDK_WINDOW_EDGE_SOUTH_WEST;
        break;
    case drv::Edge::bottom_right:
        e = GDK_WINDOW_EDGE_SOUTH_EAST;
        break;
    default:
        return;
    }
    unsigned button = s.press_button;
    gtk_window_begin_resize_drag(GTK_WINDOW(w->toplevel.get()), e, gint(button), x, y,
                                 s.press_time);
    release_after_drag(*w, x, y, button);
}

} // namespace

void fill_window_entries(drv::Driver& d) {
    d.create_window = d_create;
    d.destroy_window = d_destroy;
    d.show_window = d_show;
    d.move_window = d_move;
    d.set_title = d_title;
    d.set_icon = d_icon;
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
}

} // namespace tv::gtk
