#include "drivers/gtk/web_view.h"

#include <utility>

namespace tv::gtk {
namespace {

constexpr char kStateKey[] = "tv-web-view";

// Our script runs in a world of its own: the page can neither see its message
// channel nor remove its listener.
constexpr char kWorld[] = "tv-host";
constexpr char kErrorChannel[] = "scriptError"; // the script below names it too

// WebKit keeps a page's script errors in the web process, so a listener
// injected at document start hands each uncaught one over. It only listens:
// the page's own scripts run on as they would without it.
constexpr char kErrorScript[] = R"js((function () {
    var channel = window.webkit.messageHandlers.scriptError;
    window.addEventListener('error', function (e) {
        if (!(e instanceof ErrorEvent))
            return;
        channel.postMessage({message: String(e.message), url: String(e.filename || ''),
                             line: e.lineno | 0, column: e.colno | 0});
    });
})();)js";

// The page's own scroll bars go and wheel, keys and dragging no longer scroll
// it; boxes inside the page keep theirs. A user style sheet outranks the
// page's rules, even its !important ones. The page's scripts may still
// scroll it, as they may any box whose overflow is hidden.
constexpr char kNoScrolling[] = "html, body { overflow: hidden !important; }";

// What the view shows after a failed load instead of WebKit's error page.
constexpr char kEmptyPage[] = "<!DOCTYPE html><html><head></head><body></body></html>";

struct UserScriptUnref {
    void operator()(WebKitUserScript* s) const { webkit_user_script_unref(s); }
};

} // namespace

GtkWidget* WebView::create() {
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content.get()));
    auto* self = new WebView(view, std::move(content));
    g_object_set_data_full(G_OBJECT(view), kStateKey, self,
                           [](gpointer p) { delete static_cast<WebView*>(p); });
    return GTK_WIDGET(view);
}

WebView* WebView::of(GtkWidget* widget) {
    if (!widget || !WEBKIT_IS_WEB_VIEW(widget))
        return nullptr;
    auto* self = static_cast<WebView*>(g_object_get_data(G_OBJECT(widget), kStateKey));
    return self && !self->detached_ ? self : nullptr;
}

WebView::WebView(WebKitWebView* view, GObjectPtr<WebKitUserContentManager> content)
    : view_(view), content_(std::move(content)) {
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_terminated), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(on_mouse_target), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);

    // Connected before the channel opens, so no message can slip past.
    std::string detailed = std::string("script-message-received::") + kErrorChannel;
    g_signal_connect(content_.get(), detailed.c_str(), G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_in_world(content_.get(),
                                                                         kErrorChannel, kWorld);
    std::unique_ptr<WebKitUserScript, UserScriptUnref> script(webkit_user_script_new_for_world(
        kErrorScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr));
    webkit_user_content_manager_add_script(content_.get(), script.get());
}

WebView::~WebView() {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
}

// The view is going: WebKit may still hold it for a while, but nothing it
// does from now on reaches the host.
void WebView::detach() {
    if (detached_)
        return;
    detached_ = true;
    listener_ = {};
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content_.get(),
                                                                           kErrorChannel, kWorld);
}

void WebView::set_listener(const drv::WebListener* listener) {
    // Copied: a host that swaps its listener struct in place cannot tear a report.
    listener_ = listener ? *listener : drv::WebListener{};
}

void WebView::set_options(drv::WebOptions options) {
    options_ = options;
    // The style sheet applies to the page already shown as well as to later ones.
    if (!options.scroll_bars && !no_scrolling_) {
        no_scrolling_.reset(
            webkit_user_style_sheet_new(kNoScrolling, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
        webkit_user_content_manager_add_style_sheet(content_.get(), no_scrolling_.get());
    } else if (options.scroll_bars && no_scrolling_) {
        webkit_user_content_manager_remove_style_sheet(content_.get(), no_scrolling_.get());
        no_scrolling_.reset();
    }
}

void WebView::navigate(const wchar_t* url) {
    blank_next_ = false;
    asked_ = url;
    webkit_web_view_load_uri(view_, to_utf8(url).c_str());
    // WebKit shows the address it is about to load at once, in its own form.
    const char* uri = webkit_web_view_get_uri(view_);
    asked_uri_ = uri ? uri : "";
}

void WebView::reload() {
    blank_next_ = false;
    webkit_web_view_reload(view_);
}

// --- Loads ------------------------------------------------------------------------------

void WebView::load_started() {
    load_ = {};
    load_.active = true;
    load_.quiet = std::exchange(blank_next_, false);
    const char* uri = webkit_web_view_get_uri(view_);
    if (!asked_uri_.empty() && uri && asked_uri_ == uri) {
        load_.url = asked_;
        load_.settled = true;
    }
    asked_.clear();
    asked_uri_.clear();
}

// WebKit shows a load's address only once it commits (or fails) unless the
// host asked for it, so a load the page started learns its address then.
void WebView::settle_address(const char* uri) {
    if (load_.active && !load_.settled) {
        load_.url = to_wide(uri);
        load_.settled = true;
    }
}

// One report per load: WebKit also finishes the loads that failed.
void WebView::load_finished() {
    if (!load_.active)
        return;
    settle_address(webkit_web_view_get_uri(view_));
    Load done = std::exchange(load_, {});
    if (!done.quiet && listener_.load_finished)
        listener_.load_finished(listener_.context, done.url.c_str(), done.failed);
}

// Always handled, so WebKit never shows its error page.
bool WebView::load_failed(const char* failing_uri, const GError* error) {
    settle_address(failing_uri);
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        load_.quiet = true; // another load took its place and is reported instead
        return true;
    }
    load_.failed = true;
    // A download or a refused response: nothing new was shown, the page stays.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return true;
    // The empty page keeps the failed address, so a reload tries it again.
    if (!load_.quiet) {
        blank_next_ = true;
        webkit_web_view_load_alternate_html(view_, kEmptyPage, failing_uri, nullptr);
    }
    return true;
}

// A web process that dies mid-load never finishes it.
void WebView::process_gone() {
    if (load_.active) {
        load_.failed = true;
        load_finished();
    }
}

// --- Other reports -----------------------------------------------------------------------

void WebView::report_new_window(WebKitNavigationAction* action) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    std::wstring url = to_wide(request ? webkit_uri_request_get_uri(request) : nullptr);
    if (listener_.new_window)
        listener_.new_window(listener_.context, url.c_str());
}

