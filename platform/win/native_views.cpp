// Keeps native views where their windows are. A view lives in its top-level
// window's coordinates, so it is placed again whenever a window of its
// ancestry moves, resizes, shows or hides.
#include "win/internal.h"
#include "win/native_view.h"

#include <atomic>
#include <vector>

namespace tv::win {
namespace {

std::atomic<int> g_views{0}; // windows with a view: no work at all without one

struct Placement {
    std::uintptr_t view;
    drv::Rect rect;
    bool visible;
};

bool shown_with_ancestors(const Window* w) {
    for (; w; w = find_window(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

// The client area in top-level window coordinates. Tree lock held.
Placement placement_of(Window* w) {
    const Window* top = top_level_of(w);
    const POINT origin = client_origin_screen(w);
    const RECT frame = window_rect_screen(top);
    const int x = origin.x - frame.left, y = origin.y - frame.top;
    const int width = w->client.right - w->client.left, height = w->client.bottom - w->client.top;
    return {w->native_view, {x, y, x + width, y + height}, shown_with_ancestors(w)};
}

void collect(Window* w, std::vector<Placement>& out) {
    if (w->native_view)
        out.push_back(placement_of(w));
    for (HWND c : w->children)
        if (Window* child = find_window(c))
            collect(child, out);
}

} // namespace

std::uintptr_t attach_native_view(HWND hwnd, const char* kind) {
    const drv::Driver& d = driver();
    if (!kind || !d.create_child_view)
        return 0;
    drv::NativeWindow top_native = 0;
    Placement at{};
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        Window* top = w ? top_level_of(w) : nullptr;
        if (!top || !top->native || w->native_view)
            return 0;
        top_native = top->native;
        at = placement_of(w);
    }
    // Created empty and placed at once, so a hidden window's view is not seen.
    const std::uintptr_t view = d.create_child_view(top_native, kind, drv::Rect{});
    if (!view)
        return 0;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w) {
            if (d.destroy_child_view)
                d.destroy_child_view(view);
            return 0;
        }
        w->native_view = view;
    }
    ++g_views;
    if (d.move_child_view)
        d.move_child_view(view, at.rect, at.visible);
    return view;
}

std::uintptr_t native_view_of(HWND hwnd) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w ? w->native_view : 0;
}

void place_native_views(HWND root) {
    if (g_views.load() == 0)
        return;
    std::vector<Placement> todo;
    {
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(root))
            collect(w, todo);
    }
    // Outside the lock: the display may need its own thread to place them.
    const drv::Driver& d = driver();
    if (d.move_child_view)
        for (const Placement& p : todo)
            d.move_child_view(p.view, p.rect, p.visible);
}

void destroy_native_view(std::uintptr_t view) {
    if (!view)
        return;
    --g_views;
    if (driver().destroy_child_view)
        driver().destroy_child_view(view);
}

} // namespace tv::win
