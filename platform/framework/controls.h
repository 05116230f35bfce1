// The framework's control classes over the window layer's standard controls,
// and message reflection: a parent hands owner-draw, colour, scroll and
// notification messages back to the control's own object first, so a
// control class can draw and react by itself.
//
//   BEGIN_MESSAGE_MAP(CMyCombo, CComboBox)
//       ON_CONTROL_REFLECT(CBN_SELCHANGE, &CMyCombo::OnSelchange)
//       ON_WM_CTLCOLOR_REFLECT()
//   END_MESSAGE_MAP()
#pragma once

#include "framework/wnd.h"
#include "win/controls.h"

// Reflected messages carry the parent's message number plus this base; a
// reflected WM_COMMAND notification is kReflectCommand + its code.
#define WM_REFLECT_BASE 0xBC00
// Each OCM_ number is the parent's message number plus WM_REFLECT_BASE, so an entry keyed on it
// matches only the reflected copy and never the same message sent to the control directly;
// OCM_DRAWITEM, for example, is WM_REFLECT_BASE + WM_DRAWITEM.
#define OCM_DRAWITEM (WM_REFLECT_BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (WM_REFLECT_BASE + WM_MEASUREITEM)
#define OCM_HSCROLL (WM_REFLECT_BASE + WM_HSCROLL)
#define OCM_VSCROLL (WM_REFLECT_BASE + WM_VSCROLL)
#define OCM_CTLCOLORSTATIC (WM_REFLECT_BASE + WM_CTLCOLORSTATIC)
// Base for reflected WM_COMMAND notifications: the 16-bit notification code is added to it, so
// these keys start at 0x10000 and stay above every OCM_ number and every 16-bit message number.
#define TV_OCM_COMMAND_BASE 0x10000u

// Offers a message the parent got to the object of the control it is about;
// true (with the control's answer) when that object handled it. Called by
// CDialog for its controls; a window class hosting controls calls it from
// its WindowProc the same way.
BOOL AfxReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// void memberFxn()   the control's own WM_COMMAND notification; the parent does not see it
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
    TV_MSG_ENTRY(TV_OCM_COMMAND_BASE + UINT(code), 0, 0, 0,                                        \
                 (self->*static_cast<void (ThisClass::*)()>(memberFxn))();                         \
                 return TRUE;)
// BOOL memberFxn()   FALSE lets the parent handle the notification too
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                     \
    TV_MSG_ENTRY(TV_OCM_COMMAND_BASE + UINT(code), 0, 0, 0,                                        \
                 return (self->*static_cast<BOOL (ThisClass::*)()>(memberFxn))();)
// Shorthand for reflecting BN_CLICKED; the handler has the void signature of ON_CONTROL_REFLECT,
// and the parent never sees the click because that entry returns TRUE.
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
// virtual void DrawItem(LPDRAWITEMSTRUCT)
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    TV_MSG_ENTRY(OCM_DRAWITEM, 0, 0, 0, self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));    \
                 return TRUE;)
// virtual void MeasureItem(LPMEASUREITEMSTRUCT)
#define ON_WM_MEASUREITEM_REFLECT()                                                                \
    TV_MSG_ENTRY(OCM_MEASUREITEM, 0, 0, 0,                                                         \
                 self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp));                     \
                 return TRUE;)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)   null lets the parent choose
#define TV_CTLCOLOR_REFLECT_ENTRY(msg)                                                             \
    TV_MSG_ENTRY(WM_REFLECT_BASE + msg, 0, 0, 0,                                                   \
                 return reinterpret_cast<LRESULT>(self->CtlColor(                                  \
                     CDC::FromHandle(reinterpret_cast<HDC>(wp)), UINT(msg - WM_CTLCOLORMSGBOX)));)
// Adds one reflect entry for each of five colour messages; each maps to its CTLCOLOR_ index by
// subtracting WM_CTLCOLORMSGBOX, so WM_CTLCOLOREDIT gives 1 (CTLCOLOR_EDIT) and WM_CTLCOLORSTATIC
// gives 6 (CTLCOLOR_STATIC). WM_CTLCOLORMSGBOX and WM_CTLCOLORDLG get no entry, so a control's
// CtlColor never sees them.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    TV_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLOREDIT)                                                     \
    TV_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORLISTBOX)                                                  \
    TV_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORBTN)                                                      \
    TV_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSCROLLBAR)                                                \
    TV_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSTATIC)
// void HScroll / VScroll(UINT nSBCode, UINT nPos)
#define ON_WM_HSCROLL_REFLECT()                                                                    \
    TV_MSG_ENTRY(OCM_HSCROLL, 0, 0, 0, self->HScroll(LOWORD(wp), HIWORD(wp)); return TRUE;)