void WebView::pointer_target(WebKitHitTestResult* hit) {
    const char* link = webkit_hit_test_result_context_is_link(hit)
                           ? webkit_hit_test_result_get_link_uri(hit)
                           : nullptr;
    std::wstring text = to_wide(link);
    if (text == status_)
        return;
    status_ = text;
    if (listener_.status_text)
        listener_.status_text(listener_.context, text.c_str());
}

bool WebView::script_dialog(WebKitScriptDialog* dialog) {
    drv::ScriptDialog kind;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        kind = drv::ScriptDialog::alert;
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        kind = drv::ScriptDialog::confirm;
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        kind = drv::ScriptDialog::prompt;
        break;
    default:
        return false; // leaving the page is WebKit's own question
    }
    if (!listener_.script_dialog)
        return false;
    std::wstring message = to_wide(webkit_script_dialog_get_message(dialog));
    if (!listener_.script_dialog(listener_.context, kind, message.c_str()))
        return false;
    // Taken by the host: the page gets the answers of a cancelled dialog (a
    // prompt whose text is never set answers null).
    if (kind == drv::ScriptDialog::confirm)
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return true;
}

void WebView::script_error(JSCValue* details) {
    if (!listener_.script_error || !details || !jsc_value_is_object(details))
        return;
    auto text = [&](const char* name) {
        GObjectPtr<JSCValue> v(jsc_value_object_get_property(details, name));
        GMemPtr<char> s(v ? jsc_value_to_string(v.get()) : nullptr);
        return to_wide(s.get());
    };
    auto number = [&](const char* name) {
        GObjectPtr<JSCValue> v(jsc_value_object_get_property(details, name));
        return v ? int(jsc_value_to_int32(v.get())) : 0;
    };
    std::wstring message = text("message"), url = text("url");
    listener_.script_error(listener_.context, message.c_str(), url.c_str(), number("line"),
                           number("column"));
}

// --- Signal handlers -------------------------------------------------------------------

void WebView::on_destroy(GtkWidget*, gpointer self) {
    static_cast<WebView*>(self)->detach();
}

void WebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* me = static_cast<WebView*>(self);
    if (event == WEBKIT_LOAD_STARTED)
        me->load_started();
    else if (event == WEBKIT_LOAD_COMMITTED)
        me->settle_address(webkit_web_view_get_uri(me->view_));
    else if (event == WEBKIT_LOAD_FINISHED)
        me->load_finished();
}

gboolean WebView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                 gpointer self) {
    return static_cast<WebView*>(self)->load_failed(failing_uri, error);
}

void WebView::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self) {
    static_cast<WebView*>(self)->process_gone();
}

// A link with a target, or a click that asks for a new window: no window
// opens, the host hears of it. window.open comes through "create" instead.
gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    webkit_policy_decision_ignore(decision);
    static_cast<WebView*>(self)->report_new_window(
        webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    return TRUE;
}

GtkWidget* WebView::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    static_cast<WebView*>(self)->report_new_window(action);
    return nullptr; // window.open answers null
}

void WebView::on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
    static_cast<WebView*>(self)->pointer_target(hit);
}

gboolean WebView::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    return static_cast<WebView*>(self)->script_dialog(dialog);
}

// No menu when the options forbid it, or when the host takes the click.
gboolean WebView::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event,
                                  WebKitHitTestResult*, gpointer self) {
    auto* me = static_cast<WebView*>(self);
    if (!me->options_.context_menu)
        return TRUE;
    if (!me->listener_.context_menu)
        return FALSE;
    double x = 0, y = 0;
    if (event)
        gdk_event_get_coords(event, &x, &y);
    // The view's own signals hold it while they run, so the listener may drop it.
    const drv::WebListener l = me->listener_;
    return l.context_menu(l.context, int(x), int(y)) ? TRUE : FALSE;
}

void WebView::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self) {
    auto* me = static_cast<WebView*>(self);
    // The view's own signals hold it while they run; this one belongs to the
    // content manager, so the view is held here in case the listener drops it.
    GObjectPtr<WebKitWebView> hold(WEBKIT_WEB_VIEW(g_object_ref(me->view_)));
    me->script_error(result ? webkit_javascript_result_get_js_value(result) : nullptr);
}

} // namespace tv::gtk
