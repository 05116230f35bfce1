// Tray icons as GtkStatusIcons. The status icon is deprecated in GTK 3 but it
// is what the X tray hosts (the system-tray protocol) still speak.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include "drivers/gtk/internal.h"

#include <algorithm>
#include <vector>

namespace tv::gtk {
namespace {

constexpr unsigned kLButtonDown = 0x0201, kLButtonUp = 0x0202, kLButtonDblClk = 0x0203;
constexpr unsigned kRButtonDown = 0x0204, kRButtonUp = 0x0205, kRButtonDblClk = 0x0206;

struct TrayEntry {
    std::uintptr_t owner = 0;
    unsigned id = 0;
    unsigned callback = 0;
    GObjectPtr<GtkStatusIcon> icon;
    guint last_button = 0; // the last press, for double clicks
    guint32 last_time = 0;
};

std::vector<std::unique_ptr<TrayEntry>>& entries() {
    static std::vector<std::unique_ptr<TrayEntry>> e;
    return e;
}

TrayEntry* find_entry(std::uintptr_t owner, unsigned id) {
    for (auto& e : entries())
        if (e->owner == owner && e->id == id)
            return e.get();
    return nullptr;
}

gboolean on_tray_button(GtkStatusIcon*, GdkEventButton* e, gpointer data) {
    auto* entry = static_cast<TrayEntry*>(data);
    bool left = e->button == 1, right = e->button == 3;
    if (!left && !right)
        return TRUE;
    unsigned msg = 0;
    if (e->type == GDK_BUTTON_PRESS) {
        // Windows makes the second press of a double click WM_xBUTTONDBLCLK
        // instead of a down, so GDK's extra double-press event is not used.
        gint double_ms = 400;
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_ms, nullptr);
        bool second =
            entry->last_button == e->button && e->time - entry->last_time <= guint32(double_ms);
        msg = second ? (left ? kLButtonDblClk : kRButtonDblClk)
                     : (left ? kLButtonDown : kRButtonDown);
        entry->last_button = second ? 0 : e->button;
        entry->last_time = e->time;
    } else if (e->type == GDK_BUTTON_RELEASE) {
        msg = left ? kLButtonUp : kRButtonUp;
    } else {
        return TRUE;
    }
    const drv::EventSink* s = state().sink;
    if (s && s->tray && entry->callback)
        s->tray(entry->owner, entry->id, entry->callback, msg);
    return TRUE;
}

void apply(TrayEntry& e, const drv::TrayIcon& t, bool fresh) {
    if (t.callback_message)
        e.callback = t.callback_message;
    if (t.icon || fresh) {
        GObjectPtr<GdkPixbuf> pb(icon_pixbuf(t.icon));
        if (pb)
            gtk_status_icon_set_from_pixbuf(e.icon.get(), pb.get());
        else if (fresh)
            gtk_status_icon_set_from_icon_name(e.icon.get(), "application-x-executable");
    }
    if (t.tip)
        gtk_status_icon_set_tooltip_text(e.icon.get(), to_utf8(t.tip).c_str());
}

bool d_tray_add(const drv::TrayIcon* t) {
    if (!t || !state().display || find_entry(t->owner, t->id))
        return false;
    auto e = std::make_unique<TrayEntry>();
    e->owner = t->owner;
    e->id = t->id;
    e->icon.reset(gtk_status_icon_new());
    if (!e->icon)
        return false;
    apply(*e, *t, true);
    g_signal_connect(e->icon.get(), "button-press-event", G_CALLBACK(on_tray_button), e.get());
    g_signal_connect(e->icon.get(), "button-release-event", G_CALLBACK(on_tray_button), e.get());
    // Shown whether or not a tray host embeds it yet: one that starts later
    // picks it up, as a tray that restarts does with a Windows icon.
    gtk_status_icon_set_visible(e->icon.get(), TRUE);
    entries().push_back(std::move(e));
    return true;
}

bool d_tray_modify(const drv::TrayIcon* t) {
    TrayEntry* e = t ? find_entry(t->owner, t->id) : nullptr;
    if (!e)
        return false;
    apply(*e, *t, false);
    return true;
}

bool d_tray_delete(std::uintptr_t owner, unsigned id) {
    auto& v = entries();
    auto it =
        std::find_if(v.begin(), v.end(), [&](auto& e) { return e->owner == owner && e->id == id; });
    if (it == v.end())
        return false;
    gtk_status_icon_set_visible((*it)->icon.get(), FALSE);
    v.erase(it);
    return true;
}

} // namespace

bool tray_icon_area(std::uintptr_t owner, unsigned id, GdkRectangle* area) {
    TrayEntry* e = find_entry(owner, id);
    return e && gtk_status_icon_is_embedded(e->icon.get()) &&
           gtk_status_icon_get_geometry(e->icon.get(), nullptr, area, nullptr) && area->width > 0;
}

void tray_shutdown() {
    entries().clear();
}

void fill_tray_entries(drv::Driver& d) {
    d.tray_add = d_tray_add;
    d.tray_modify = d_tray_modify;
    d.tray_delete = d_tray_delete;
}

} // namespace tv::gtk
