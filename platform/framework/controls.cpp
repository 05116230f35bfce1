/*
 * Thin control wrappers and the reflection of parent notifications back to the control that caused
 * them. AfxReflectToChild finds the child a message is about and dispatches it through the child's
 * message map under a shifted message number, so owner drawing and notifications can be handled by
 * the control's own object. Each Create registers the control classes, then creates a window of
 * the matching class. The remaining members wrap single control messages.
 */
#include "framework/controls.h"

#include "win/dialog.h"

#include <algorithm>
#include <string>

namespace {

// The object of a control the message is about, if the framework has one.
CWnd* reflect_target(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = nullptr;
    switch (message) {
    // WM_COMMAND, WM_DRAWITEM and the scroll and colour messages carry the child's handle.
    // WM_MEASUREITEM carries only the control id in wParam, so that handle is looked up by id.
    case WM_COMMAND:
        child = reinterpret_cast<HWND>(lParam); // menus and accelerators have none
        break;
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (di && di->CtlType != ODT_MENU)
            child = di->hwndItem;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        if (mi && mi->CtlType != ODT_MENU)
            child = ::GetDlgItem(parent, int(wParam));
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        break;
    }
    // A message naming the parent itself is never reflected, so it cannot dispatch to itself.
    if (!child || child == parent)
        return nullptr;
    return CWnd::FromHandlePermanent(child);
}

} // namespace

BOOL AfxReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* child = reflect_target(parent, message, wParam, lParam);
    if (!child)
        return FALSE;
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        // Commands dispatch under TV_OCM_COMMAND_BASE plus the notification code; a code of 0 maps
        // to the base itself.
        if (!child->DispatchMessageMap(TV_OCM_COMMAND_BASE + HIWORD(wParam), wParam, lParam, &r))
            return FALSE;
        *result = 0;
        // *result is set before the check, so a handler returning zero still leaves 0 while the
        // parent also handles it.
        return r ? TRUE : FALSE; // ON_CONTROL_REFLECT_EX may hand it on
    }
    if (!child->DispatchMessageMap(WM_REFLECT_BASE + message, wParam, lParam, &r))
        return FALSE;
    // This range covers every WM_CTLCOLOR* message; a zero brush returns FALSE and leaves *result
    // untouched.
    bool colour = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    if (colour && !r)
        return FALSE; // no brush of its own: the parent chooses
    *result = r;
    return TRUE;
}

// --- Creation -----------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    // Registration runs on every Create, before the class name is used.
    tv::win::register_control_classes();
    return CWnd::Create(L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    tv::win::register_control_classes();
    return CWnd::Create(L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    tv::win::register_control_classes();
    return CWnd::Create(L"Edit", L"", dwStyle, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    tv::win::register_control_classes();
    return CWnd::Create(L"ComboBox", L"", dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    tv::win::register_control_classes();
    return CWnd::Create(L"ScrollBar", L"", dwStyle, rect, pParentWnd, nID);
}

// --- Message maps: owner drawing comes back to the control's object -----------------

BEGIN_MESSAGE_MAP(CButton, CWnd)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CComboBox, CWnd)
ON_WM_DRAWITEM_REFLECT()
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

// --- Members ------------------------------------------------------------------------------

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    // Unless bNoScroll is set, the caret is scrolled into view after the selection changes.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD a = 0, b = 0;
    // EM_GETSEL writes the start and end into the two DWORDs passed by address.
    SendMessage(EM_GETSEL, WPARAM(&a), LPARAM(&b));
    nStartChar = int(a);
    nEndChar = int(b);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    // A negative length gives an empty string. Otherwise the buffer has room for the terminator,
    // e.g. n = 5 allocates 6 and is cut back to 5.
    int n = GetLBTextLen(nIndex);
    if (n < 0) {
        rString = CString();
        return;
    }
    std::wstring buf(std::size_t(n) + 1, L'\0');
    GetLBText(nIndex, buf.data());
    buf.resize(std::size_t(n));
    rString = CString(buf);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const {
    if (!lpScrollInfo)
        return FALSE;
    // The mask is written into the caller's struct before the query; a null pointer returns FALSE.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

int CScrollBar::GetScrollLimit() const {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    // The highest position at which a full page still fits: nMax 99 with nPage 10 gives 90, and
    // nPage 0 gives 99. The struct starts zeroed and a failed query is not checked, so failure
    // yields 0.
    return si.nMax - std::max(int(si.nPage) - 1, 0);
}
