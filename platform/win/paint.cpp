// Update regions, WM_PAINT generation and the DCs windows paint with. Every
// top-level window owns a back surface; a child paints into its part of it,
// clipped to its visible area, and finished painting is presented by the
// driver as a dirty rectangle.
#include "gfx/surface_dc.h"
#include "win/internal.h"

#include <map>

namespace tv::win {
namespace {

// Records which top-level window a DC draws into, and the bounds of its clip in that window's
// coordinates. The bounds become the area presented on release, and an empty clip leaves them
// empty.
struct DcRecord {
    HWND top = nullptr;
    RECT dirty{}; // top-level window coordinates
};

// The DC table has its own lock. make_dc takes it while the tree lock is held, and release_dc
// drops it before present_top takes the tree lock, so the two locks are always taken tree first.
std::mutex& dc_mutex() {
    static std::mutex m;
    return m;
}
std::map<HDC, DcRecord>& dc_records() {
    static std::map<HDC, DcRecord> r;
    return r;
}

// The caller holds the tree lock. If the client origin is at screen (150,230) and the top-level
// window's rect starts at (100,200), the result starts at (50,30) and has the client's width and
// height.
RECT client_in_top(const Window* w) {
    const Window* top = top_level_of(const_cast<Window*>(w));
    POINT o = client_origin_screen(w);
    int x = o.x - top->rect.left, y = o.y - top->rect.top;
    return RECT{x, y, x + (w->client.right - w->client.left),
                y + (w->client.bottom - w->client.top)};
}

RECT window_in_top(const Window* w) {
    POINT o = window_origin_in_top(w);
    return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left),
                o.y + (w->rect.bottom - w->rect.top)};
}

// The part of a window's client area (or whole window) that painting may
// touch, in its top-level window's coordinates.
gfx::Region visible_region(const Window* w, bool client_only) {
    const Window* top = top_level_of(const_cast<Window*>(w));
    gfx::Region rgn(client_only ? client_in_top(w) : window_in_top(w));
    // Each ancestor's client area clips, so a child never paints outside any parent.
    for (const Window* a = find_window(w->parent); a; a = find_window(a->parent))
        rgn.intersect(gfx::Region(client_in_top(a)));
    // Only siblings listed before this window in the parent's children are cut away, and only the
    // visible ones.
    if (const Window* p = find_window(w->parent); p && (w->style & WS_CLIPSIBLINGS)) {
        for (HWND s : p->children) {
            if (s == w->hwnd)
                break;
            if (const Window* sw = find_window(s); sw && (sw->style & WS_VISIBLE))
                rgn.subtract(gfx::Region(window_in_top(sw)));
        }
    }
    if (w->style & WS_CLIPCHILDREN)
        for (HWND c : w->children)
            if (const Window* cw = find_window(c); cw && (cw->style & WS_VISIBLE))
                rgn.subtract(gfx::Region(window_in_top(cw)));
    // Window shapes are kept in window coordinates, so they are moved to the window's origin in
    // the top level before clipping.
    if (w != top && w->shape) {
        gfx::Region s = *w->shape;
        POINT o = window_origin_in_top(w);
        s.offset(o.x, o.y);
        rgn.intersect(s);
    }
    if (top->shape)
        rgn.intersect(*top->shape);
    if (top->surface)
        rgn.intersect(gfx::Region(RECT{0, 0, top->surface->width(), top->surface->height()}));
    return rgn;
}

// A window needs painting for an update region, a pending frame or an internal paint request.
bool needs_paint(const Window* w) {
    return !w->update.empty() || w->frame_pending || w->internal_paint;
}

// True when any edge of the client rect differs from the window rect.
bool has_frame(const Window* w) {
    return w->client.left != w->rect.left || w->client.top != w->rect.top ||
           w->client.right != w->rect.right || w->client.bottom != w->rect.bottom;
}

