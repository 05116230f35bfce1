// CCmdTarget and CWnd: the framework's window object over an HWND, with
// message maps (msgmap.h), creation, subclassing and thin member wrappers of
// the window functions.
#pragma once

#include "base/cstring.h"
#include "framework/dc.h"
#include "framework/geometry.h"
#include "framework/msgmap.h"
#include "win/winuser.h"

class CScrollBar; // a standard control of its own header
class CMenu;      // framework/menu.h
struct GUID;      // web/com.h

// Anything with a message map.
class CCmdTarget {
public:
    // Copying is deleted because objects are known by address in the handle maps.
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the first matching entry of this class's map or a base's; false
    // when no entry matches.
    BOOL DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    // Each class's static map links to its base class's map; this one has no base, so it ends
    // every chain.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Overridden so that dispatch starts from the most derived class's map.
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // A null handle leaves the object without a window.
    explicit CWnd(HWND hwnd) { Attach(hwnd); }
    ~CWnd() override;

    // Null means no window. Temporaries and the insert-after objects set it without entering the
    // permanent map.
    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // --- Creation and attachment -----------------------------------------------------
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Takes the rect's corners and the parent object; the id becomes the menu handle.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // A child window (WS_CHILD is added).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    // Returns FALSE when no window is attached.
    virtual BOOL DestroyWindow();
    // May change cs; returning FALSE makes CreateEx call PostNcDestroy and fail.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Runs after Attach and before the window procedure is replaced.
    virtual void PreSubclassWindow() {}
    // The last call for the object, made after detaching or when PreCreateWindow refuses; an
    // override may delete this.
    virtual void PostNcDestroy() {}

