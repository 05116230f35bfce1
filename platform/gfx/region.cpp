/*
 * Keeps a region as banded rectangles: sorted by top, with each band a run of rectangles that
 * share top and bottom and whose x spans are sorted, disjoint and non-touching. Equal adjacent
 * bands are merged, so equal areas give equal lists. Set operations run through apply, which
 * collects the top and bottom edges of both operands, takes each operand's spans per band with
 * spans_at, combines them per x interval with a boolean op, and rebuilds the list with build.
 * from_rects turns arbitrary rectangles into the same form by sweeping them, and offset falls back
 * on it after clamping.
 */
#include "gfx/region.h"

#include <algorithm>
#include <limits>

namespace tv::gfx {
namespace {

// Sorted, disjoint, non-touching x intervals [first, second).
using Spans = std::vector<std::pair<LONG, LONG>>;

// Intervals must arrive in increasing start order. One that overlaps or touches the last interval
// (last end >= a) extends it, so [0,5) then [5,8) become [0,8).
void add_span(Spans& spans, LONG a, LONG b) {
    if (a >= b)
        return;
    if (!spans.empty() && spans.back().second >= a)
        spans.back().second = std::max(spans.back().second, b);
    else
        spans.emplace_back(a, b);
}

// The spans of a banded region on row y: every rectangle of a band shares
// its top and bottom, and bands are sorted, so a binary search finds them.
Spans spans_at(const std::vector<RECT>& rects, LONG y) {
    Spans out;
    // upper_bound finds the first rectangle with top > y; the one before it belongs to the last
    // band with top <= y.
    auto after = std::upper_bound(rects.begin(), rects.end(), y,
                                  [](LONG v, const RECT& r) { return v < r.top; });
    if (after == rects.begin())
        return out;
    auto last = after - 1;
    // If that band ends at or before y, then y falls in a gap between bands.
    if (last->bottom <= y)
        return out;
    auto first = last;
    while (first != rects.begin() && (first - 1)->top == last->top)
        --first;
    for (auto it = first; it != after; ++it)
        add_span(out, it->left, it->right);
    return out;
}

std::vector<LONG> edges_of(const std::vector<RECT>& rects) {
    std::vector<LONG> ys;
    ys.reserve(rects.size() * 2);
    for (const RECT& r : rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    return ys;
}

// Rebuilds banded rectangles from a function that gives the spans of each
// band; equal neighbouring bands merge so that equal areas compare equal.
template <class SpansOf> std::vector<RECT> build(std::vector<LONG> ys, SpansOf spans_of) {
    // Bands are the intervals between consecutive distinct edges; spans_of is asked only for each
    // band's top, in increasing y.
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    Spans last;
    std::size_t last_start = 0;
    LONG last_bottom = std::numeric_limits<LONG>::min();
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        LONG y0 = ys[i], y1 = ys[i + 1];
        Spans spans = spans_of(y0);
        // An empty band clears last, so bands on either side of a gap are never merged.
        if (spans.empty()) {
            last.clear();
            continue;
        }
        // Example: bands [0,5) and [5,9), both with span [0,10), become the single rectangle
        // {0,0,10,9} by extending the earlier rectangles' bottoms.
        if (y0 == last_bottom && spans == last) {
            for (std::size_t k = last_start; k < out.size(); ++k)
                out[k].bottom = y1;
        } else {
            last_start = out.size();
            for (auto [a, b] : spans)
                out.push_back(RECT{a, y0, b, y1});
            last = std::move(spans);
        }
        last_bottom = y1;
    }
    return out;
}

template <class Op> Spans combine(const Spans& a, const Spans& b, Op op) {
    std::vector<LONG> xs;
    for (auto [l, r] : a) {
        xs.push_back(l);
        xs.push_back(r);
    }
    for (auto [l, r] : b) {
        xs.push_back(l);
        xs.push_back(r);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // Membership is tested at each elementary interval's left end. No operand span starts or ends
    // inside such an interval, so the whole interval shares that answer.
    auto inside = [](const Spans& s, LONG x) {
        for (auto [l, r] : s)
            if (x >= l && x < r)
                return true;
        return false;
    };
    Spans out;
    // Example for subtract: a [0,10) and b [3,5) give edges 0,3,5,10, keeping [0,3) and [5,10).
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        if (op(inside(a, xs[i]), inside(b, xs[i])))
            add_span(out, xs[i], xs[i + 1]);
    return out;
}

template <class Op>
std::vector<RECT> apply(const std::vector<RECT>& a, const std::vector<RECT>& b, Op op) {
    std::vector<LONG> ys = edges_of(a);
    std::vector<LONG> yb = edges_of(b);
    ys.insert(ys.end(), yb.begin(), yb.end());
    return build(std::move(ys),
                 [&](LONG y) { return combine(spans_at(a, y), spans_at(b, y), op); });
}

} // namespace

Region::Region(const RECT& r) {
    if (r.left < r.right && r.top < r.bottom)
        rects_.push_back(r);
}

Region Region::from_rects(const std::vector<RECT>& rects) {
    std::vector<RECT> valid;
    for (const RECT& r : rects)
        if (r.left < r.right && r.top < r.bottom)
            valid.push_back(r);
    std::sort(valid.begin(), valid.end(),
              [](const RECT& a, const RECT& b) { return a.top < b.top; });
    // Sweep down the bands keeping the rectangles that cover the current one.
    std::vector<RECT> active;
    std::size_t next = 0;
    Region out;
    // build visits band tops in increasing order, which the next cursor and active list rely on: a
    // rectangle is added once its top is reached and dropped once its bottom is.
    out.rects_ = build(edges_of(valid), [&](LONG y) {
        while (next < valid.size() && valid[next].top <= y)
            active.push_back(valid[next++]);
        std::erase_if(active, [y](const RECT& r) { return r.bottom <= y; });
        std::vector<std::pair<LONG, LONG>> raw;
        for (const RECT& r : active)
            raw.emplace_back(r.left, r.right);
        // Sorting by left edge lets add_span merge overlapping rectangles.
        std::sort(raw.begin(), raw.end());
        Spans spans;
        for (auto [a, b] : raw)
            add_span(spans, a, b);
        return spans;
    });
    return out;
}

RECT Region::bounds() const {
    if (rects_.empty())
        return RECT{0, 0, 0, 0};
    // Bands are sorted, so the first rectangle has the smallest top and only left, right and
    // bottom need scanning; an empty region gives an all-zero rectangle.
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const {
    for (const RECT& r : rects_) {
        // Sorted tops let the search stop at the first rectangle that starts below y.
        if (r.top > y)
            break;
        if (y < r.bottom && x >= r.left && x < r.right)
            return true;
    }
    return false;
}

bool Region::intersects(const RECT& q) const {
    for (const RECT& r : rects_)
        if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom)
            return true;
    return false;
}

Region& Region::unite(const Region& other) {
    rects_ = apply(rects_, other.rects_, [](bool a, bool b) { return a || b; });
    return *this;
}

Region& Region::intersect(const Region& other) {
    // Two single rectangles are the common case (clip against a window).
    if (rects_.size() == 1 && other.rects_.size() == 1) {
        RECT a = rects_[0];
        const RECT& b = other.rects_[0];
        RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
        rects_.clear();
        if (r.left < r.right && r.top < r.bottom)
            rects_.push_back(r);
        return *this;
    }
    rects_ = apply(rects_, other.rects_, [](bool a, bool b) { return a && b; });
    return *this;
}

Region& Region::subtract(const Region& other) {
    rects_ = apply(rects_, other.rects_, [](bool a, bool b) { return a && !b; });
    return *this;
}

Region& Region::exclusive_or(const Region& other) {
    rects_ = apply(rects_, other.rects_, [](bool a, bool b) { return a != b; });
    return *this;
}

Region& Region::offset(int dx, int dy) {
    // Saturating: a wild offset pins the region at the edge of the range
    // instead of wrapping round.
    bool pinned = false;
    auto move = [&pinned](LONG v, int d) {
        // The sum is taken in long long so the addition itself cannot overflow before clamping.
        long long r = 0LL + v + d;
        long long c = std::clamp<long long>(r, std::numeric_limits<LONG>::min(),
                                            std::numeric_limits<LONG>::max());
        pinned |= c != r;
        return LONG(c);
    };
    for (RECT& r : rects_) {
        r.left = move(r.left, dx);
        r.right = move(r.right, dx);
        r.top = move(r.top, dy);
        r.bottom = move(r.bottom, dy);
    }
    if (pinned)
        *this = from_rects(rects_); // pinned rectangles may have collapsed
    return *this;
}

} // namespace tv::gfx
