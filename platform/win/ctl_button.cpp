// "Button": push, default push, check box, radio button, group box and
// owner-draw buttons. Owner-draw buttons ask the parent to paint through
// WM_DRAWITEM; the framework reflects it back to the control's object.
#include "win/control_state.h"
#include "win/controls.h"
#include "win/dialog.h"

#include <algorithm>
#include <vector>

namespace tv::win {
namespace {

// Per-window button state, kept in g_states by window handle rather than in the window. check
// holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. BM_GETCHECK reads it, and click and
// BM_SETCHECK change it.
struct ButtonState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed
    bool tracking = false; // the left button went down on us
    bool space = false;    // the space bar is held on us
};
// Looked up or created by button_proc on each message and erased on WM_NCDESTROY.
ControlStates<ButtonState> g_states;

// Only the BS_TYPEMASK bits pick the kind of button. WS_GROUP and any other style bits outside the
// mask do not affect it.
LONG type_of(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
}

bool is_check(LONG t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool is_radio(LONG t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The parent paints the whole control into the WM_PAINT DC. itemState combines pressed, focused,
// disabled and checked. Nothing here fills the background and WM_ERASEBKGND is skipped, so without
// a parent the client area is left unpainted.
void owner_draw(HWND hwnd, HDC dc, const ButtonState& s) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = UINT(GetDlgCtrlID(hwnd));
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (s.pushed ? ODS_SELECTED : 0) | (GetFocus() == hwnd ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) |
                   (s.check == BST_CHECKED ? ODS_CHECKED : 0);
    di.hwndItem = hwnd;
    di.hDC = dc;
    GetClientRect(hwnd, &di.rcItem);
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

void draw_text(HWND hwnd, HDC dc, RECT r, UINT fmt) {
    wchar_t text[512];
    // Text longer than 511 characters is cut off at the buffer size.
    int n = GetWindowTextW(hwnd, text, 512);
    SetBkMode(dc, TRANSPARENT);
    // When enabled, the text colour already set on the DC is kept.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text, n, &r, fmt);
}

void paint(HWND hwnd, const ButtonState& s) {
    PaintScope paint(hwnd);
    HDC dc = paint.dc();
    LONG type = type_of(hwnd);
    if (type == BS_OWNERDRAW) {
        owner_draw(hwnd, dc, s);
        return;
    }
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Check boxes, radio buttons and group boxes pass WM_CTLCOLORSTATIC to control_colors. Push
    // buttons pass WM_CTLCOLORBTN.
    HBRUSH bg =
        control_colors(hwnd, dc,
                       is_check(type) || is_radio(type) || type == BS_GROUPBOX ? WM_CTLCOLORSTATIC
                                                                               : WM_CTLCOLORBTN);
    FillRect(dc, &rc, bg);
    SelectScope font(dc, control_font(s.font));
    bool focus = GetFocus() == hwnd;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        fill_solid(dc, rc, s.pushed ? kPressedFace : kFace);
        // The outer frame takes the accent colour when the button is pressed, focused or the
        // default button.
        bool strong = s.pushed || focus || type == BS_DEFPUSHBUTTON;
        frame_solid(dc, rc, strong ? kAccent : kBorder);
        // A second accent frame one pixel inside marks the default or focused push button.
        if (type == BS_DEFPUSHBUTTON || focus) {
            RECT inner = rc;
            InflateRect(&inner, -1, -1);
            frame_solid(dc, inner, kAccent);
        }
        RECT text = rc;
        // While pressed, the label moves one pixel right and down.
        if (s.pushed)
            OffsetRect(&text, 1, 1);
        draw_text(hwnd, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    if (type == BS_GROUPBOX) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
        frame_solid(dc, frame, kBorder);
        wchar_t text[256];
        int n = GetWindowTextW(hwnd, text, 256);
        SIZE ext{};
        GetTextExtentPoint32W(dc, text, n, &ext);
        // The label rectangle is filled with the background to cut the frame line out behind the
        // caption. For example, with a caption 40 px wide the gap spans x 6..50 and the text
        // starts at x 8.
        RECT label{rc.left + 6, rc.top, rc.left + 10 + ext.cx, rc.top + tm.tmHeight};
        FillRect(dc, &label, bg);
        label.left += 2;
        draw_text(hwnd, dc, label, DT_LEFT | DT_SINGLELINE);
        return;
    }
    // Check boxes and radio buttons: a 13-pixel mark and the text beside it.
    int box = 13;
    // Centres the mark vertically. For example, a client height of 21 gives top 4 and a mark from
    // y 4 to 17.
    int top = (rc.bottom - box) / 2;
    RECT mark{rc.left, top, rc.left + box, top + box};
    // The mark's edge turns accent while pressed or focused, and is dark grey otherwise.
    COLORREF edge = s.pushed || focus ? kAccent : 0x00333333;
    if (is_radio(type)) {
        // Two nested round regions make a 1-pixel ring: the outer one spans the full 13 px, the
        // inner one is inset by a pixel and filled white. All regions are deleted after use.
        HRGN outer =
            CreateRoundRectRgn(mark.left, mark.top, mark.right + 1, mark.bottom + 1, box, box);
        HRGN inner = CreateRoundRectRgn(mark.left + 1, mark.top + 1, mark.right, mark.bottom,
                                        box - 2, box - 2);
        SolidBrush edge_brush(edge), white(0x00FFFFFF), dot(kAccent);
        FillRgn(dc, outer, edge_brush);
        FillRgn(dc, inner, white);
        if (s.check == BST_CHECKED) {
            // The dot is inset 3 px from the top-left and 2 px from the bottom-right of the mark.
            HRGN d = CreateRoundRectRgn(mark.left + 3, mark.top + 3, mark.right - 2,
                                        mark.bottom - 2, box - 6, box - 6);
            FillRgn(dc, d, dot);
            DeleteObject(d);
        }
        DeleteObject(outer);
        DeleteObject(inner);
    } else {
        // Any nonzero check (checked or indeterminate) fills the box with the accent colour.
        fill_solid(dc, mark, s.check ? kAccent : 0x00FFFFFF);
        frame_solid(dc, mark, s.check ? kAccent : edge);
        if (s.check == BST_CHECKED) {
            // A white tick drawn as two strokes of 2-pixel squares.
            SolidBrush white(0x00FFFFFF);
            // Offsets from the mark's top-left. The first three go down-right and the rest go
            // up-right, forming the tick. Each point becomes a 2x2 square.
            POINT pts[] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
            for (POINT p : pts) {
                RECT dot{mark.left + p.x, mark.top + p.y, mark.left + p.x + 2, mark.top + p.y + 2};
                FillRect(dc, &dot, white);
            }
        } else if (s.check == BST_INDETERMINATE) {
            // The indeterminate state is a 7x7 accent square inset 3 px inside the 13 px box.
            RECT dot{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3};
            fill_solid(dc, dot, kAccent);
        }
    }
    // The text starts 5 px past the mark.
    RECT text{rc.left + box + 5, rc.top, rc.right, rc.bottom};
    draw_text(hwnd, dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focus) {
        RECT f = text;
        // The focus rectangle is one pixel wider on each side and one pixel shorter top and bottom
        // than the text area.
        InflateRect(&f, 1, -1);
        DrawFocusRect(dc, &f);
    }
}

// The auto radio buttons of our group: from the previous WS_GROUP sibling
// (inclusive) up to the next one (exclusive).
void uncheck_group(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    std::vector<HWND> siblings;
    // Siblings are collected in z-order, which is also the dialog's tab order.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto self = std::find(siblings.begin(), siblings.end(), hwnd);
    if (self == siblings.end())
        return;
    auto first = self;
    // If this button itself has WS_GROUP, it starts the group. Without any WS_GROUP sibling, the
    // walk stops at the first child.
    while (first != siblings.begin() && !(GetWindowLongW(*first, GWL_STYLE) & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && (GetWindowLongW(*it, GWL_STYLE) & WS_GROUP))
            break;
        // Only auto radio buttons are unchecked. Each is unchecked through its own BM_SETCHECK, so
        // it repaints itself. For example, with A(WS_GROUP) B C D(WS_GROUP), clicking C unchecks A
        // and B and stops at D.
        if (*it != hwnd && type_of(*it) == BS_AUTORADIOBUTTON)
            SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Auto types change their own check before notifying. BS_AUTO3STATE cycles 0→1→2→0. Other types
// leave check for the parent to set through BM_SETCHECK. Every click repaints and sends
// BN_CLICKED.
void click(HWND hwnd, ButtonState& s) {
    LONG type = type_of(hwnd);
    if (type == BS_AUTOCHECKBOX) {
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTO3STATE) {
        s.check = (s.check + 1) % 3;
    } else if (type == BS_AUTORADIOBUTTON) {
        s.check = BST_CHECKED;
        uncheck_group(hwnd);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, BN_CLICKED);
}

void set_pushed(HWND hwnd, ButtonState& s, bool pushed) {
    // Skipping an unchanged value avoids repainting on every mouse move while tracking.
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // State is created on the first message of any kind. After WM_NCDESTROY erases it, the message
    // still falls through to DefWindowProcW.
    auto s = g_states.get_or_create(hwnd);
    switch (msg) {
    case WM_NCDESTROY:
        g_states.erase(hwnd);
        break;
    case WM_GETDLGCODE: {
        LONG t = type_of(hwnd);
        // Tells dialog navigation which buttons take part in default-button handling and arrow-key
        // grouping.
        if (t == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (is_radio(t))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so skipping the erase avoids flicker.
        return 1;
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Group boxes take no focus or clicks.
        if (type_of(hwnd) == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        // Capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming when the pointer leaves the button.
        SetCapture(hwnd);
        s->tracking = true;
        set_pushed(hwnd, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // While tracking, the pressed look follows whether the pointer is inside the client
            // rectangle.
            set_pushed(hwnd, *s, PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            // The pressed state at release decides the click: letting go outside the button
            // cancels it.
            bool was = s->pushed;
            s->tracking = false;
            set_pushed(hwnd, *s, false);
            ReleaseCapture();
            if (was)
                click(hwnd, *s);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lp is the window that gains capture. Losing it to another window cancels the press
        // without a click. Our own ReleaseCapture comes after tracking is cleared, so it is not
        // affected.
        if (s->tracking && reinterpret_cast<HWND>(lp) != hwnd) {
            s->tracking = false;
            set_pushed(hwnd, *s, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Space is ignored during a mouse press. Auto-repeat KEYDOWNs only find pushed already
        // set.
        if (wp == VK_SPACE && !s->tracking) {
            s->space = true;
            set_pushed(hwnd, *s, true);
        }
        return 0;
    case WM_KEYUP:
        // A click needs both the space press and its release on this button.
        if (wp == VK_SPACE && s->space) {
            s->space = false;
            set_pushed(hwnd, *s, false);
            click(hwnd, *s);
        }
        return 0;
    case WM_CHAR:
        // Characters are swallowed, so the space bar produces no WM_CHAR side effects.
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (msg == WM_KILLFOCUS) {
            // Losing focus mid-press releases the space bar state without a click.
            s->space = false;
            set_pushed(hwnd, *s, false);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
    case WM_SETTEXT: {
        // The default procedure stores the new text or enabled state before the repaint reads it.
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        // A nonzero lp asks for an immediate redraw.
        if (lp)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return LRESULT(s->font);
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK: {
        LONG t = type_of(hwnd);
        // Push buttons and group boxes ignore BM_SETCHECK.
        if (!is_check(t) && !is_radio(t) && t != BS_OWNERDRAW)
            return 0;
        // Values above BST_INDETERMINATE become unchecked. Indeterminate on a two-state type
        // becomes checked. For example, wp 2 on BS_AUTOCHECKBOX stores 1.
        UINT v = UINT(wp) > BST_INDETERMINATE ? BST_UNCHECKED : UINT(wp);
        if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (v != s->check) {
            s->check = v;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE:
        return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        set_pushed(hwnd, *s, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Only the type bits are replaced; WS_GROUP and other style bits stay.
        SetWindowLongW(hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | LONG(wp & BS_TYPEMASK));
        if (lp)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        // BM_CLICK does the click without the pressed look, and only while enabled.
        if (IsWindowEnabled(hwnd))
            click(hwnd, *s);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace tv::win
