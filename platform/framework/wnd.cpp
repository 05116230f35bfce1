/*
 * Ties CWnd objects to window handles and routes messages to them. A mutex-guarded process-wide
 * map holds attached objects, and a per-thread map holds temporaries made for unattached handles.
 * CreateEx installs a create hook that attaches the object and makes AfxWndProc the window
 * procedure, keeping any earlier procedure as m_pfnSuper. AfxWndProc records the current message
 * for Default(), then calls WindowProc, which tries message maps and falls back to the earlier
 * procedure or the system default. OnNcDestroy undoes the subclassing and detaching, and
 * RunModalLoop nests inside Run using MessageLoopScope.
 */
#include "framework/wnd.h"

#include "framework/winapp.h"
#include "web/control_event.h"
#include "win/hooks.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tv::framework {
// Returns null for a null object, so the DC constructors can take a missing window.
HWND window_handle(const CWnd* window) {
    return window ? window->m_hWnd : nullptr;
}
} // namespace tv::framework

namespace {

// Attached objects, across threads: a worker may look up the main window.
std::mutex g_map_mu;
// Holds at most one object per handle; Attach replaces the entry, and Detach removes only its own.
std::unordered_map<HWND, CWnd*>& permanent() {
    static auto* m =
        new std::unordered_map<HWND, CWnd*>; // outlives static objects that detach late
    return *m;
}

// Objects made up for handles nobody attached; owned by the thread.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temps;

// The message each nesting level of AfxWndProc is handling, for Default().
thread_local MSG t_current{};

// Holds a pseudo-handle without Attach, so it has no map entry and its destructor destroys no
// window.
struct SpecialWnd : CWnd {
    explicit SpecialWnd(HWND h) { m_hWnd = h; }
};
const SpecialWnd g_top(HWND_TOP), g_bottom(HWND_BOTTOM), g_topmost(HWND_TOPMOST),
    g_notopmost(HWND_NOTOPMOST);

} // namespace

// These are passed as SetWindowPos's insert-after window, and their pseudo-handle reaches the
// system through InsertAfterHandle.
const CWnd& wndTop = g_top;
const CWnd& wndBottom = g_bottom;
const CWnd& wndTopMost = g_topmost;
const CWnd& wndNoTopMost = g_notopmost;

// --- Message maps ---------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The entry with a null pfn ends each scan.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // A null base-map function ends the chain at this class.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Maps are searched from the most derived class outward, each in entry order, so a derived
    // entry for a message hides a base one.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message)
                continue;
            // An entry with code 0 and ids 100 to 105 matches a WM_COMMAND whose wParam carries id
            // 103 and code 0, but not one with id 106.
            if (message == WM_COMMAND) {
                UINT id = LOWORD(wParam), code = HIWORD(wParam);
                if (code != e->nCode || id < e->nID || id > e->nLastID)
                    continue;
            }
            // Here wParam is the control's id and lParam points to the event, whose dispid must
            // equal the entry's nCode.
            if (message == WM_TV_CONTROL_EVENT) { // a control's event: its id and dispatch id
                const auto* event = reinterpret_cast<const AFX_CONTROL_EVENT*>(lParam);
                if (!event || UINT(wParam) != e->nID || UINT(event->dispid) != e->nCode)
                    continue;
            }
            *result = e->pfn(this, wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// --- The window procedure -------------------------------------------------------------

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows with no attached object get system default processing.
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The outer message is saved and restored, so after a handler sends another message, Default()
    // still sees its own message.
    MSG saved = t_current;
    t_current = MSG{hwnd, message, wParam, lParam, ::GetMessageTime(), {}, 0};
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    t_current = saved;
    return r;
}

