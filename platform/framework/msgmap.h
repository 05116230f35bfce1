// Message maps: a table per class that turns a raw message into a call of a
// typed handler. Each ON_ macro writes its handler's signature once, in the
// thunk that cracks wParam/lParam; handlers never decode them themselves.
//
//   class CMyWnd : public CWnd { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_PAINT()
//       ON_MESSAGE(WM_USER + 1777, &CMyWnd::OnShowMain)
//   END_MESSAGE_MAP()
#pragma once

#include "base/types.h"

// Only a pointer is needed here; each thunk casts it to the class that wrote the map.
class CCmdTarget;

// One row of a class's table. END_MESSAGE_MAP closes every table with an all-zero row whose pfn is
// null.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    // Zero for every non-command entry and for ON_COMMAND. BN_CLICKED is also 0, so ON_COMMAND and
    // ON_BN_CLICKED rows for the same id are identical.
    UINT nCode;   // notification code of WM_COMMAND entries
    UINT nID;     // first command or control id
    // Equal to nID for single-id entries; only ON_COMMAND_RANGE writes a wider span.
    UINT nLastID; // last id of a range
    // A captureless lambda turned into a plain function pointer by unary plus. Its return value
    // becomes the message result.
    LRESULT (*pfn)(CCmdTarget* target, WPARAM wp, LPARAM lp);
};

// Each class's map holds its own entries and a getter for its base class's map. Following
// pfnGetBaseMap therefore walks from a derived class toward its bases.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // Points at the first row of a table that ends with the null-pfn row.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Uses override, so the base class must declare a virtual GetMessageMap. The macro ends with
// private:, so members written after it are private.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
                                                                                                   \
private:

// Opens GetThisMessageMap and a function-local static array; every entry macro placed before
// END_MESSAGE_MAP becomes one initializer. ThisClass is the type each thunk casts to, so entries
// compile only between these two macros. The base named here must have its own GetThisMessageMap.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Writes the terminator row, closes the array, and builds the map that links to the base's getter.
// Both are function-local statics, built on the first call and shared by every object of the
// class.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// One entry: `call` is the body of the thunk; `self` is the object, `wp` and
// `lp` the message parameters.
#define TV_MSG_ENTRY(msg, code, id, last, call)                                                    \
    {UINT(msg), UINT(code), UINT(id), UINT(last),                                                  \
     +[](CCmdTarget* target_, WPARAM wp, LPARAM lp) -> LRESULT {                                   \
         [[maybe_unused]] auto* self = static_cast<ThisClass*>(target_);                           \
         (void)wp;                                                                                 \
         (void)lp;                                                                                 \
         call                                                                                      \
     }},

// --- Window messages: handler signature per entry ----------------------------------
// int OnCreate(LPCREATESTRUCT)
#define ON_WM_CREATE()                                                                             \
    TV_MSG_ENTRY(WM_CREATE, 0, 0, 0, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));)
// void OnDestroy()
#define ON_WM_DESTROY() TV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy(); return 0;)
// void OnNcDestroy()
#define ON_WM_NCDESTROY() TV_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy(); return 0;)
// void OnClose()
#define ON_WM_CLOSE() TV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose(); return 0;)
// void OnPaint()
#define ON_WM_PAINT() TV_MSG_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint(); return 0;)
// BOOL OnEraseBkgnd(CDC* pDC)
#define ON_WM_ERASEBKGND()                                                                         \
    TV_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0,                                                           \
                 return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp)));)
// void OnNcPaint()
#define ON_WM_NCPAINT() TV_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint(); return 0;)
// void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
#define ON_WM_NCCALCSIZE()                                                                         \
    TV_MSG_ENTRY(WM_NCCALCSIZE, 0, 0, 0,                                                           \
                 self->OnNcCalcSize(BOOL(wp), reinterpret_cast<NCCALCSIZE_PARAMS*>(lp));           \
                 return 0;)
// LRESULT OnNcHitTest(CPoint point)   (screen coordinates)
#define ON_WM_NCHITTEST() TV_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, return self->OnNcHitTest(CPoint(lp));)
// BOOL OnNcActivate(BOOL bActive)
#define ON_WM_NCACTIVATE()                                                                         \
    TV_MSG_ENTRY(WM_NCACTIVATE, 0, 0, 0, return self->OnNcActivate(BOOL(wp));)
// void OnNcMouseMove / OnNcLButtonDown / OnNcLButtonUp / OnNcLButtonDblClk(UINT nHitTest, CPoint
// point)
#define ON_WM_NCMOUSEMOVE()                                                                        \
    TV_MSG_ENTRY(WM_NCMOUSEMOVE, 0, 0, 0, self->OnNcMouseMove(UINT(wp), CPoint(lp)); return 0;)
// nHitTest comes whole from wParam. The point comes from lParam and is in screen coordinates, as
// for every non-client mouse message.
#define ON_WM_NCLBUTTONDOWN()                                                                      \
    TV_MSG_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, self->OnNcLButtonDown(UINT(wp), CPoint(lp)); return 0;)
