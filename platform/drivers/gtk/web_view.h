// One web view: a WebKitWebView with its own user content manager, and the
// state that turns WebKit's signals into the host's reports (what was asked
// for, the load in progress, the listener and the options). The state lives
// as long as the widget; the widget's "destroy" cuts it off from WebKit and
// from the listener, so nothing is reported after that.
#pragma once

#include "drivers/driver.h"
#include "drivers/gtk/internal.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace tv::gtk {

struct UserStyleSheetUnref {
    void operator()(WebKitUserStyleSheet* s) const { webkit_user_style_sheet_unref(s); }
};
using UserStyleSheetPtr = std::unique_ptr<WebKitUserStyleSheet, UserStyleSheetUnref>;

class WebView {
public:
    // A new floating web view with its state attached.
    static GtkWidget* create();
    // The state of a view made by create(); null for any other widget.
    static WebView* of(GtkWidget* widget);

    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    ~WebView();

    void set_listener(const drv::WebListener* listener);
    void set_options(drv::WebOptions options);
    void navigate(const wchar_t* url);
    void reload();

private:
    // A top-level load from its start to its finish.
    struct Load {
        bool active = false;
        bool failed = false;
        bool quiet = false;   // cancelled, or the empty page shown after a failure
        bool settled = false; // `url` is known
        std::wstring url;     // what is reported
    };

    WebView(WebKitWebView* view, GObjectPtr<WebKitUserContentManager> content);
    void detach();

    void load_started();
    void settle_address(const char* uri);
    void load_finished();
    bool load_failed(const char* failing_uri, const GError* error);
    void process_gone();
    void report_new_window(WebKitNavigationAction* action);
    void pointer_target(WebKitHitTestResult* hit);
    bool script_dialog(WebKitScriptDialog* dialog);
    void script_error(JSCValue* details);

    static void on_destroy(GtkWidget*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri,
                                   GError* error, gpointer self);
    static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                      gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self);
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer self);

    WebKitWebView* view_; // not owned: the state belongs to the view
    GObjectPtr<WebKitUserContentManager> content_;
    UserStyleSheetPtr no_scrolling_; // in `content_` while scroll bars are off
    bool detached_ = false;
    drv::WebListener listener_{};
    drv::WebOptions options_{};
    // The host's own text for the address it last asked for, and WebKit's
    // form of it: the load that starts there is reported by the host's text.
    std::wstring asked_;
    std::string asked_uri_;
    Load load_;
    bool blank_next_ = false; // the next load is the empty page after a failure
    std::wstring status_;     // the link last reported under the pointer
};

} // namespace tv::gtk
