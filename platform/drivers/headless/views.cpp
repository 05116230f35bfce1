// Native child views without a display. A "browser" view is a scriptable
// fake: it records what its host asks (addresses, reloads, options) and the
// test API plays the page's side, reporting to the host's listener as a real
// view would.
#include "drivers/headless/views.h"
#include "drivers/headless/headless.h"

#include <map>
#include <mutex>

namespace tv::headless {
namespace {

// Each view's parent, recorded state and listener; the listener stays null until
// d_web_set_listener sets it on a browser view, and until then every page_* call returns false.
struct View {
    drv::NativeWindow parent = 0;
    ViewState state;
    const drv::WebListener* listener = nullptr;
};

// One mutex guards both the counter and the map. Ids start at 1 and only count up, and reset_views
// clears the map but not the counter, so an id is not handed out twice and 0 stays free as
// create's failure value.
struct Views {
    std::mutex mu;
    std::uintptr_t next_id = 1;
    std::map<std::uintptr_t, View> views;
};

Views& vs() {
    static Views v;
    return v;
}

// The caller must hold mu; the returned pointer into the map stays valid until that entry is
// erased.
View* find(std::uintptr_t id) {
    auto it = vs().views.find(id);
    return it == vs().views.end() ? nullptr : &it->second;
}

// A null parent or kind yields 0. The view starts visible only with positive width and height,
// e.g. {0, 0, 100, 0} is created hidden.
std::uintptr_t d_create_view(drv::NativeWindow parent, const char* kind, drv::Rect r) {
    if (!parent || !kind)
        return 0;
    std::lock_guard lock(vs().mu);
    std::uintptr_t id = vs().next_id++;
    View& v = vs().views[id];
    v.parent = parent;
    v.state.exists = true;
    v.state.kind = kind;
    v.state.rect = r;
    v.state.visible = r.right > r.left && r.bottom > r.top;
    return id;
}

// Unknown ids are ignored; the view shows only when the caller asks for it and the rectangle is
// not empty.
void d_move_view(std::uintptr_t id, drv::Rect r, bool visible) {
    std::lock_guard lock(vs().mu);
    if (View* v = find(id)) {
        v->state.rect = r;
        v->state.visible = visible && r.right > r.left && r.bottom > r.top;
    }
}

// Erasing an unknown id does nothing; the listener goes with the entry, so later page_* calls on
// this id return false.
void d_destroy_view(std::uintptr_t id) {
    std::lock_guard lock(vs().mu);
    vs().views.erase(id);
}

// Takes find's result directly: a missing view is not a browser.
bool is_browser(const View* v) {
    return v && v->state.kind == "browser";
}

// The web entries silently ignore unknown ids and views of any other kind.
void d_web_set_listener(std::uintptr_t id, const drv::WebListener* listener) {
    std::lock_guard lock(vs().mu);
    if (View* v = find(id); is_browser(v))
        v->listener = listener;
}

void d_web_set_options(std::uintptr_t id, drv::WebOptions options) {
    std::lock_guard lock(vs().mu);
    if (View* v = find(id); is_browser(v))
        v->state.options = options;
}

void d_web_navigate(std::uintptr_t id, const wchar_t* url) {
    std::lock_guard lock(vs().mu);
    // Every navigation is appended, duplicates included; a null address is not recorded.
    if (View* v = find(id); is_browser(v) && url)
        v->state.navigations.emplace_back(url);
}

void d_web_reload(std::uintptr_t id) {
    std::lock_guard lock(vs().mu);
    if (View* v = find(id); is_browser(v))
        ++v->state.reloads;
}

// The listener of a live browser view, read under the lock and called
// without it: the host may call back into the driver from its handler.
const drv::WebListener* listener_of(std::uintptr_t id) {
    std::lock_guard lock(vs().mu);
    View* v = find(id);
    return is_browser(v) ? v->listener : nullptr;
}

} // namespace

namespace detail {

void fill_view_entries(drv::Driver& d) {
    d.create_child_view = d_create_view;
    d.move_child_view = d_move_view;
    d.destroy_child_view = d_destroy_view;
    d.web_set_listener = d_web_set_listener;
    d.web_set_options = d_web_set_options;
    d.web_navigate = d_web_navigate;
    d.web_reload = d_web_reload;
}

// Removes every view whose parent matches; the views' ids are not reused.
void drop_views_of(drv::NativeWindow parent) {
    std::lock_guard lock(vs().mu);
    std::erase_if(vs().views,
                  [parent](const auto& entry) { return entry.second.parent == parent; });
}

void reset_views() {
    std::lock_guard lock(vs().mu);
    vs().views.clear();
}

} // namespace detail

// Unknown or destroyed ids give a default state with exists false.
ViewState view_state(std::uintptr_t view) {
    std::lock_guard lock(vs().mu);
    const View* v = find(view);
    return v ? v->state : ViewState{};
}

std::vector<std::uintptr_t> views_of(HWND top) {
    // Looked up before taking the lock. A window without a native window yields an empty list. The
    // map is ordered by id, and ids grow with each creation, so the list comes oldest first.
    const drv::NativeWindow parent = detail::native_of(top);
    std::lock_guard lock(vs().mu);
    std::vector<std::uintptr_t> ids;
    for (const auto& [id, v] : vs().views)
        if (parent && v.parent == parent)
            ids.push_back(id);
    return ids;
}

// Each page_* call returns false when the view is unknown, is not a browser, has no listener, or
// the listener lacks that callback.
bool page_loaded(std::uintptr_t view, const std::wstring& url, bool failed) {
    const drv::WebListener* l = listener_of(view);
    if (!l || !l->load_finished)
        return false;
    l->load_finished(l->context, url.c_str(), failed);
    return true;
}

bool page_opens_window(std::uintptr_t view, const std::wstring& url) {
    const drv::WebListener* l = listener_of(view);
    if (!l || !l->new_window)
        return false;
    l->new_window(l->context, url.c_str());
    return true;
}

bool page_status_text(std::uintptr_t view, const std::wstring& text) {
    const drv::WebListener* l = listener_of(view);
    if (!l || !l->status_text)
        return false;
    l->status_text(l->context, text.c_str());
    return true;
}

bool page_script_error(std::uintptr_t view, const std::wstring& message, const std::wstring& url,
                       int line, int column) {
    const drv::WebListener* l = listener_of(view);
    if (!l || !l->script_error)
        return false;
    l->script_error(l->context, message.c_str(), url.c_str(), line, column);
    return true;
}

bool page_script_dialog(std::uintptr_t view, drv::ScriptDialog kind, const std::wstring& message) {
    const drv::WebListener* l = listener_of(view);
    // Here the result is the listener's own answer, not just whether it was called.
    return l && l->script_dialog && l->script_dialog(l->context, kind, message.c_str());
}

bool page_context_menu(std::uintptr_t view, int x, int y) {
    const drv::WebListener* l = listener_of(view);
    return l && l->context_menu && l->context_menu(l->context, x, y);
}

} // namespace tv::headless