// Like every entry whose handler returns void, the thunk returns 0, so the handler cannot set the
// message result.
#define ON_WM_NCLBUTTONUP()                                                                        \
    TV_MSG_ENTRY(WM_NCLBUTTONUP, 0, 0, 0, self->OnNcLButtonUp(UINT(wp), CPoint(lp)); return 0;)
// Non-client double clicks, cracked like the other non-client button entries.
#define ON_WM_NCLBUTTONDBLCLK()                                                                    \
    TV_MSG_ENTRY(WM_NCLBUTTONDBLCLK, 0, 0, 0, self->OnNcLButtonDblClk(UINT(wp), CPoint(lp));       \
                 return 0;)
// void OnMouseMove / OnLButtonDown / ... (UINT nFlags, CPoint point)   (client coordinates)
#define ON_WM_MOUSEMOVE()                                                                          \
    TV_MSG_ENTRY(WM_MOUSEMOVE, 0, 0, 0, self->OnMouseMove(UINT(wp), CPoint(lp)); return 0;)
// nFlags is the key and button state from wParam; the point is in client coordinates.
#define ON_WM_LBUTTONDOWN()                                                                        \
    TV_MSG_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, self->OnLButtonDown(UINT(wp), CPoint(lp)); return 0;)
#define ON_WM_LBUTTONUP()                                                                          \
    TV_MSG_ENTRY(WM_LBUTTONUP, 0, 0, 0, self->OnLButtonUp(UINT(wp), CPoint(lp)); return 0;)
// The system sends double-click messages only to windows whose class has CS_DBLCLKS.
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    TV_MSG_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, self->OnLButtonDblClk(UINT(wp), CPoint(lp)); return 0;)
#define ON_WM_RBUTTONDOWN()                                                                        \
    TV_MSG_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, self->OnRButtonDown(UINT(wp), CPoint(lp)); return 0;)
// Left and right buttons only; any other button message needs ON_MESSAGE.
#define ON_WM_RBUTTONUP()                                                                          \
    TV_MSG_ENTRY(WM_RBUTTONUP, 0, 0, 0, self->OnRButtonUp(UINT(wp), CPoint(lp)); return 0;)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)   (screen coordinates)
#define ON_WM_MOUSEWHEEL()                                                                         \
    TV_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                           \
                 return self->OnMouseWheel(UINT(LOWORD(wp)), short(HIWORD(wp)), CPoint(lp));)
// void OnMouseHover(UINT nFlags, CPoint point); void OnMouseLeave()
#define ON_WM_MOUSEHOVER()                                                                         \
    TV_MSG_ENTRY(WM_MOUSEHOVER, 0, 0, 0, self->OnMouseHover(UINT(wp), CPoint(lp)); return 0;)
// WM_MOUSELEAVE carries no parameters to crack. It arrives only after a TrackMouseEvent request.
#define ON_WM_MOUSELEAVE() TV_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave(); return 0;)
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                          \
    TV_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                            \
                 return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)),            \
                                          UINT(SHORT(LOWORD(lp))), UINT(HIWORD(lp)));)
// void OnCaptureChanged(CWnd* pWnd)
#define ON_WM_CAPTURECHANGED()                                                                     \
    TV_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0,                                                       \
                 self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lp)));             \
                 return 0;)
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() TV_MSG_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(UINT_PTR(wp)); return 0;)
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
    TV_MSG_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// void OnMove(int x, int y)
#define ON_WM_MOVE()                                                                               \
    TV_MSG_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;)
// void OnShowWindow(BOOL bShow, UINT nStatus)
#define ON_WM_SHOWWINDOW()                                                                         \
    TV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(BOOL(wp), UINT(lp)); return 0;)
// void OnWindowPosChanging(WINDOWPOS*); void OnWindowPosChanged(WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    TV_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0,                                                    \
                 self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lp));                      \
                 return 0;)
// lp points at the final position and size; the handler reads it after the change.
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    TV_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0,                                                     \
                 self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lp));                       \
                 return 0;)
// void OnGetMinMaxInfo(MINMAXINFO*)
#define ON_WM_GETMINMAXINFO()                                                                      \
    TV_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0,                                                        \
                 self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp));                         \
                 return 0;)
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                                         \
    TV_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self->OnSysCommand(UINT(wp), lp); return 0;)
// void OnKeyDown / OnKeyUp / OnChar / OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYDOWN()                                                                            \
    TV_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, self->OnKeyDown(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// The repeat count is the low word of lParam, and the high word (scan code and flag bits) is
// passed as nFlags.
#define ON_WM_KEYUP()                                                                              \
    TV_MSG_ENTRY(WM_KEYUP, 0, 0, 0, self->OnKeyUp(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// nChar is the character code in wParam, after key translation.
#define ON_WM_CHAR()                                                                               \
    TV_MSG_ENTRY(WM_CHAR, 0, 0, 0, self->OnChar(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// Cracked exactly like ON_WM_CHAR.
#define ON_WM_SYSCHAR()                                                                            \
    TV_MSG_ENTRY(WM_SYSCHAR, 0, 0, 0, self->OnSysChar(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// void OnSetFocus(CWnd* pOldWnd); void OnKillFocus(CWnd* pNewWnd)
#define ON_WM_SETFOCUS()                                                                           \
    TV_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0,                                                             \
                 self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp)));                   \
                 return 0;)
// wParam is the window gaining focus, handed over through CWnd::FromHandle.
#define ON_WM_KILLFOCUS()                                                                          \
    TV_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0,                                                            \
                 self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp)));                  \
                 return 0;)
