// Input from GDK to the event sink: pointer, wheel, keys, the input method's
// committed text, focus, geometry changes and close requests. Every handler
// looks its window up by id, so an event for a window already gone is dropped.
#include "drivers/gtk/internal.h"
#include "drivers/gtk/keymap.h"

#include <cmath>

namespace tv::gtk {
namespace {

Window* from_data(gpointer data) {
    return find_window(drv::NativeWindow(GPOINTER_TO_SIZE(data)));
}

const drv::EventSink* sink() {
    return state().sink;
}

unsigned mods_of(guint state) {
    unsigned m = 0;
    if (state & GDK_SHIFT_MASK)
        m |= drv::kModShift;
    if (state & GDK_CONTROL_MASK)
        m |= drv::kModControl;
    if (state & GDK_MOD1_MASK)
        m |= drv::kModAlt;
    return m;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    Window* w = from_data(data);
    if (w && sink() && sink()->pointer_move)
        sink()->pointer_move(w->id, int(std::floor(e->x)), int(std::floor(e->y)), mods_of(e->state),
                             now_ms());
    return TRUE;
}

gboolean on_button(GtkWidget*, GdkEventButton* e, gpointer data) {
    Window* w = from_data(data);
    // GDK's own double and triple clicks are dropped: the window layer makes
    // double clicks from its own timing and distance rules.
    if (!w || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE))
        return TRUE;
    drv::MouseButton b;
    switch (e->button) {
    case 1:
        b = drv::MouseButton::left;
        break;
    case 2:
        b = drv::MouseButton::middle;
        break;
    case 3:
        b = drv::MouseButton::right;
        break;
    default:
        return TRUE;
    }
    bool down = e->type == GDK_BUTTON_PRESS;
    State& s = state();
    if (down) {
        s.press_button = e->button;
        s.press_time = e->time;
        if (!gtk_widget_has_focus(w->area))
            gtk_widget_grab_focus(w->area); // back from a child view
    } else if (s.press_button == e->button) {
        s.press_button = 0;
    }
    if (sink() && sink()->pointer_button)
        sink()->pointer_button(w->id, b, down, int(std::floor(e->x)), int(std::floor(e->y)),
                               mods_of(e->state), now_ms());
    return TRUE;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return TRUE;
    int delta = 0;
    switch (e->direction) {
    case GDK_SCROLL_UP:
        delta = 120;
        break;
    case GDK_SCROLL_DOWN:
        delta = -120;
        break;
    case GDK_SCROLL_SMOOTH: {
        // One smooth unit is one notch; fractions are kept until they add up.
        w->wheel_rest += -e->delta_y * 120.0;
        delta = int(w->wheel_rest);
        w->wheel_rest -= delta;
        break;
    }
    default:
        return TRUE; // horizontal scrolling has no wheel message here
    }
    if (delta && sink() && sink()->pointer_wheel)
        sink()->pointer_wheel(w->id, delta, int(std::floor(e->x)), int(std::floor(e->y)),
                              mods_of(e->state), now_ms());
    return TRUE;
}

gboolean on_crossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
    Window* w = from_data(data);
    if (!w || !sink())
        return TRUE;
    if (e->type == GDK_ENTER_NOTIFY) {
        if (sink()->pointer_move)
            sink()->pointer_move(w->id, int(std::floor(e->x)), int(std::floor(e->y)),
                                 mods_of(e->state), now_ms());
    } else if (e->detail != GDK_NOTIFY_INFERIOR && sink()->pointer_leave) {
        sink()->pointer_leave(w->id, now_ms());
    }
    return TRUE;
}

void flush_text(Window& w) {
    std::u32string text;
    text.swap(w.held_text);
    if (sink() && sink()->text)
        for (char32_t c : text)
            sink()->text(w.id, c, now_ms());
}

gboolean on_key(GtkWidget*, GdkEventKey* e, gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return TRUE;
    drv::NativeWindow id = w->id;
    bool down = e->type == GDK_KEY_PRESS;
    w->filtering = true;
    bool taken = gtk_im_context_filter_keypress(w->im.get(), e);
    if (!(w = find_window(id)))
        return TRUE;
    w->filtering = false;

    // The key's unshifted value names the virtual key, so Shift+A is still 'A'
    // and a key pressed for an input method still has its code.
    guint base = e->keyval;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(state().display),
                                        e->hardware_keycode, GdkModifierType(0), e->group, &base,
                                        nullptr, nullptr, nullptr);
    unsigned vk = vk_from_keyval(base);
    if (!vk)
        vk = vk_from_keyval(e->keyval);
    unsigned mods = mods_of(e->state);
    char32_t ch = 0;
    if (down && !taken) {
        ch = control_char(vk, mods);
        // Alt+key types a system character that no input method commits.
        if (!ch && (mods & drv::kModAlt) && !(mods & drv::kModControl))
            ch = char32_t(gdk_keyval_to_unicode(e->keyval));
    }
    if (vk && sink() && sink()->key)
        sink()->key(id, vk, down, mods, ch, now_ms());
    if ((w = find_window(id)))
        flush_text(*w);
    return TRUE;
}

