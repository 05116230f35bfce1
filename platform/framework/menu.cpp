/*
 * Gives CMenu its owning and borrowed handle rules, plus wrappers that need more than one system
 * call. FromHandle keeps one temporary CMenu per handle in a thread-local map. Repeated calls on
 * the same thread return the same object, and nothing here removes an entry before the thread
 * ends. Owning objects take their handle through Attach, and the destructor destroys the menu only
 * for them.
 */
#include "framework/menu.h"

#include "framework/winapp.h"
#include "framework/wnd.h"
#include "win/resource.h"

#include <map>
#include <memory>

// Temporary objects of FromHandle, one per handle and thread; they let go of
// their handles instead of destroying them.
struct TempMenus {
    // The map owns each temporary, so callers must not delete what FromHandle returns.
    std::map<HMENU, std::unique_ptr<CMenu>> menus;
    // Clearing each handle before its CMenu is destroyed keeps the destructor away from
    // DestroyMenu, a second guard next to m_bTemporary.
    ~TempMenus() {
        for (auto& [h, m] : menus)
            m->m_hMenu = nullptr;
    }
};

namespace {
// thread_local: another thread asking for the same handle gets its own temporary object.
thread_local TempMenus t_temps;
} // namespace

CMenu::~CMenu() {
    if (m_hMenu && !m_bTemporary)
        ::DestroyMenu(m_hMenu);
}

// Fails on null or when a menu is already held, so a held handle is never silently replaced;
// Detach first.
BOOL CMenu::Attach(HMENU hMenu) {
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    // Null handles and handles that IsMenu rejects give nullptr rather than an empty wrapper.
    if (!hMenu || !::IsMenu(hMenu))
        return nullptr;
    auto& slot = t_temps.menus[hMenu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_bTemporary = true;
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    HMENU h = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    // If both loads fail, Attach(nullptr) makes the result FALSE.
    if (!h)
        h = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(nIDResource));
    return Attach(h);
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    // The handle is dropped even when DestroyMenu fails; its result is passed back.
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call returns the text length without the terminator, so the buffer gets one extra
    // character. For the item "Open", n is 4, the buffer holds 5, and the second call copies 4.
    // For a missing item, both calls give 0 and the string comes back empty.
    int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::wstring buf(std::size_t(n) + 1, L'\0');
    n = ::GetMenuStringW(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    buf.resize(std::size_t(n));
    rString = CString(buf.c_str());
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    // The reserved argument is 0, and a null pWnd passes no owner window.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd ? pWnd->m_hWnd : nullptr, lptpm);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    // With bRevert TRUE, GetSystemMenu resets the menu and returns NULL, so this returns nullptr.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}
