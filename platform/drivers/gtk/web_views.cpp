#include "drivers/gtk/web_views.h"

#include "drivers/gtk/gtk_driver.h"

#include <webkit2/webkit2.h>

namespace tv::gtk {

void register_web_views() {
    register_view_kind("browser", [] { return webkit_web_view_new(); });
}

} // namespace tv::gtk
