// CGdiObject and its kinds: owning wrappers of GDI handles. The destructor
// deletes what the object owns; Detach hands the handle back to the caller.
#pragma once

#include "framework/geometry.h"
#include "gfx/gdi.h"

class CDC;

// Copying is deleted so that two objects never delete the same handle; every Create method of the
// kinds below goes through Attach.
class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { DeleteObject(); }

    BOOL Attach(HGDIOBJ object);
    // Returns the handle without deleting it; the caller owns it from then on and the object is
    // empty.
    HGDIOBJ Detach();
    // FALSE when nothing is held; otherwise the handle is detached, then deleted.
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // Returns the number of bytes GDI wrote into out, or 0 when the handle is null or invalid.
    int GetObject(int size, LPVOID out) const { return ::GetObjectW(m_hObject, size, out); }
    // A temporary wrapper that does not own the handle, kept per thread.
    static CGdiObject* FromHandle(HGDIOBJ object);
    // Drops this thread's temporary wrappers (call when no pointer to one is held).
    static void DeleteTempMap();
    // Counts this thread's temporary wrappers over all six kinds.
    static std::size_t TempMapSize();

    // Public, so callers may read it directly; temporary wrappers have it re-pointed on each
    // FromHandle.
    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot report failure, so check GetSafeHandle; a failed create leaves the pen
    // empty.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) {
        return Attach(::CreatePen(style, width, color));
    }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // As with CPen, a failed create leaves the brush empty.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    // Reads the system colour once, at call time, into a new solid brush that this object owns and
    // deletes; later colour changes do not reach it.
    BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                    BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCTSTR face) {
        // Arguments pass to CreateFontW in the same order; a negative height asks for a character
        // height.
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic,
                                    underline, strike_out, charset, out_precision, clip_precision,
                                    quality, pitch_and_family, face));
    }
    BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
    // Point size in tenths of a point at 96 pixels per inch.
    BOOL CreatePointFont(int tenths, LPCTSTR face, CDC* dc = nullptr);
    // Fills lf with the logical font of the held handle; 0 means no font or failure.
    int GetLogFont(LOGFONTW* lf) const { return GetObject(sizeof(LOGFONTW), lf); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    // A bitmap resource of the program's resource module.
    BOOL LoadBitmap(UINT nIDResource);
    // The bitmap is made compatible with dc's device; a null dc passes a null HDC on to GDI.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bpp, bits));
    }
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) {
        return Attach(::CreateEllipticRgn(l, t, r, b));
    }
    // Writes the combination of a and b into this region, which must already hold a region; a null
    // operand passes a null HRGN.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
    }
    // RGN_COPY reads only the first operand, so the second is null.
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(*this, r); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(*this, r); }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    // r must not be null; it is dereferenced.
    void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
    // other must not be null; both regions must hold handles.
    BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, *other); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN rgn);
};