// void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
#define ON_WM_ACTIVATE()                                                                           \
    TV_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                             \
                 self->OnActivate(LOWORD(wp), CWnd::FromHandle(reinterpret_cast<HWND>(lp)),        \
                                  BOOL(HIWORD(wp)));                                               \
                 return 0;)
// void OnEnable(BOOL bEnable)
#define ON_WM_ENABLE() TV_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self->OnEnable(BOOL(wp)); return 0;)
// void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2)
#define ON_WM_HOTKEY()                                                                             \
    TV_MSG_ENTRY(WM_HOTKEY, 0, 0, 0, self->OnHotKey(UINT(wp), LOWORD(lp), HIWORD(lp)); return 0;)
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                      \
    TV_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0,                                                        \
                 return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)

// void OnHScroll / OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
// pScrollBar is null for the window's own scroll bar (lParam 0).
#define ON_WM_HSCROLL()                                                                            \
    TV_MSG_ENTRY(WM_HSCROLL, 0, 0, 0,                                                              \
                 self->OnHScroll(                                                                  \
                     LOWORD(wp), HIWORD(wp),                                                       \
                     reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp)))); \
                 return 0;)
// LOWORD(wp) is the SB_ code. HIWORD(wp) is the 16-bit thumb position, meaningful for the thumb
// codes.
#define ON_WM_VSCROLL()                                                                            \
    TV_MSG_ENTRY(WM_VSCROLL, 0, 0, 0,                                                              \
                 self->OnVScroll(                                                                  \
                     LOWORD(wp), HIWORD(wp),                                                       \
                     reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp)))); \
                 return 0;)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)   (all WM_CTLCOLOR* messages)
#define TV_CTLCOLOR_ENTRY(msg)                                                                     \
    TV_MSG_ENTRY(msg, 0, 0, 0,                                                                     \
                 return reinterpret_cast<LRESULT>(                                                 \
                     self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp)),                  \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lp)),                \
                                      UINT(msg - WM_CTLCOLORMSGBOX)));)
// Expands to seven entries that all call OnCtlColor. Because msg is a macro argument, nCtlColor is
// a constant per entry: WM_CTLCOLOREDIT (0x133) minus WM_CTLCOLORMSGBOX (0x132) gives 1 and
// WM_CTLCOLORSTATIC (0x138) gives 6, matching the CTLCOLOR_ values. The returned HBRUSH becomes
// the message result.
#define ON_WM_CTLCOLOR()                                                                           \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX)                                                           \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT)                                                             \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX)                                                          \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORBTN)                                                              \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORDLG)                                                              \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR)                                                        \
    TV_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)
// void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT); void OnMeasureItem(int nIDCtl,
// LPMEASUREITEMSTRUCT)
#define ON_WM_DRAWITEM()                                                                           \
    TV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                             \
                 self->OnDrawItem(int(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp));                \
                 return TRUE;)
// Returns TRUE whatever the handler did, as ON_WM_DRAWITEM does.
#define ON_WM_MEASUREITEM()                                                                        \
    TV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0,                                                          \
                 self->OnMeasureItem(int(wp), reinterpret_cast<LPMEASUREITEMSTRUCT>(lp));          \
                 return TRUE;)
// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE()                                                                         \
    TV_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, return LRESULT(self->OnGetDlgCode());)

// --- Any message, commands ---------------------------------------------------------------
// LRESULT memberFxn(WPARAM wParam, LPARAM lParam)
#define ON_MESSAGE(message, memberFxn)                                                             \
    TV_MSG_ENTRY(                                                                                  \
        message, 0, 0, 0,                                                                          \
        return (self->*static_cast<LRESULT (ThisClass::*)(WPARAM, LPARAM)>(memberFxn))(wp, lp);)
// void memberFxn()   for WM_COMMAND with this id and notification code
#define ON_CONTROL(code, id, memberFxn)                                                            \
    TV_MSG_ENTRY(WM_COMMAND, code, id, id,                                                         \
                 (self->*static_cast<void (ThisClass::*)()>(memberFxn))();                         \
                 return 0;)
// A row with code 0 and nID equal to nLastID; the handler takes no arguments. For a range handler
// that receives the id, use ON_COMMAND_RANGE, which passes LOWORD(wParam).
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
// Same row as ON_COMMAND for this id, since BN_CLICKED is 0.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// void memberFxn(UINT nID)   for a range of command ids
#define ON_COMMAND_RANGE(id, last, memberFxn)                                                      \
    TV_MSG_ENTRY(WM_COMMAND, 0, id, last,                                                          \
                 (self->*static_cast<void (ThisClass::*)(UINT)>(memberFxn))(UINT(LOWORD(wp)));     \
                 return 0;)
