// Registers the "browser" child view kind (a WebKitWebView) and the hooks the
// driver's web entries call. Kept apart from the driver so that only programs
// that show web pages link WebKitGTK.
#pragma once

namespace tv::gtk {

void register_web_views();

} // namespace tv::gtk
