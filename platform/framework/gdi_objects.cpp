/*
 * Implements handle ownership for the GDI wrappers and the per-thread pool of borrowed wrappers
 * that FromHandle hands out. Attach, Detach and DeleteObject keep one rule: an object holds at
 * most one handle and deletes it when it takes another or dies. FromHandle looks the handle up in
 * a thread-local map per wrapper type, so the same handle on one thread yields the same pointer
 * until DeleteTempMap empties the maps.
 */
#include "framework/gdi_objects.h"
#include "framework/dc.h"
#include "framework/winapp.h"
#include "win/resource.h"

#include <map>
#include <memory>

namespace {

// Per-thread wrappers for handles the caller does not own. They never delete
// their handle; DeleteTempMap drops them (the message loop does so when idle,
// as handle values come and go).
template <class T> std::map<const void*, std::unique_ptr<T>>& wrappers() {
    thread_local std::map<const void*, std::unique_ptr<T>> map;
    return map;
}

template <class T, class H> T* temporary(H handle) {
    if (!handle)
        return nullptr;
    // operator[] inserts an empty slot for a new handle; the wrapper is made once and re-pointed
    // at the handle on every call.
    auto& slot = wrappers<T>()[handle];
    if (!slot)
        slot = std::make_unique<T>();
    slot->m_hObject = handle;
    return slot.get();
}

// The temporary wrappers must not delete on thread exit.
template <class T> struct NonOwning : T {
    // Runs before the base destructor, so the base's DeleteObject finds a null handle and deletes
    // nothing.
    ~NonOwning() override { this->m_hObject = nullptr; }
};

} // namespace

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // A null handle is refused before anything is released, so a failed create keeps the old
    // handle; a good handle replaces it and the old one is deleted.
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    return temporary<NonOwning<CGdiObject>>(h);
}
CPen* CPen::FromHandle(HPEN h) {
    return temporary<NonOwning<CPen>>(h);
}
CBrush* CBrush::FromHandle(HBRUSH h) {
    return temporary<NonOwning<CBrush>>(h);
}
CFont* CFont::FromHandle(HFONT h) {
    return temporary<NonOwning<CFont>>(h);
}
CBitmap* CBitmap::FromHandle(HBITMAP h) {
    return temporary<NonOwning<CBitmap>>(h);
}
CRgn* CRgn::FromHandle(HRGN h) {
    return temporary<NonOwning<CRgn>>(h);
}

BOOL CFont::CreatePointFont(int tenths, LPCTSTR face, CDC*) {
    LOGFONTW lf{};
    // Rounds to the nearest pixel: 90 tenths is 8640, plus 360 is 9000, divided by 720 is 12, so
    // lfHeight is -12; the minus asks GDI for a character height rather than a cell height.
    lf.lfHeight = -((tenths * 96 + 360) / 720); // tenths of a point to pixels at 96 dpi
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

void CGdiObject::DeleteTempMap() {
    wrappers<NonOwning<CGdiObject>>().clear();
    wrappers<NonOwning<CPen>>().clear();
    wrappers<NonOwning<CBrush>>().clear();
    wrappers<NonOwning<CFont>>().clear();
    wrappers<NonOwning<CBitmap>>().clear();
    wrappers<NonOwning<CRgn>>().clear();
}

std::size_t CGdiObject::TempMapSize() {
    return wrappers<NonOwning<CGdiObject>>().size() + wrappers<NonOwning<CPen>>().size() +
           wrappers<NonOwning<CBrush>>().size() + wrappers<NonOwning<CFont>>().size() +
           wrappers<NonOwning<CBitmap>>().size() + wrappers<NonOwning<CRgn>>().size();
}