void on_commit(GtkIMContext*, const gchar* text, gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return;
    for (const gchar* p = text; p && *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == gunichar(-1) || c == gunichar(-2))
            break;
        w->held_text.push_back(char32_t(c));
    }
    if (!w->filtering)
        flush_text(*w); // committed outside a key press (a candidate chosen with the mouse)
}

gboolean on_focus(GtkWidget*, GdkEventFocus* e, gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return FALSE;
    if (e->in)
        gtk_im_context_focus_in(w->im.get());
    else
        gtk_im_context_focus_out(w->im.get());
    if (sink() && sink()->focus)
        sink()->focus(w->id, e->in);
    return FALSE;
}

// Where the window really is, asked of the server once configure events have
// settled. Their own coordinates cannot be trusted: a window manager that
// reparents reports the window at its frame's corner first and moves the
// frame afterwards.
gboolean settle_geometry(gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return G_SOURCE_REMOVE;
    w->settle_source = 0;
    GdkWindow* gw = gtk_widget_get_window(w->toplevel.get());
    if (!gw || !gdk_window_is_viewable(gw))
        return G_SOURCE_REMOVE; // hidden: where the window layer put it stays the truth
    int x = 0, y = 0;
    gdk_window_get_origin(gw, &x, &y);
    drv::Rect now{x, y, x + gdk_window_get_width(gw), y + gdk_window_get_height(gw)};
    drv::Rect& was = w->reported;
    if (now.left == was.left && now.top == was.top && now.right == was.right &&
        now.bottom == was.bottom)
        return G_SOURCE_REMOVE;
    // Shortly after the window layer moved the window, geometry that differs
    // from what it asked is a step on the way there: look again later.
    if (now_ms() - w->requested_at < 300) {
        w->settle_source = g_timeout_add(100, settle_geometry, data);
        return G_SOURCE_REMOVE;
    }
    was = now;
    if (sink() && sink()->configure)
        sink()->configure(w->id, x, y, now.right - now.left, now.bottom - now.top);
    return G_SOURCE_REMOVE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    Window* w = from_data(data);
    if (w && !w->settle_source)
        w->settle_source = g_timeout_add(30, settle_geometry, data);
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer data) {
    Window* w = from_data(data);
    if (!w)
        return FALSE;
    const bool iconic = e->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    const bool maximized = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if (iconic == w->iconic && maximized == w->maximized)
        return FALSE; // what the window layer asked
    // Shortly after a request the window manager may still be answering an
    // earlier one (minimise then restore at once): only the user's own
    // changes are reported.
    if (now_ms() - w->state_requested_at < 500)
        return FALSE;
    w->iconic = iconic;
    w->maximized = maximized;
    if (sink() && sink()->window_state)
        sink()->window_state(w->id, iconic, maximized);
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    // Closing is the program's decision (WM_CLOSE); the window stays.
    Window* w = from_data(data);
    if (w && sink() && sink()->close_request)
        sink()->close_request(w->id);
    return TRUE;
}

} // namespace

void connect_input(Window& w) {
    gpointer data = GSIZE_TO_POINTER(gsize(w.id));
    g_signal_connect(w.area, "motion-notify-event", G_CALLBACK(on_motion), data);
    g_signal_connect(w.area, "button-press-event", G_CALLBACK(on_button), data);
    g_signal_connect(w.area, "button-release-event", G_CALLBACK(on_button), data);
    g_signal_connect(w.area, "scroll-event", G_CALLBACK(on_scroll), data);
    g_signal_connect(w.area, "enter-notify-event", G_CALLBACK(on_crossing), data);
    g_signal_connect(w.area, "leave-notify-event", G_CALLBACK(on_crossing), data);
    g_signal_connect(w.area, "key-press-event", G_CALLBACK(on_key), data);
    g_signal_connect(w.area, "key-release-event", G_CALLBACK(on_key), data);
    GtkWidget* top = w.toplevel.get();
    g_signal_connect(top, "focus-in-event", G_CALLBACK(on_focus), data);
    g_signal_connect(top, "focus-out-event", G_CALLBACK(on_focus), data);
    g_signal_connect(top, "configure-event", G_CALLBACK(on_configure), data);
    g_signal_connect(top, "delete-event", G_CALLBACK(on_delete), data);
    g_signal_connect(top, "window-state-event", G_CALLBACK(on_window_state), data);
    g_signal_connect(w.im.get(), "commit", G_CALLBACK(on_commit), data);
    gtk_im_context_set_client_window(w.im.get(), gtk_widget_get_window(w.area));
    gtk_im_context_set_use_preedit(w.im.get(),
                                   FALSE); // no preedit drawing of our own: the IM shows it
    apply_cursor(w);
}

} // namespace tv::gtk
