// Native child views: widgets of a registered kind placed in the window's
// view layer at a rectangle in window coordinates. The handle is the widget.
// Web views get their entries through the hooks of the web library.
#include "drivers/gtk/internal.h"

#include <algorithm>

namespace tv::gtk {
namespace {

// Live views and their kinds; a handle not in here (stale, or never ours) is
// ignored.
std::map<GtkWidget*, std::string>& views() {
    // Function-local static, so the map exists from first use; each kind is kept as its own
    // std::string copy of the registered name.
    static std::map<GtkWidget*, std::string> v;
    return v;
}

// Connected to every created view's "destroy" signal, so the map drops a view whenever GTK
// destroys it, whether through d_destroy_view or otherwise.
void on_view_destroyed(GtkWidget* w, gpointer) {
    views().erase(w);
}

// Gives back the widget only while the map still holds it, so a stale or foreign handle yields
// nullptr instead of being used as a pointer.
GtkWidget* live_view(std::uintptr_t handle) {
    auto* view = reinterpret_cast<GtkWidget*>(handle);
    return views().count(view) ? view : nullptr;
}

// Like live_view, but the recorded kind must also equal kBrowserKind; std::string compares
// contents, so a view of any other kind yields nullptr.
GtkWidget* browser_view(std::uintptr_t handle) {
    auto it = views().find(reinterpret_cast<GtkWidget*>(handle));
    return it != views().end() && it->second == kBrowserKind ? it->first : nullptr;
}

// An empty or inverted rectangle hides the view: left 10 and right 10 give width 0, so it is
// hidden and neither moved nor resized.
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

// Returns 0 for an unknown window, a null or unregistered kind, or a factory that returns null;
// otherwise the widget pointer itself is the handle.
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
    // The first put clamps to 0, but place then moves to r.left and r.top as given: a left of -20
    // is put at 0 and then moved to -20.
    gtk_fixed_put(GTK_FIXED(w->views), view, std::max(r.left, 0), std::max(r.top, 0));
    views()[view] = kind;
    g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), nullptr);
    place(view, r, true);
    return reinterpret_cast<std::uintptr_t>(view);
}

// Handles that are no longer live are ignored.
void d_move_view(std::uintptr_t handle, drv::Rect r, bool visible) {
    if (GtkWidget* view = live_view(handle))
        place(view, r, visible);
}

void d_destroy_view(std::uintptr_t handle) {
    if (GtkWidget* view = live_view(handle))
        gtk_widget_destroy(view); // the "destroy" handler forgets it
}

// Each web entry does nothing unless the handle is a live browser view and the matching hook has
// been installed.
void d_web_set_listener(std::uintptr_t handle, const drv::WebListener* listener) {
    GtkWidget* view = browser_view(handle);
    if (view && state().web.set_listener)
        state().web.set_listener(view, listener);
}

void d_web_set_options(std::uintptr_t handle, drv::WebOptions options) {
    GtkWidget* view = browser_view(handle);
    if (view && state().web.set_options)
        state().web.set_options(view, options);
}

void d_web_navigate(std::uintptr_t handle, const wchar_t* url) {
    GtkWidget* view = browser_view(handle);
    if (view && url && state().web.navigate)
        state().web.navigate(view, url);
}

void d_web_reload(std::uintptr_t handle) {
    GtkWidget* view = browser_view(handle);
    if (view && state().web.reload)
        state().web.reload(view);
}

} // namespace

// A null kind is ignored; registering a kind again replaces its factory, while views already made
// keep their recorded kind.
void register_view_kind(const char* kind, ViewFactory factory) {
    if (kind)
        state().view_kinds[kind] = factory;
}

// Replaces all four hooks at once; a member left null switches its entry off.
void register_web_view_hooks(const WebViewHooks& hooks) {
    state().web = hooks;
}

void fill_view_entries(drv::Driver& d) {
    d.create_child_view = d_create_view;
    d.move_child_view = d_move_view;
    d.destroy_child_view = d_destroy_view;
    d.web_set_listener = d_web_set_listener;
    d.web_set_options = d_web_set_options;
    d.web_navigate = d_web_navigate;
    d.web_reload = d_web_reload;
}

} // namespace tv::gtk
