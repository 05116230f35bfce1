// CPoint, CSize and CRect: the framework's value types over POINT, SIZE and
// RECT. Rectangles are half-open (right and bottom excluded).
#pragma once

#include "gfx/region.h"

#include <algorithm>

class CSize;
class CRect;

// Adds no data to POINT, which TopLeft and BottomRight of CRect depend on when they view two
// adjacent LONGs as a CPoint.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend the low and high words, so a high word of 0xFFFF
    // gives y = -1, as for positions above or left of the origin.
    explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}

    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void SetPoint(int x_, int y_) {
        x = x_;
        y = y_;
    }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(const POINT& o) {
        Offset(o.x, o.y);
        return *this;
    }
    CPoint& operator-=(const POINT& o) {
        Offset(-o.x, -o.y);
        return *this;
    }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    CSize operator+(const SIZE& o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(const SIZE& o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the empty rectangle (0, 0, 0, 0).
    CRect(LPCRECT r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // left and top, like right and bottom, sit next to each other in RECT, so each pair is viewed
    // as a CPoint and writing through the reference moves that corner.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division truncates towards zero: (0, 0, 5, 5) centres on (2, 2), and (-5, -5, 0, 0)
    // on (-2, -2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Zero or negative width or height counts as empty: (5, 0, 5, 10) is empty.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // Only the all-zero rectangle counts; (3, 3, 3, 3) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Half-open: (0, 0, 10, 10) holds (9, 9) but not (10, 0) or (0, 10).
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *this = CRect(r); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Keeps the size; only the top-left corner goes to the given position.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    // Each side moves outwards by the amount, so the size grows by twice it: (10, 10, 20, 20)
    // inflated by (2, 3) becomes (8, 7, 22, 23).
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // Negative inflation, so each side moves inwards and the size shrinks by twice the amount; the
    // result may become empty or inverted.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    // Swaps coordinates so width and height are not negative: (10, 0, 0, 5) becomes (0, 0, 10, 5).
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Empty results become (0, 0, 0, 0) and return FALSE, as on Windows.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) {
        // Built in a local first, so a or b may be this: (0, 0, 10, 10) with (5, 5, 20, 20) gives
        // (5, 5, 10, 10); (0, 0, 5, 5) with (5, 0, 10, 5) gives left = right = 5, which is empty.
        CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // An empty rectangle does not count towards the union.
    BOOL UnionRect(LPCRECT a, LPCRECT b) {
        // (0, 0, 0, 0) with (3, 3, 4, 4) gives (3, 3, 4, 4), not (0, 0, 4, 4); (0, 0, 5, 5) with
        // (10, 10, 12, 12) gives (0, 0, 12, 12), gap included.
        bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
        if (ea && eb) {
            SetRectEmpty();
            return FALSE;
        }
        if (ea)
            *this = *b;
        else if (eb)
            *this = *a;
        else
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom));
        return TRUE;
    }
    // Compares all four coordinates, so two empty rectangles at different places are unequal; r
    // must not be null.
    BOOL EqualRect(LPCRECT r) const { return *this == *r; }

    bool operator==(const RECT& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator=(const RECT& r) {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
        return *this;
    }
    // Same rules as IntersectRect, so disjoint operands give (0, 0, 0, 0).
    CRect operator&(const RECT& r) const {
        CRect out;
        out.IntersectRect(this, &r);
        return out;
    }
    // Same rules as UnionRect, so an empty operand is ignored rather than stretching the result to
    // it.
    CRect operator|(const RECT& r) const {
        CRect out;
        out.UnionRect(this, &r);
        return out;
    }
    CRect& operator&=(const RECT& r) { return *this = *this & r; }
    CRect& operator|=(const RECT& r) { return *this = *this | r; }
    CRect operator+(POINT p) const {
        CRect out(*this);
        out.OffsetRect(p);
        return out;
    }
    CRect operator-(POINT p) const {
        CRect out(*this);
        out.OffsetRect(-p.x, -p.y);
        return out;
    }
    CRect& operator+=(POINT p) {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p) {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
};
