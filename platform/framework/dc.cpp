/*
 * Keeps two maps for each thread: one from each HDC to the CDC attached to it, and one of wrapper
 * CDCs that FromHandle creates for handles nobody attached. Attach and Detach add and drop the
 * permanent entry, and Attach also destroys any temporary wrapper for the same handle. FromHandle
 * prefers the attached object, and its wrappers live until DeleteTempMap clears them. The
 * SelectObject overloads hand back the previous object through the matching class's FromHandle.
 */
#include "framework/dc.h"

#include <map>
#include <memory>

namespace {

// CDC objects attached to a handle on this thread (permanent), and wrappers
// made by FromHandle for handles nobody attached (temporary).
struct DcMaps {
    std::map<HDC, CDC*> permanent;
    std::map<HDC, std::unique_ptr<CDC>> temporary;
};

DcMaps& maps() {
    // Because the maps are thread_local, each thread has its own, and a handle attached on one
    // thread is not found by FromHandle on another.
    thread_local DcMaps m;
    return m;
}

} // namespace

// Detaching first removes the map entry, so the map never keeps a pointer to a destroyed object.
CDC::~CDC() {
    if (m_hDC) {
        HDC dc = Detach();
        ::DeleteDC(dc);
    }
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    maps().permanent[dc] = this;
    // Dropping the temporary wrapper makes FromHandle return this object from now on; any pointer
    // FromHandle gave out earlier for this handle no longer refers to a live object.
    maps().temporary.erase(dc);
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    if (dc) {
        auto it = maps().permanent.find(dc);
        // The entry is removed only when it names this object, so a second object that attached
        // the same handle later stays registered.
        if (it != maps().permanent.end() && it->second == this)
            maps().permanent.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc)
        return nullptr;
    auto& m = maps();
    auto p = m.permanent.find(dc);
    if (p != m.permanent.end())
        return p->second;
    auto& slot = m.temporary[dc];
    if (!slot) {
        // A temporary wrapper never deletes the DC it names.
        struct Temporary : CDC {
            // This runs before ~CDC and clears both handles, so the base destructor finds m_hDC
            // null and skips ::DeleteDC.
            ~Temporary() override { m_hDC = m_hAttribDC = nullptr; }
        };
        slot = std::make_unique<Temporary>();
        slot->m_hDC = slot->m_hAttribDC = dc;
    }
    return slot.get();
}

void CDC::DeleteTempMap() {
    maps().temporary.clear();
}

std::size_t CDC::TempMapSize() {
    return maps().temporary.size();
}

CPen* CDC::SelectObject(CPen* pen) {
    return CPen::FromHandle(
        static_cast<HPEN>(::SelectObject(m_hDC, pen ? HGDIOBJ(*pen) : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
    return CBrush::FromHandle(
        static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? HGDIOBJ(*brush) : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
    return CFont::FromHandle(
        static_cast<HFONT>(::SelectObject(m_hDC, font ? HGDIOBJ(*font) : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? HGDIOBJ(*bitmap) : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPen* CDC::GetCurrentPen() const {
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CPoint CDC::SetWindowOrg(int x, int y) {
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetWindowOrg() const {
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetViewportOrg() const {
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

// ExtTextOut with ETO_OPAQUE and no characters paints only the opaque background, so the rectangle
// is filled with the background colour.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right) {
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, top_left, bottom_right);
}

// The top and left edges get top_left and stop one pixel short; the right and bottom edges get
// bottom_right at full length. For (0, 0, 4, 3): top row x 0..2, left column y 0..1, right column
// x 3 over y 0..2, bottom row y 2 over x 0..3, so the top-right and bottom-left corners take
// bottom_right.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right) {
    FillSolidRect(x, y, cx - 1, 1, top_left);
    FillSolidRect(x, y, 1, cy - 1, top_left);
    FillSolidRect(x + cx - 1, y, 1, cy, bottom_right);
    FillSolidRect(x, y + cy - 1, cx, 1, bottom_right);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    SIZE s{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, count, &s);
    return s;
}
