// Native child views: widgets of a registered kind placed in the window's
// view layer at a rectangle in window coordinates. The handle is the widget.
#include "drivers/gtk/internal.h"

#include <algorithm>
#include <set>

namespace tv::gtk {
namespace {

// Live views; a handle not in here (stale, or never ours) is ignored.
std::set<GtkWidget*>& views() {
    static std::set<GtkWidget*> v;
    return v;
}

void on_view_destroyed(GtkWidget* w, gpointer) {
    views().erase(w);
}

void place(GtkWidget* view, drv::Rect r, bool visible) {
    int width = r.right - r.left, height = r.bottom - r.top;
    if (!visible || width <= 0 || height <= 0) {
        gtk_widget_hide(view);
        return;
    }
    if (GtkWidget* fixed = gtk_widget_get_parent(view); fixed && GTK_IS_FIXED(fixed))
        gtk_fixed_move(GTK_FIXED(fixed), view, r.left, r.top);
    gtk_widget_set_size_request(view, width, height);
    gtk_widget_show(view);
}

std::uintptr_t d_create_view(drv::NativeWindow parent, const char* kind, drv::Rect r) {
    Window* w = find_window(parent);
    if (!w || !kind)
        return 0;
    auto it = state().view_kinds.find(kind);
    if (it == state().view_kinds.end())
        return 0;
    GtkWidget* view = it->second();
    if (!view)
        return 0;
    gtk_fixed_put(GTK_FIXED(w->views), view, std::max(r.left, 0), std::max(r.top, 0));
    views().insert(view);
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), nullptr);
    place(view, r, true);
    return reinterpret_cast<std::uintptr_t>(view);
}

void d_move_view(std::uintptr_t handle, drv::Rect r, bool visible) {
    auto* view = reinterpret_cast<GtkWidget*>(handle);
    if (views().count(view))
        place(view, r, visible);
}

void d_destroy_view(std::uintptr_t handle) {
    auto* view = reinterpret_cast<GtkWidget*>(handle);
    if (views().count(view))
        gtk_widget_destroy(view); // the "destroy" handler forgets it
}

} // namespace

void register_view_kind(const char* kind, ViewFactory factory) {
    if (kind)
        state().view_kinds[kind] = factory;
}

void fill_view_entries(drv::Driver& d) {
    d.create_child_view = d_create_view;
    d.move_child_view = d_move_view;
    d.destroy_child_view = d_destroy_view;
}

} // namespace tv::gtk
