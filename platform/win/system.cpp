// System metrics, parameters and rectangle helpers.
#include "win/internal.h"

#include <algorithm>

using namespace tv::win;
namespace gfx = tv::gfx;
namespace drv = tv::drv;

namespace {

// Uses the driver's screen_rect when it has one, otherwise a fixed 1920x1080 rectangle at the
// origin. The driver is made ready first.
RECT screen() {
    ensure_driver();
    if (driver().screen_rect) {
        drv::Rect r = driver().screen_rect();
        return RECT{r.left, r.top, r.right, r.bottom};
    }
    return RECT{0, 0, 1920, 1080};
}

} // namespace

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        // Screen width. SM_CXFULLSCREEN shares this case.
        return screen().right - screen().left;
    case SM_CYSCREEN:
        return screen().bottom - screen().top;
    case SM_CYFULLSCREEN: {
        RECT work{};
        // The work area comes from SystemParametersInfoW, which falls back to the screen
        // rectangle. The height has 23 subtracted, the value this function returns for
        // SM_CYCAPTION.
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return work.bottom - work.top - 23;
    }
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return index == SM_CXMAXIMIZED ? work.right - work.left : work.bottom - work.top;
    }
    // These metrics are fixed constants that do not depend on the driver.
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 23;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    // Any index not listed gives 0.
    default:
        return 0;
    }
}

// Handles only SPI_GETWORKAREA and ignores the second and fourth arguments. Any other action, or a
// null out, returns FALSE without writing. The driver's work_area overrides the screen rectangle
// when present.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID out, UINT) {
    if (action != SPI_GETWORKAREA || !out)
        return FALSE;
    ensure_driver();
    RECT r = screen();
    if (driver().work_area) {
        drv::Rect w = driver().work_area();
        r = RECT{w.left, w.top, w.right, w.bottom};
    }
    *static_cast<RECT*>(out) = r;
    return TRUE;
}

// Makes no sound and reports success.
BOOL MessageBeep(UINT) {
    return TRUE;
}

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) {
    // Null counts as empty, as does zero width or height. For example, {0,0,0,5} is empty.
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL PtInRect(const RECT* r, POINT pt) {
    // The rectangle is half-open: the left and top edges are inside, the right and bottom outside.
    // For example, {0,0,10,10} contains (0,0) but not (10,5).
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    // A positive dx moves both vertical edges outward, so the width grows by 2*dx. A negative
    // value shrinks it.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that are disjoint or only touch give an empty result. For example, {0,0,5,5} with
    // {5,0,9,5} gives left 5 and right 5, so dst is zeroed and FALSE is returned.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // An empty input adds nothing to the union. For example, {0,0,0,0} with {2,2,4,4} gives
    // {2,2,4,4}, and two empty inputs give an all-zero rectangle.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    // A null on either side compares unequal.
    return a && b && *a == *b;
}
