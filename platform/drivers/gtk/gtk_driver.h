// The GTK display driver: GTK 3 on its X11 backend. Windows are undecorated
// GtkWindows showing the window layer's back surfaces; input, drags, shapes,
// window states, tray icon, global hot keys, menus, dialogs, clipboard and
// native child views are GTK's or the X server's.
#pragma once

#include "drivers/driver.h"

typedef struct _GtkWidget GtkWidget;

namespace tv::drv {

// The driver table. GTK runs on the thread that called `init`; entries
// called from other threads are carried over to it and waited for, and the
// event pump (event_fd, dispatch_events) belongs to that thread alone.
const Driver* gtk_driver();

} // namespace tv::drv

namespace tv::gtk {

// Native child views are made by kind ("browser", ...). A factory returns a
// new floating widget; the driver places it over the window's surface.
using ViewFactory = GtkWidget* (*)();
void register_view_kind(const char* kind, ViewFactory factory);

// Web views are child views of this kind. The table's web entries reach them
// through hooks that the web library installs (web_views.h), so the driver
// itself never links a web engine; until then, and for any handle that is
// not a live view of this kind, those entries do nothing.
inline constexpr char kBrowserKind[] = "browser";
struct WebViewHooks {
    void (*set_listener)(GtkWidget* view, const drv::WebListener* listener) = nullptr;
    void (*set_options)(GtkWidget* view, drv::WebOptions options) = nullptr;
    void (*navigate)(GtkWidget* view, const wchar_t* url) = nullptr;
    void (*reload)(GtkWidget* view) = nullptr;
};
void register_web_view_hooks(const WebViewHooks& hooks);

} // namespace tv::gtk
