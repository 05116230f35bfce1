// Global hot keys: a passive key grab on the root window. X refuses a grab
// another client holds (BadAccess), which is RegisterHotKey's failure.
#include "drivers/gtk/internal.h"
#include "drivers/gtk/keymap.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

namespace tv::gtk {
namespace {

// The modifier bits callers pass to register_hotkey, as opposed to X's masks; x_mods translates
// one into the other.
constexpr unsigned kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8;
// Only these X modifiers are compared when a key arrives, so Caps Lock and Num Lock bits in the
// event state are masked away before the match against xmods.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
// Caps Lock and Num Lock must not defeat a hot key: each is grabbed too.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// One registered hot key; the keycode and X modifiers are stored so unregistering and shutdown can
// ungrab without resolving the key again.
struct HotKey {
    std::uintptr_t owner;
    int id;
    unsigned mods, vk;
    KeyCode code;
    unsigned xmods;
};

// Function-local static holding every registered key; it is searched linearly on each root key
// event.
std::vector<HotKey>& hotkeys() {
    static std::vector<HotKey> k;
    return k;
}

// Set once by hotkeys_init so the root filter is never added twice; shutdown leaves it set.
bool g_filter_added = false;

// Maps each known bit to its X mask, e.g. kModControl|kModShift (6) gives ControlMask|ShiftMask;
// Win becomes Mod4Mask.
unsigned x_mods(unsigned mods) {
    unsigned m = 0;
    if (mods & kModAlt)
        m |= Mod1Mask;
    if (mods & kModControl)
        m |= ControlMask;
    if (mods & kModShift)
        m |= ShiftMask;
    if (mods & kModWin)
        m |= Mod4Mask;
    return m;
}

Display* xdisplay() {
    return gdk_x11_display_get_xdisplay(state().display);
}
::Window xroot() {
    return DefaultRootWindow(xdisplay());
}

// Releases all four lock variants inside an error trap whose errors are discarded, so ungrabbing a
// variant that was never grabbed is harmless.
void ungrab(KeyCode code, unsigned xmods) {
    gdk_x11_display_error_trap_push(state().display);
    for (unsigned v : kLockVariants)
        XUngrabKey(xdisplay(), code, xmods | v, xroot());
    gdk_x11_display_error_trap_pop_ignored(state().display);
}

// Added with a null window, so it sees every event. A match swallows both press and release, so
// neither reaches other handlers, but only the press is reported to the sink.
GdkFilterReturn on_root_key(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* e = static_cast<XEvent*>(xevent);
    if ((e->type != KeyPress && e->type != KeyRelease) || e->xkey.window != xroot())
        return GDK_FILTER_CONTINUE;
    for (const HotKey& h : hotkeys()) {
        if (h.code != e->xkey.keycode || (e->xkey.state & kRelevant) != h.xmods)
            continue;
        const drv::EventSink* s = state().sink;
        if (e->type == KeyPress && s && s->hotkey)
            s->hotkey(h.owner, h.id, h.mods, h.vk);
        return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
}

bool d_register(std::uintptr_t owner, int id, unsigned mods, unsigned vk) {
    if (!state().display)
        return false;
    // Unknown bits are dropped before the duplicate check, so mods 0x13 and 0x03 register as the
    // same combination.
    mods &= kModAlt | kModControl | kModShift | kModWin;
    // Refuses a second key for the same owner and id, and a combination this process has already
    // registered for anyone.
    for (const HotKey& h : hotkeys())
        if ((h.owner == owner && h.id == id) || (h.mods == mods && h.vk == vk))
            return false;
    unsigned keyval = keyval_from_vk(vk);
    // A virtual key with no key value, or a key value with no key on this keyboard, both end with
    // code 0.
    KeyCode code = keyval ? XKeysymToKeycode(xdisplay(), keyval) : 0;
    if (!code)
        return false; // no key on this keyboard makes it
    unsigned xm = x_mods(mods);
    // X reports grab errors asynchronously; the trap's pop synchronises with the server and
    // returns the first error code.
    gdk_x11_display_error_trap_push(state().display);
    for (unsigned v : kLockVariants)
        XGrabKey(xdisplay(), code, xm | v, xroot(), False, GrabModeAsync, GrabModeAsync);
    // Failure of any one of the four variants fails the whole registration.
    if (gdk_x11_display_error_trap_pop(state().display) != 0) {
        ungrab(code, xm); // the variants that did succeed
        return false;
    }
    hotkeys().push_back({owner, id, mods, vk, code, xm});
    return true;
}

bool d_unregister(std::uintptr_t owner, int id) {
    auto& v = hotkeys();
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const HotKey& h) { return h.owner == owner && h.id == id; });
    // An unknown owner and id pair is reported as false and nothing is ungrabbed.
    if (it == v.end())
        return false;
    ungrab(it->code, it->xmods);
    v.erase(it);
    return true;
}

} // namespace

// Returns whether the filter is in place: false while no display is open, and a later call once
// there is one will add it.
bool hotkeys_init() {
    if (!g_filter_added && state().display) {
        gdk_window_add_filter(nullptr, on_root_key, nullptr);
        g_filter_added = true;
    }
    return g_filter_added;
}

// Ungrabs and forgets every key; the root filter stays installed and simply finds no matches.
void hotkeys_shutdown() {
    for (const HotKey& h : hotkeys())
        ungrab(h.code, h.xmods);
    hotkeys().clear();
}

void fill_hotkey_entries(drv::Driver& d) {
    d.register_hotkey = d_register;
    d.unregister_hotkey = d_unregister;
}

} // namespace tv::gtk
