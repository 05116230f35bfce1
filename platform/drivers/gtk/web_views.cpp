#include "drivers/gtk/web_views.h"

#include "drivers/gtk/web_view.h"

namespace tv::gtk {
namespace {

// The driver hands over only live views of the browser kind; a widget some
// other factory made under that name has no state and is left alone.
void set_listener(GtkWidget* view, const drv::WebListener* listener) {
    if (WebView* w = WebView::of(view))
        w->set_listener(listener);
}

void set_options(GtkWidget* view, drv::WebOptions options) {
    if (WebView* w = WebView::of(view))
        w->set_options(options);
}

void navigate(GtkWidget* view, const wchar_t* url) {
    if (WebView* w = WebView::of(view); w && url)
        w->navigate(url);
}

void reload(GtkWidget* view) {
    if (WebView* w = WebView::of(view))
        w->reload();
}

} // namespace

void register_web_views() {
    register_view_kind(kBrowserKind, &WebView::create);
    register_web_view_hooks({set_listener, set_options, navigate, reload});
}

} // namespace tv::gtk