// Receives the new handle and the CWnd that CreateEx passed as context.
void tv_framework_create_hook(HWND hwnd, void* context) {
    // Only the window CreateEx asked for: windows its handlers create get their own hook.
    tv::win::set_create_hook(nullptr, nullptr);
    auto* wnd = static_cast<CWnd*>(context);
    wnd->Attach(hwnd);
    wnd->PreSubclassWindow();
    // Windows of classes from AfxRegisterWndClass already use AfxWndProc, so m_pfnSuper stays null
    // for them and DefWindowProc falls back to DefWindowProcW.
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (proc != AfxWndProc) {
        wnd->m_pfnSuper = proc;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
}

// Commands go only through OnCommand, so an override sees every one; a handled command returns 0,
// and unmatched messages reach DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_COMMAND && OnCommand(wParam, lParam))
        return 0;
    if (message != WM_COMMAND && DispatchMessageMap(message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    LRESULT ignored = 0;
    return DispatchMessageMap(WM_COMMAND, wParam, lParam, &ignored);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Outside any AfxWndProc call on this thread, t_current is the zeroed MSG, so Default sends
// message 0.
LRESULT CWnd::Default() {
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
    return &t_current;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// The order matters. Default processing runs while the object is still attached. The old procedure
// is restored so later messages bypass AfxWndProc. PostNcDestroy comes last because nothing after
// it may touch members.
void CWnd::OnNcDestroy() {
    Default();
    HWND old = m_hWnd;
    if (m_pfnSuper && ::IsWindow(old))
        ::SetWindowLongPtrW(old, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy(); // may delete this
}

// --- Creation -------------------------------------------------------------------------

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::mutex mu;
    // Each distinct combination of the four arguments is registered once. Map nodes are never
    // erased, so the returned pointer stays valid.
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::wstring> names;
    std::lock_guard lock(mu);
    auto key = std::make_tuple(nClassStyle, hCursor, hbrBackground, hIcon);
    auto it = names.find(key);
    if (it != names.end())
        return it->second.c_str();
    // Names come from the count of earlier combinations: the first is Afx:0, the second Afx:1.
    std::wstring name = L"Afx:" + std::to_wstring(names.size());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
    return names.emplace(key, std::move(name)).first->second.c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // With no class given, a class with double-click messages and the arrow cursor is used.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    if (m_hWnd)
        return FALSE; // one window per object
    // Collected in CREATESTRUCT field order so PreCreateWindow can change any argument before
    // creation.
    CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu,    hWndParent,     nHeight,       nWidth,
                    y,       x,       LONG(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    // A rejected create still gets PostNcDestroy, just as an ended window would.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // The hook is cleared again after the call, so nothing is left pending when creation fails.
    tv::win::set_create_hook(tv_framework_create_hook, this);
    HWND hwnd =
        ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                          cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    tv::win::set_create_hook(nullptr, nullptr);
    return hwnd ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The rect {10, 20, 110, 70} gives x 10, y 20, width 100, height 50; nID travels as the HMENU.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CWnd::~CWnd() {
    if (!m_hWnd)
        return;
    bool mine;
    {
        // The lock is released before DestroyWindow, because destroying sends messages that reach
        // FromHandlePermanent and Detach, which take the same non-recursive mutex.
        std::lock_guard lock(g_map_mu);
        auto it = permanent().find(m_hWnd);
        mine = it != permanent().end() && it->second == this;
    }
    if (mine && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd); // its messages now reach only this CWnd's own handlers
    // OnNcDestroy may already have detached, leaving m_hWnd null.
    Detach();
}

// --- Attachment -----------------------------------------------------------------------

BOOL CWnd::Attach(HWND hwnd) {
    // Refuses a null handle or an object that already has a window. A handle held by another
    // object is taken over.
    if (!hwnd || m_hWnd)
        return FALSE;
    std::lock_guard lock(g_map_mu);
    m_hWnd = hwnd;
    permanent()[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard lock(g_map_mu);
        auto it = permanent().find(h);
        // Detaching an object that no longer owns the entry leaves the newer owner's entry in
        // place.
        if (it != permanent().end() && it->second == this)
            permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Attaches first, so a failing Attach leaves the window procedure untouched.
    if (!::IsWindow(hwnd) || !Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // A window already on AfxWndProc keeps m_pfnSuper unchanged.
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND item = pParent ? ::GetDlgItem(pParent->m_hWnd, int(nID)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    std::lock_guard lock(g_map_mu);
    auto it = permanent().find(hwnd);
    return it == permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    // Temporaries belong to the calling thread: the same handle gives the same object until
    // DeleteTempMap, while another thread gets a different object.
    auto& slot = t_temps[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd; // not in the permanent map: a temporary never destroys its window
    }
    return slot.get();
}

void CWnd::DeleteTempMap() {
    // Clearing m_hWnd first makes each destructor return early, leaving windows and the permanent
    // map alone.
    for (auto& [h, w] : t_temps)
        w->m_hWnd = nullptr;
    t_temps.clear();
}

std::size_t CWnd::TempMapSize() {
    return t_temps.size();
}

// --- Modal loop -----------------------------------------------------------------------

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    // Moves to the parent only while the window has WS_CHILD, so the top-level window is asked
    // last. The innermost object that returns TRUE ends the walk, and handles with no attached
    // object are skipped.
    for (HWND h = pMsg->hwnd; h;
         h = (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr)
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(pMsg))
            return TRUE;
    return FALSE;
}

int CWnd::RunModalLoop(DWORD) {
    // Inside Run the depth becomes 2, so this loop's idle work leaves temporaries alone.
    tv::framework::MessageLoopScope scope;
    m_bContinueModal = TRUE;
    MSG msg;
    while (ContinueModal()) {
        // Idle work runs at most once per message, just before GetMessageW may block.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            tv::framework::modal_loop_idle();
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(int(msg.wParam)); // the outer loop must see the quit too
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Stays -1 if EndModalLoop was never called, as when the loop ends on WM_QUIT.
    return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult) {
    // The result is stored even when no loop runs. WM_NULL is posted only to wake a running loop
    // so ContinueModal is checked again.
    m_nModalResult = nResult;
    if (m_bContinueModal) {
        m_bContinueModal = FALSE;
        PostMessage(WM_NULL); // wake the loop
    }
}

// --- Helpers ----------------------------------------------------------------------------

void CWnd::ClientToScreen(LPRECT r) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

// RECT is left, top, right, bottom, so &r->left is the top-left POINT and &r->right the
// bottom-right.
void CWnd::ScreenToClient(LPRECT r) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::GetWindowText(CString& out) const {
    int n = GetWindowTextLength();
    // One extra character leaves room for the terminator.
    std::wstring buf(std::size_t(n) + 1, L'\0');
    n = ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    // Trims to the count actually copied; a negative count becomes empty.
    buf.resize(std::size_t(std::max(n, 0)));
    out = CString(buf);
}

namespace {
// Writes nothing and returns FALSE when the bits don't change: style 0x10 with remove 0x10 and add
// 0x10 stays 0x10. Nonzero flags are added to a SetWindowPos that keeps size, position, Z order
// and activation.
BOOL modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD style = DWORD(::GetWindowLongW(hwnd, index));
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongW(hwnd, index, LONG(next));
    if (flags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return modify(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return modify(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// A null region invalidates the whole client area.
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, bErase);
}

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* pRgn, UINT flags) {
    return ::RedrawWindow(m_hWnd, r, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, flags);
}

int CWnd::ReleaseDC(CDC* pDC) {
    // A null DC releases nothing and returns 0.
    if (!pDC)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->m_hDC);
}