    // A control named by its class id (the web browser) as a child window this
    // object stands for (framework/ole_control.h).
    BOOL CreateControl(const GUID& clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID);
    // Calls a member of the control's automation object by dispatch id. The
    // arguments follow `pbParamInfo` (VTS_ bytes); the result, of type
    // `vtRet`, goes to `pvRet` (zeroed when the call fails).
    void InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet,
                      const BYTE* pbParamInfo, ...);

    // Puts this object in the process-wide map; fails for a null handle or when a window is
    // already attached.
    BOOL Attach(HWND hwnd);
    // Returns the old handle and clears m_hWnd; the map entry is removed only if it names this
    // object.
    HWND Detach();
    // Attaches an existing window and routes it through AfxWndProc, keeping the old procedure for
    // DefWindowProc.
    BOOL SubclassWindow(HWND hwnd);
    // Fails when there is no parent or no child with that id.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Restores the kept procedure, then detaches.
    HWND UnsubclassWindow();

    // The object of a handle: the attached one, or a temporary that lives
    // until the thread's outermost message loop is idle or the thread ends.
    static CWnd* FromHandle(HWND hwnd);
    // The attached object or null; never creates a temporary.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Frees the calling thread's temporaries; called from idle work in the outermost loop.
    static void DeleteTempMap();
    // Counts only the calling thread's temporaries.
    static std::size_t TempMapSize();

    // --- Messages --------------------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes to the procedure the window had before subclassing, or to the system default.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Return TRUE to keep the message from TranslateMessage and DispatchMessage.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Dispatches WM_COMMAND through the message maps; TRUE when an entry matched.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The message being handled, to default processing.
    LRESULT Default();
    // Points at per-thread storage that changes as messages nest, so copy it to keep it past the
    // handler.
    static const MSG* GetCurrentMessage();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }

    // Modal loop for dialogs: runs until EndModalLoop, returns its result.
    virtual int RunModalLoop(DWORD dwFlags = 0);
    // Checked before each message; an override can end the loop by returning FALSE.
    virtual BOOL ContinueModal() { return m_bContinueModal; }
    // Stores the result and stops a running loop.
    virtual void EndModalLoop(int nResult);

    // --- Window functions ------------------------------------------------------------
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    // A null font sends a zero handle.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE) {
        ::SendMessageW(m_hWnd, WM_SETFONT,
                       reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
    }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    // Converts the rect to position and size, as MoveWindow's numeric form expects.
    void MoveWindow(LPCRECT r, BOOL bRepaint = TRUE) {
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
    }
    // Use wndTop, wndBottom, wndTopMost or wndNoTopMost to pass their pseudo-handles; null passes
    // no insert-after window.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
        return ::SetWindowPos(m_hWnd,
                              pWndInsertAfter ? pWndInsertAfter->InsertAfterHandle() : nullptr, x,
                              y, cx, cy, nFlags);
    }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* pTo, LPPOINT pts, UINT count) const {
        ::MapWindowPoints(m_hWnd, pTo ? pTo->m_hWnd : nullptr, pts, count);
    }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // Like the other lookups here, returns the attached object or a temporary, and null for a null
    // handle.
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

    void SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPTSTR out, int nMaxCount) const {
        return ::GetWindowTextW(m_hWnd, out, nMaxCount);
    }
    void GetWindowText(CString& out) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // WPARAM picks ICON_BIG or ICON_SMALL; returns the previous icon.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, LPARAM(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon) const {
        return reinterpret_cast<HICON>(
            SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
    }

    DWORD GetStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    // With the default nFlags of 0 no SetWindowPos follows; TRUE only when the bits changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // A temporary from here lasts only until the thread's outermost loop is idle.
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT r, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, r, bErase); }
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* pRgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL GetUpdateRect(LPRECT r, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, r, bErase); }
    // The DC wrapper comes from CDC::FromHandle; give it back with ReleaseDC.
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    // Releases through this window's handle; a null DC does nothing.
    int ReleaseDC(CDC* pDC);

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // The window's system menu as a temporary object (framework/menu.cpp).
    CMenu* GetSystemMenu(BOOL bRevert) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    // Starts dispatch at CWnd's map, which chains to CCmdTarget's.
    const AFX_MSGMAP* GetMessageMap() const override;

    // Default handlers: each hands the message on to default processing.
    int OnCreate(LPCREATESTRUCT) { return int(Default()); }
    void OnDestroy() { Default(); }
    // Out of line because it restores the old procedure and detaches before PostNcDestroy.
    void OnNcDestroy();
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
    void OnNcPaint() { Default(); }
    void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    BOOL OnNcActivate(BOOL) { return BOOL(Default()); }
    void OnNcMouseMove(UINT, CPoint) { Default(); }
    void OnNcLButtonDown(UINT, CPoint) { Default(); }
    void OnNcLButtonUp(UINT, CPoint) { Default(); }
    void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
    void OnMouseHover(UINT, CPoint) { Default(); }
    void OnMouseLeave() { Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
    void OnCaptureChanged(CWnd*) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSysChar(UINT, UINT, UINT) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnHotKey(UINT, UINT, UINT) { Default(); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
    // Each handler's result is Default()'s LRESULT converted to the handler's return type.
    UINT OnGetDlgCode() { return UINT(Default()); }

    WNDPROC m_pfnSuper = nullptr; // the procedure a subclassed window had
    // Set by RunModalLoop, cleared by EndModalLoop.
    BOOL m_bContinueModal = FALSE;
    // Returned by RunModalLoop; set by EndModalLoop.
    int m_nModalResult = -1;

private:
    // For the insert-after objects, m_hWnd is their pseudo-handle.
    HWND InsertAfterHandle() const { return m_hWnd; }
    // Both need m_pfnSuper and the protected dispatch members while routing messages.
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void tv_framework_create_hook(HWND, void*);
};

// Well-known insert-after windows for SetWindowPos.
extern const CWnd &wndTop, &wndBottom, &wndTopMost, &wndNoTopMost;

// The window procedure of framework windows.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Walks from the message's window up to its top-level window, offering it to
// each object's PreTranslateMessage.
BOOL AfxPreTranslateMessage(MSG* pMsg);
// Registers "AfxWnd"-style classes once; returns the class name.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