// Searches depth first, parents before children. A hidden window hides its whole subtree. Once a
// window matches the filter, all its descendants count as matching, and only windows of thread
// `tid` are returned.
HWND find_paint(HWND hwnd, DWORD tid, HWND filter, bool in_filter) {
    Window* w = find_window(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return nullptr;
    in_filter = in_filter || !filter || hwnd == filter;
    if (w->tid == tid && in_filter && needs_paint(w))
        return hwnd;
    for (HWND c : w->children)
        if (HWND found = find_paint(c, tid, filter, in_filter))
            return found;
    return nullptr;
}

// The caller holds the tree lock. The DC's origin is the top-left of the area, so drawing at (0,0)
// lands at that corner. Every DC made here presents its clip bounds on release, whether or not
// anything was drawn.
HDC make_dc(Window* w, bool client_only, const gfx::Region* extra_clip, HWND* top_out) {
    Window* top = top_level_of(w);
    if (!top || !top->surface)
        return nullptr;
    gfx::Region clip = visible_region(w, client_only);
    if (extra_clip)
        clip.intersect(*extra_clip);
    RECT area = client_only ? client_in_top(w) : window_in_top(w);
    HDC dc = gfx::create_surface_dc(top->surface, POINT{area.left, area.top}, clip);
    if (dc) {
        std::lock_guard lock(dc_mutex());
        dc_records()[dc] = DcRecord{top->hwnd, clip.empty() ? RECT{} : clip.bounds()};
    }
    if (top_out)
        *top_out = top->hwnd;
    return dc;
}

// An unknown DC is left alone. The record is removed before the DC is destroyed, and presenting
// happens without the DC lock held.
void release_dc(HDC dc) {
    DcRecord rec;
    {
        std::lock_guard lock(dc_mutex());
        auto it = dc_records().find(dc);
        if (it == dc_records().end())
            return;
        rec = it->second;
        dc_records().erase(it);
    }
    gfx::destroy_surface_dc(dc);
    if (rec.top && rec.dirty.right > rec.dirty.left && rec.dirty.bottom > rec.dirty.top)
        present_top(rec.top, rec.dirty);
}

// Screen and desktop DCs all draw into one shared 1×1 surface that is never presented.
gfx::SurfacePtr screen_surface() {
    static gfx::SurfacePtr s = std::make_shared<gfx::Surface>(1, 1);
    return s;
}

// The state is read under the lock, but WM_PAINT is sent with the lock released, since painting
// takes the lock itself. Children are updated with their own children.
void update_now(HWND hwnd, bool all_children) {
    bool paint = false;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w || !is_visible_chain(w))
            return;
        paint = needs_paint(w);
        if (all_children)
            kids = w->children;
    }
    if (paint)
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    for (HWND c : kids)
        update_now(c, true);
}

} // namespace

// The caller holds the tree lock. The area is in client coordinates and is clipped to the client
// area: a 200×100 client with a region of (150,50,300,150) gets (150,50,200,100). A window hidden
// anywhere up its chain is left alone.
void invalidate_window_locked(Window* w, const gfx::Region* rgn_client, UINT flags) {
    if (!w || !is_visible_chain(w))
        return;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    gfx::Region area(client);
    if (rgn_client)
        area.intersect(*rgn_client);
    if (flags & RDW_INVALIDATE) {
        w->update.unite(area);
        // Erasing is requested only when something was actually invalidated.
        if ((flags & RDW_ERASE) && !area.empty())
            w->erase_pending = true;
        if ((flags & RDW_FRAME) && has_frame(w))
            w->frame_pending = true;
    }
    if (flags & RDW_VALIDATE) {
        w->update.subtract(area);
        if (w->update.empty())
            w->erase_pending = false;
        if (flags & RDW_NOFRAME)
            w->frame_pending = false;
    }
    if (flags & RDW_INTERNALPAINT)
        w->internal_paint = true;
    if (flags & RDW_NOINTERNALPAINT)
        w->internal_paint = false;
    // Children are reached when RDW_ALLCHILDREN asks for them, or by default unless the window
    // clips its children.
    bool into_children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (into_children) {
        for (HWND c : w->children) {
            Window* cw = find_window(c);
            if (!cw || !(cw->style & WS_VISIBLE))
                continue;
            // The parent's region, in the child's client coordinates.
            gfx::Region part = area;
            part.intersect(gfx::Region(cw->rect));
            if (part.empty())
                continue;
            // A child with a frame gets its frame marked too, but only when invalidating.
            bool frame = (flags & RDW_INVALIDATE) && has_frame(cw);
            part.offset(-cw->client.left, -cw->client.top);
            UINT child_flags = flags | (frame ? RDW_FRAME : 0);
            invalidate_window_locked(cw, &part, child_flags);
        }
    }
    // Waking the owner lets a thread sleeping in GetMessageW find the new WM_PAINT.
    if (w->queue)
        w->queue->wake();
}

// The driver gets the whole surface plus the dirty rect, called while the tree lock is held.
void present_top(HWND top, RECT dirty) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(top);
    if (!w || !w->surface || !w->native || !driver().present)
        return;
    const gfx::Surface& s = *w->surface;
    driver().present(w->native, s.data(), s.stride(), s.width(), s.height(),
                     drv::Rect{dirty.left, dirty.top, dirty.right, dirty.bottom});
}

// WM_PAINT is made up from window state rather than queued, so nothing is removed here. It keeps
// coming until BeginPaint or validation clears that state.
bool take_paint_message(ThreadQueue& q, MSG* out, HWND filter) {
    std::lock_guard lock(tree_mutex());
    for (HWND t : top_levels())
        if (HWND h = find_paint(t, q.tid, filter, false)) {
            *out = MSG{h, WM_PAINT, 0, 0, DWORD(now_ms()), q.msg_pt, 0};
            return true;
        }
    return false;
}

