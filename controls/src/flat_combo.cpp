/*
 * Implements a flat combo box. It strips the native frame and paints its face into a memory DC:
 * the owner-drawn current selection and a drop-down arrow, taken from a bitmap list or drawn as a
 * triangle when that is missing. The face is pressed while the left button is down, raised while
 * the cursor is over it or it has focus, and normal otherwise. A 10 ms timer started on mouse move
 * polls the cursor and redraws straight onto the window, guarded by m_bPainted. Typing can
 * auto-complete, and a selection change notifies the parent.
 */
#include "CJFlatComboBox.h"

#include "mem_dc.h"
#include "skin_common.h"

#include "win/controls.h"
#include "win/resource.h"

BEGIN_MESSAGE_MAP(CCJFlatComboBox, CComboBox)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DRAWITEM_REFLECT()
ON_WM_MEASUREITEM_REFLECT()
ON_CONTROL_REFLECT(CBN_SETFOCUS, &CCJFlatComboBox::OnSetFocus)
ON_CONTROL_REFLECT(CBN_KILLFOCUS, &CCJFlatComboBox::OnKillFocus)
ON_CONTROL_REFLECT(CBN_EDITUPDATE, &CCJFlatComboBox::OnEditUpdate)
ON_CONTROL_REFLECT(CBN_SELCHANGE, &CCJFlatComboBox::OnSelchange)
END_MESSAGE_MAP()

CCJFlatComboBox::CCJFlatComboBox()
    : m_clrBtnHilite(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrBtnShadow(::GetSysColor(COLOR_BTNSHADOW)) {
    m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    // The arrow bitmap is loaded from the module that holds tv::controls::WhiteBrush. It is cut
    // into 15x16 cells with magenta as the mask. If loading or creation fails, m_arrows stays
    // empty and DrawArrow uses the triangle.
    HINSTANCE module = tv::win::module_of(reinterpret_cast<const void*>(&tv::controls::WhiteBrush));
    CBitmap arrows;
    if (arrows.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(6001))) &&
        m_arrows.Create(15, 16, ILC_COLOR24 | ILC_MASK, 4, 1))
        m_arrows.Add(&arrows, RGB(255, 0, 255));
}

CCJFlatComboBox::~CCJFlatComboBox() = default;

void CCJFlatComboBox::PreSubclassWindow() {
    CComboBox::PreSubclassWindow();
    // Owner-draw with strings makes DrawItem handle each item while GetLBText still works. Index
    // -1 sets the height of the selection field.
    ModifyStyle(WS_BORDER, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    SetItemHeight(-1, 14);
}

BOOL CCJFlatComboBox::PreTranslateMessage(MSG* msg) {
    // Returning TRUE drops system-character keystrokes before translation and dispatch.
    if (msg->message == WM_SYSCHAR)
        return TRUE;
    return CComboBox::PreTranslateMessage(msg);
}

void CCJFlatComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
    mis->itemHeight = 14;
}

void CCJFlatComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (dis->CtlType != ODT_COMBOBOX)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    bool enabled = IsWindowEnabled() && !(dis->itemState & ODS_DISABLED);
    COLORREF bk, text = ::GetSysColor(COLOR_WINDOWTEXT);
    if (!enabled) {
        bk = m_clrBtnFace;
    } else if (dis->itemState & ODS_SELECTED) {
        bk = ::GetSysColor(COLOR_HIGHLIGHT);
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        bk = ::GetSysColor(COLOR_WINDOW);
    }
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, bk);
    // A negative item ID, such as with no selection, fills only the background.
    if (int(dis->itemID) < 0)
        return;
    CString item;
    GetLBText(int(dis->itemID), item);
    CFont* old = dc->SelectObject(&m_font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->DrawText(item, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

// ---- Drawing --------------------------------------------------------------------------

void CCJFlatComboBox::GetArrowRect(CRect* rect) {
    GetClientRect(rect);
    // For example, a client 120 wide with the bitmap gives right 119 and left 103.
    rect->DeflateRect(m_arrows ? 1 : 2, 2);
    rect->left = rect->right - 16;
}

void CCJFlatComboBox::DrawArrow(CDC* dc, STATE state) {
    CRect r;
    GetArrowRect(&r);
    dc->FillSolidRect(&r, m_clrBtnFace);
    if (m_arrows) {
        // The bitmap cells are 0 for normal, 1 for raised and 2 for pressed.
        int image = state == FC_RAISED ? 1 : state == FC_PRESSED ? 2 : 0;
        m_arrows.Draw(dc, image, r.TopLeft(), ILD_NORMAL);
        return;
    }
    dc->Draw3dRect(&r, m_clrBtnHilite, m_clrBtnShadow);
    int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2 - 2;
    int d = state == FC_PRESSED ? 1 : 0;
    // The triangle points down: its top edge runs from cx-4 to cx+2 with the tip 3 pixels below at
    // cx-1. Pressing moves it 1 pixel down and right.
    POINT tri[3] = {{cx - 4 + d, cy + d}, {cx + 2 + d, cy + d}, {cx - 1 + d, cy + 3 + d}};
    CBrush brush(m_clrArrow);
    CPen pen(PS_SOLID, 1, m_clrArrow);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(tri, 3);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CCJFlatComboBox::DrawCombo(CDC* dc, STATE state) {
    CRect r;
    GetClientRect(&r);
    if (m_arrows) {
        dc->Draw3dRect(&r, 0xBD9E7B, 0xBD9E7B);
        r.DeflateRect(1, 1);
        dc->Draw3dRect(&r, RGB(255, 255, 255), RGB(255, 255, 255));
    } else {
        dc->Draw3dRect(&r, m_clrBtnShadow, m_clrBtnHilite);
        r.DeflateRect(1, 1);
        dc->Draw3dRect(&r, m_clrBtnFace, m_clrBtnFace);
    }
    r.DeflateRect(1, 1);
    // The innermost ring is white when the control is enabled and button face when disabled; the
    // arrow is drawn over the right end.
    COLORREF inner = IsWindowEnabled() ? RGB(255, 255, 255) : m_clrBtnFace;
    dc->Draw3dRect(&r, inner, inner);
    DrawArrow(dc, state);
}

void CCJFlatComboBox::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CMemDC mem(client.Width(), client.Height());
    mem.FillSolidRect(&client, IsWindowEnabled() ? m_clrEnabledBk : m_clrDisabledBk);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    // Pressed takes priority over raised. The cursor and window rectangle are both in screen
    // coordinates.
    STATE state = m_bLBtnDown                              ? FC_PRESSED
                  : window.PtInRect(cursor) || m_bHasFocus ? FC_RAISED
                                                           : FC_NORMAL;
    DrawCombo(&mem, state);
    int sel = GetCurSel();
    if (sel >= 0) {
        CRect arrow;
        GetArrowRect(&arrow);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(GetDlgCtrlID());
        dis.itemID = UINT(sel);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = 32;
        dis.hwndItem = m_hWnd;
        dis.hDC = mem;
        // The selection is drawn through DrawItem in the area left of the arrow. The memory DC is
        // client-sized, so its origin matches the window's.
        dis.rcItem = CRect(client.left + 3, client.top + 2, arrow.left, client.bottom - 2);
        dis.itemData = GetItemData(sel);
        DrawItem(&dis);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
}

// ---- Hot tracking ---------------------------------------------------------------------

void CCJFlatComboBox::OnMouseMove(UINT flags, CPoint point) {
    // The timer is restarted on each move, and an immediate tick shows the raised look without
    // waiting 10 ms.
    SetTimer(kHotTimer, 10);
    OnTimer(kHotTimer);
    CComboBox::OnMouseMove(flags, point);
}

void CCJFlatComboBox::OnLButtonDown(UINT flags, CPoint point) {
    m_bLBtnDown = TRUE;
    CComboBox::OnLButtonDown(flags, point);
}

void CCJFlatComboBox::OnLButtonUp(UINT flags, CPoint point) {
    m_bLBtnDown = FALSE;
    Invalidate();
    CComboBox::OnLButtonUp(flags, point);
}

void CCJFlatComboBox::OnTimer(UINT_PTR id) {
    if (id != kHotTimer) {
        CComboBox::OnTimer(id);
        return;
    }
    CClientDC dc(this);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    // A press or a cursor outside without focus stops the polling. m_bPainted keeps the same
    // raised look from being redrawn on every tick.
    if (m_bLBtnDown) {
        KillTimer(kHotTimer);
        if (m_bPainted) {
            DrawCombo(&dc, FC_PRESSED);
            m_bPainted = FALSE;
        }
    } else if (!window.PtInRect(cursor) && !m_bHasFocus) {
        KillTimer(kHotTimer);
        if (m_bPainted) {
            DrawCombo(&dc, FC_NORMAL);
            m_bPainted = FALSE;
        }
    } else if (!m_bPainted) {
        m_bPainted = TRUE;
        DrawCombo(&dc, FC_RAISED);
    }
}

void CCJFlatComboBox::OnSetFocus() {
    m_bHasFocus = TRUE;
    CClientDC dc(this);
    // This draws directly and leaves m_bPainted untouched.
    DrawCombo(&dc, FC_RAISED);
}

void CCJFlatComboBox::OnKillFocus() {
    m_bHasFocus = FALSE;
    CClientDC dc(this);
    DrawCombo(&dc, FC_NORMAL);
}

// ---- Auto-completion and selection ----------------------------------------------------

void CCJFlatComboBox::OnEditUpdate() {
    if (!m_bAutoComp)
        return;
    CString typed;
    GetWindowText(typed);
    int n = typed.GetLength();
    DWORD sel = GetEditSel();
    int start = LOWORD(sel), end = HIWORD(sel);
    // SelectString finds the first item with the typed prefix and puts its full text in the edit.
    // When none matches, the typed text and selection are restored. For example, typing "ap" with
    // an item "apple" selects "ple", so the next key replaces it.
    if (SelectString(-1, typed.GetString()) == CB_ERR) {
        SetWindowText(typed.GetString());
        SetEditSel(start, end);
    }
    // The caret was inside the text: completing would overwrite what follows.
    if (end < n)
        SetEditSel(start, end);
    else
        SetEditSel(n, -1);
}

void CCJFlatComboBox::OnSelchange() {
    HWND focus = ::GetFocus();
    // Focus moves only when the combo or its edit child holds it. The parent then receives
    // kSelChangeMessage with this pointer as lParam.
    if (focus && (focus == m_hWnd || ::GetParent(focus) == m_hWnd)) {
        if (CWnd* frame = GetTopLevelParent())
            frame->SetFocus();
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(kSelChangeMessage, 0, reinterpret_cast<LPARAM>(this));
}