// The scroll code comes from the low word of wParam and the position from the high word, so the
// position handed on is limited to 16 bits.
#define ON_WM_VSCROLL_REFLECT()                                                                    \
    TV_MSG_ENTRY(OCM_VSCROLL, 0, 0, 0, self->VScroll(LOWORD(wp), HIWORD(wp)); return TRUE;)

// Wrapper for the static control; its image members trade handles with the control through STM_
// messages, and the object itself stores no image.
class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // Unlike SetBitmap, this puts the icon in wParam, which is where STM_SETICON reads it; the
    // previous icon comes back.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, WPARAM(hIcon), 0));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON, 0, 0)); }
};

// Wrapper for the button control; check and highlight state live in the control and are read or
// written through BM_ messages on each call.
class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
    // Returns the BM_GETSTATE bit set, which combines the check value with the highlight and focus
    // flags.
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight)); }
    // Button-specific styles sit in the low word of the window style, so the mask drops the
    // general WS_ bits: a style of WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON yields BS_PUSHBUTTON.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        SendMessage(BM_SETSTYLE, nStyle, bRedraw);
    }
    // Owner-draw buttons draw here (the parent's WM_DRAWITEM, reflected).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

    // Gives CButton a message map that a derived class's BEGIN_MESSAGE_MAP can name as its base,
    // as the CComboBox example above does.
    DECLARE_MESSAGE_MAP()
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    // The packed result holds the selection start in the low word and the end in the high word.
    DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), LPARAM(lpszNewText));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // A count of 0 makes EM_LIMITTEXT apply the control's maximum limit, not a limit of zero
    // characters.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(nChars)); }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // EM_LINESCROLL takes the horizontal character count in wParam and the line count in lParam,
    // so the arguments go out in the reverse of their order here.
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, nChars, nLines); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
};

// Wrapper for the combo box; the item and selection members return the control's own answers, with
// negative codes such as CB_ERR for a bad index or no selection.
class CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Returns the new item's index, which under CBS_SORT is its sorted position, or a negative
    // code when the string cannot be added.
    int AddString(LPCTSTR s) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(s))); }
    int InsertString(int nIndex, LPCTSTR s) {
        return int(SendMessage(CB_INSERTSTRING, WPARAM(nIndex), LPARAM(s)));
    }
    int DeleteString(UINT nIndex) { return int(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int nSelect) { return int(SendMessage(CB_SETCURSEL, WPARAM(nSelect))); }
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters, leaving room for the terminator;
    // the return value is the copied length.
    int GetLBText(int nIndex, LPTSTR out) const {
        return int(SendMessage(CB_GETLBTEXT, WPARAM(nIndex), LPARAM(out)));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex))); }
    // Searches for an item whose text starts with s, beginning after nStartAfter; -1 searches the
    // whole list, and the search wraps past the end.
    int FindString(int nStartAfter, LPCTSTR s) const {
        return int(SendMessage(CB_FINDSTRING, WPARAM(nStartAfter), LPARAM(s)));
    }
    int FindStringExact(int nIndexStart, LPCTSTR s) const {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(nIndexStart), LPARAM(s)));
    }
    int SelectString(int nStartAfter, LPCTSTR s) {
        return int(SendMessage(CB_SELECTSTRING, WPARAM(nStartAfter), LPARAM(s)));
    }
    // nIndex -1 sets the height of the selection field instead of the height of the list items.
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight)));
    }
    int GetItemHeight(int nIndex) const {
        return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(nIndex)));
    }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
    // MAKELPARAM packs both positions into lParam, so each is carried in 16 bits; wParam is
    // unused.
    BOOL SetEditSel(int nStartChar, int nEndChar) {
        return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
    }
    DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
    DWORD_PTR GetItemData(int nIndex) const {
        return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR data) {
        return int(SendMessage(CB_SETITEMDATA, WPARAM(nIndex), LPARAM(data)));
    }
    BOOL LimitText(int nMaxChars) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(nMaxChars))); }
    // Owner-draw combo boxes draw and measure here (reflected from the parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

    DECLARE_MESSAGE_MAP()
};

// Wrapper for the scroll bar control; each inline member passes SB_CTL, so the system functions
// act on this window as the scroll bar itself rather than on a scroll bar attached to it.
class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) {
        return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw);
    }
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
        ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
    }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
        ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
    }
    // A null lpScrollInfo returns FALSE before any call is made; otherwise the result is TRUE
    // whatever position ::SetScrollInfo reports.
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
        if (!lpScrollInfo)
            return FALSE;
        ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
    BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) {
        return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags);
    }
};