void erase_background(HWND hwnd, HDC dc) {
    HBRUSH brush = nullptr;
    RECT rc{};
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return;
        brush = w->cls->background;
        rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    }
    if (!brush)
        return;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small brush values stand for a system colour index plus one, so a value of 6 fills with
    // GetSysColorBrush(5).
    if (value <= COLOR_MENUBAR + 1) // a system colour index + 1, as classes name it
        brush = GetSysColorBrush(int(value) - 1);
    FillRect(dc, &rc, brush);
}

} // namespace tv::win

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        std::optional<gfx::Region> area;
        // A region takes precedence over a rect. An unknown region handle, or neither argument,
        // means the whole client area.
        if (rgn) {
            if (gfx::Region* r = gfx::region_from_handle(rgn))
                area = *r;
        } else if (rect) {
            area = gfx::Region(*rect);
        }
        if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT))
            invalidate_window_locked(w, area ? &*area : nullptr, flags);
    }
    // The immediate painting runs after the tree lock is released, since it sends messages.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        update_now(hwnd, flags & RDW_ALLCHILDREN);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd)
        return TRUE; // the whole screen: nothing of ours to mark
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    // Validation never reaches children, and validating the whole window without a rect clears a
    // pending frame too.
    return RedrawWindow(hwnd, rect, nullptr,
                        RDW_VALIDATE | RDW_NOCHILDREN | (rect ? 0 : RDW_NOFRAME));
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT out, BOOL erase) {
    RECT r{};
    bool any;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return FALSE;
        // The rect is the bounds of the update region, in client coordinates, and it is empty when
        // nothing is pending.
        any = !w->update.empty();
        if (any)
            r = w->update.bounds();
    }
    if (out)
        *out = r;
    // Erasing now clears erase_pending, so the next BeginPaint does not erase again.
    if (any && erase) {
        HDC dc = GetDC(hwnd);
        SendMessageW(hwnd, WM_ERASEBKGND, WPARAM(dc), 0);
        ReleaseDC(hwnd, dc);
        std::lock_guard lock(tree_mutex());
        if (Window* w = find_window(hwnd))
            w->erase_pending = false;
    }
    return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN out, BOOL) {
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    gfx::Region* dst = gfx::region_from_handle(out);
    if (!w || !dst)
        return ERROR;
    *dst = w->update;
    // The region type follows the rect count: none, one, or more. The erase argument is ignored.
    return w->update.empty() ? NULLREGION
                             : (w->update.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    update_now(hwnd, true);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps)
        return nullptr;
    bool frame = false;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return nullptr;
        // The frame is painted first, through WM_NCPAINT with wParam 1, and sent with the lock
        // released.
        frame = w->frame_pending;
        w->frame_pending = false;
    }
    if (frame)
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    gfx::Region update;
    bool erase = false;
    HDC dc = nullptr;
    {
        std::lock_guard lock(tree_mutex());
        Window* w = find_window(hwnd);
        if (!w)
            return nullptr;
        // The update region is taken and cleared explicitly, along with erase and internal-paint
        // state, so the window stops producing WM_PAINT.
        update = std::move(w->update);
        w->update = gfx::Region();
        erase = w->erase_pending;
        w->erase_pending = false;
        w->internal_paint = false;
        // The clip is the update region moved into top-level coordinates, so drawing outside it
        // has no effect.
        gfx::Region clip = update;
        RECT c = client_in_top(w);
        clip.offset(c.left, c.top);
        dc = make_dc(w, true, &clip, nullptr);
    }
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = update.empty() ? RECT{} : update.bounds();
    ps->fErase = erase ? TRUE : FALSE;
    if (erase && dc)
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc)
        return FALSE;
    // Releasing the paint DC presents its clip bounds.
    release_dc(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    // Null and desktop handles get a screen DC with no record, which ReleaseDC destroys without
    // presenting.
    if (!hwnd || hwnd == desktop_handle())
        return gfx::create_surface_dc(screen_surface(), POINT{0, 0}, gfx::Region());
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w ? make_dc(w, true, nullptr, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd || hwnd == desktop_handle())
        return GetDC(nullptr);
    std::lock_guard lock(tree_mutex());
    Window* w = find_window(hwnd);
    return w ? make_dc(w, false, nullptr, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc)
        return 0;
    {
        std::lock_guard lock(dc_mutex());
        // A DC without a record is taken to be a screen DC: it is destroyed and nothing is
        // presented.
        if (!dc_records().count(dc)) {
            gfx::destroy_surface_dc(dc); // a screen DC
            return 1;
        }
    }
    release_dc(dc);
    return 1;
}
