// CDC: the framework's device context class over an HDC, with the drawing
// members the system's windows call. CPaintDC, CClientDC and CWindowDC take
// their DC from the window layer (window_dc.cpp).
#pragma once

#include "base/cstring.h"
#include "framework/gdi_objects.h"
#include "framework/geometry.h"
#include "gfx/gdi.h"
#include "gfx/paint.h"

// Only declared here, so the header can take CWnd pointers without including the window headers;
// window_handle below turns such a pointer into its HWND.
class CWnd;

// Holds at most one DC, filled by Attach, CreateCompatibleDC or CreateDC. The destructor deletes
// whatever is still held, so a DC that must outlive the object has to be taken back with Detach
// first.
class CDC {
public:
    CDC() = default;
    // Copying is deleted because two copies would both delete the same handle.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // Deletes the DC it holds; CPaintDC and friends hand theirs back to the
    // window layer first.
    virtual ~CDC();

    // The DC that the members draw on; null until something is attached.
    HDC m_hDC = nullptr;
    // Attach, Detach and FromHandle set this together with m_hDC; the members shown draw and query
    // through m_hDC only.
    HDC m_hAttribDC = nullptr;
    // Returned by IsPrinting; it stays FALSE unless a caller sets it.
    BOOL m_bPrinting = FALSE;

    BOOL Attach(HDC dc);
    HDC Detach();
    // Null when no DC is held, as is the conversion operator below.
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // A temporary CDC for a handle (the attached object when there is one).
    static CDC* FromHandle(HDC dc);
    // Destroys this thread's temporary wrappers; every pointer that FromHandle returned for an
    // unattached handle is invalid afterwards and must not be kept past this call.
    static void DeleteTempMap();
    // The number of temporary wrappers alive on the calling thread.
    static std::size_t TempMapSize();

    // A null dc gives a memory DC compatible with the screen; the call fails when creation fails
    // or when this object already holds a DC.
    BOOL CreateCompatibleDC(CDC* dc) {
        return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
    }
    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
        return Attach(::CreateDCW(driver, device, output, init));
    }
    BOOL DeleteDC();
    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    // These are virtual so a derived class can redirect them; RestoreDC takes the value SaveDC
    // returned, or -1 for the most recently saved state.
    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    virtual BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // Objects
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // The region becomes the clip region, so this returns the region type from SelectClipRgn
    // rather than a previous object.
    int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;

    // State
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Returns the previous origin, which can be passed back later to restore it.
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    // Treats the RECT as two corner points, which relies on left, top, right and bottom being laid
    // out as two POINTs.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    // Clipping
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    // A null region removes the clip region.
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr); }
    // mode says how rgn combines with the current clip region, for example RGN_AND, RGN_OR or
    // RGN_COPY.
    int SelectClipRgn(CRgn* rgn, int mode) {
        return ::ExtSelectClipRgn(m_hDC, rgn ? HRGN(*rgn) : nullptr, mode);
    }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int IntersectClipRect(int l, int t, int r, int b) {
        return ::IntersectClipRect(m_hDC, l, t, r, b);
    }
    int IntersectClipRect(LPCRECT r) {
        return IntersectClipRect(r->left, r->top, r->right, r->bottom);
    }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    // Drawing
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
    // Fills with a colour through the background colour, which it leaves set
    // to that colour (callers rely on that side effect).
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // The brush pointer is dereferenced, so it must not be null; FillRect above and FillRgn below
    // have the same precondition.
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
    void Draw3dRect(LPCRECT rect, COLORREF top_left, COLORREF bottom_right);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right);
    BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    // rop works on the selected brush and the destination only; no source DC is involved.
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    // Returns the previous current position; LineTo draws from that position and does not paint
    // its own end point.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
    // mesh points to count GRADIENT_RECT or GRADIENT_TRIANGLE entries that index into v, and mode
    // picks which of the two kinds they are.
    BOOL GradientFill(TRIVERTEX* v, ULONG n, void* mesh, ULONG count, ULONG mode) {
        return ::GradientFill(m_hDC, v, n, mesh, count, mode);
    }
    // A null src is passed on as a null source handle, which suits only raster operations that do
    // not read a source.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                    DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                    BLENDFUNCTION blend) {
        return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, blend);
    }
    // Source pixels of the colour transparent are left out of the copy.
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                        UINT transparent) {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh,
                                transparent);
    }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }

    // Text
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
        // A count of -1 draws up to the string's terminator.
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    // Passes the string's own length rather than -1, so the text is not scanned for a terminator.
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rect, format);
    }
    BOOL TextOut(int x, int y, LPCTSTR text, int count) {
        return ::TextOutW(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, const CString& text) {
        return ::TextOutW(m_hDC, x, y, text.GetString(), text.GetLength());
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count,
                    const INT* dx) {
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
    }
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const {
        return GetTextExtent(text.GetString(), text.GetLength());
    }
    BOOL GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
    // fit receives how many characters fit within max_extent, and dx receives the extent after
    // each character.
    BOOL GetTextExtentExPoint(LPCTSTR text, int count, int max_extent, INT* fit, INT* dx,
                              LPSIZE size) const {
        return ::GetTextExtentExPointW(m_hDC, text, count, max_extent, fit, dx, size);
    }
};

namespace tv::framework {
// The window behind a CWnd; defined by the window classes.
HWND window_handle(const CWnd* window);
} // namespace tv::framework

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    explicit CPaintDC(HWND window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    explicit CClientDC(HWND window);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    explicit CWindowDC(HWND window);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
