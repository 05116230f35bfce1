/*
 * Implements CDialog: it finds the dialog template and creates the window through the window
 * layer, with a creation hook that attaches the object before WM_INITDIALOG arrives. Modal dialogs
 * run with their owner disabled for the length of the loop. AfxDlgProc answers only WM_INITDIALOG,
 * calling OnInitDialog and then possibly centring the window. WindowProc passes control
 * notifications and owner-draw, scroll and colour messages to the control's own object through
 * AfxReflectToChild. UpdateData runs DoDataExchange, whose DDX_ functions copy values between
 * controls and members in the direction m_bSaveAndValidate gives; any failure makes it return
 * FALSE, and OnOK then keeps the dialog open.
 */
#include "framework/dialog.h"

#include "framework/winapp.h"
#include "win/hooks.h"
#include "win/resource.h"

#include <string>

void tv_framework_create_hook(HWND hwnd, void* context); // wnd.cpp: attaches the object

namespace {

// Lists the parent messages a control can answer for itself; the colour range runs from
// WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, so it includes WM_CTLCOLORDLG.
bool reflectable(UINT message) {
    return message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_HSCROLL ||
           message == WM_VSCROLL || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// Hands each message to AfxPreTranslateMessage before the modal loop dispatches it.
bool pretranslate(MSG* m) {
    return AfxPreTranslateMessage(m) != FALSE;
}

// A top-level dialog whose template places it at (0, 0) and that its
// initialisation left hidden and unmoved is centred, unless an enabled owner
// keeps it where it is: dialogs that size themselves at (0, 0) rely on it.
void center_after_init(HWND hwnd, const DLGTEMPLATEW* tmpl, const RECT& before) {
    if (!tmpl || tmpl->x != 0 || tmpl->y != 0)
        return;
    if (::GetWindowLongW(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD))
        return;
    RECT now;
    ::GetWindowRect(hwnd, &now);
    // Only the position is compared, so a dialog that merely resized itself during initialisation
    // is still centred.
    if (now.left != before.left || now.top != before.top)
        return;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    if (owner && ::IsWindowEnabled(owner))
        return;
    tv::win::center_window(hwnd, owner);
}

} // namespace

// Handles WM_INITDIALOG only; returning FALSE for every other message leaves it to the default
// dialog handling. The creation hook has already attached the object, so FromHandlePermanent finds
// it.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (!dlg)
        return TRUE;
    RECT before;
    ::GetWindowRect(hwnd, &before);
    const BOOL result = dlg->OnInitDialog();
    // OnInitDialog may have destroyed the window, so the template and position checks run only on
    // a live one.
    if (::IsWindow(hwnd))
        center_after_init(hwnd, dlg->FindTemplate(), before);
    return result;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {
    m_nIDHelp = nIDTemplate;
}

// Looks in three places in order: an in-memory template from CreateIndirect, then the module in
// m_hResource or else the application's resource handle, and finally the program's own module.
const DLGTEMPLATEW* CDialog::FindTemplate() const {
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    HINSTANCE module = m_hResource ? m_hResource : AfxGetResourceHandle();
    if (const DLGTEMPLATEW* t = tv::win::find_dialog_template(module, int(m_nIDTemplate)))
        return t;
    return tv::win::find_dialog_template(nullptr, int(m_nIDTemplate)); // the program's own
}

HWND CDialog::MakeWindow(const DLGTEMPLATEW& tmpl, HWND parent) {
    if (m_hWnd)
        return nullptr; // one window per object
    HINSTANCE module = m_hResource ? m_hResource : AfxGetResourceHandle();
    // The hook is set for this one creation only, so the window is attached to this object before
    // WM_INITDIALOG reaches AfxDlgProc; clearing it afterwards keeps later windows from being
    // attached here.
    tv::win::set_create_hook(tv_framework_create_hook, this);
    HWND h = tv::win::create_dialog_hidden(module, tmpl, parent, AfxDlgProc, 0);
    tv::win::set_create_hook(nullptr, nullptr);
    return h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    // Clearing any earlier in-memory template makes FindTemplate look the ID up in the resources;
    // a null pParentWnd keeps the parent given to the constructor.
    m_lpDialogTemplate = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    const DLGTEMPLATEW* t = FindTemplate();
    return t ? CreateIndirect(t, m_pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd) {
    if (!lpDialogTemplate)
        return FALSE;
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    HWND h = MakeWindow(*lpDialogTemplate, pParentWnd ? pParentWnd->m_hWnd : nullptr);
    if (!h)
        return FALSE;
    if (lpDialogTemplate->style & WS_VISIBLE) {
        ::ShowWindow(h, SW_SHOWNORMAL);
        // Focus moves to the first tab stop only when it is not already on the dialog or inside
        // it, so a control that OnInitDialog focused keeps the focus.
        if (HWND f = ::GetNextDlgTabItem(h, nullptr, FALSE);
            f && ::GetFocus() != f && !::IsChild(h, ::GetFocus()))
            ::SetFocus(f);
    }
    return TRUE;
}

// Returns -1 when no template is found or the window cannot be made; otherwise it returns the
// result the modal loop reports.
INT_PTR CDialog::DoModal() {
    const DLGTEMPLATEW* t = FindTemplate();
    if (!t)
        return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent) // like the framework on Windows: the main window owns an unowned modal dialog
        if (CWnd* main = AfxGetMainWnd(); main && main != this && ::IsWindow(main->m_hWnd))
            parent = main->m_hWnd;
    m_bModal = true;
    // The owner is disabled before the dialog exists, so its initialisation
    // already sees a modal dialog (and is centred over the owner).
    const bool disabled_owner = parent && ::IsWindowEnabled(parent);
    if (disabled_owner)
        ::EnableWindow(parent, FALSE);
    HWND h = MakeWindow(*t, parent);
    if (!h) {
        m_bModal = false;
        if (disabled_owner)
            ::EnableWindow(parent, TRUE);
        return -1;
    }
    tv::framework::MessageLoopScope scope;
    INT_PTR result = tv::win::run_modal_dialog(h, pretranslate, &tv::framework::modal_loop_idle);
    m_bModal = false;
    // The owner comes back before the dialog goes, so activation returns to it.
    if (disabled_owner) {
        ::EnableWindow(parent, TRUE);
        if (::IsWindowVisible(parent))
            ::SetActiveWindow(parent);
    }
    if (::IsWindow(h))
        ::DestroyWindow(h);
    return result;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
    if (!m_bModal)
        ShowWindow(SW_HIDE); // a modeless dialog only goes out of sight
}

// UpdateData(FALSE) copies member values into the controls; the TRUE result goes back through
// AfxDlgProc as the answer to WM_INITDIALOG.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return; // a field did not convert: the dialog stays
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// DoDataExchange is empty in CDialog, so without an override this returns TRUE; an override's DDX
// calls report failures through m_bFailed.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // lParam TRUE tells WM_NEXTDLGCTL that wParam is the handle of the control to focus.
    if (pWndCtrl && pWndCtrl->m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const {
    // wParam 0 with lParam FALSE moves to the next tab stop; PrevDlgCtrl passes 1 to move to the
    // previous one.
    SendMessage(WM_NEXTDLGCTL, 0, FALSE);
}

void CDialog::PrevDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 1, FALSE);
}

void CDialog::CenterWindow(CWnd* pAlternateOwner) {
    HWND over = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A child dialog is centred over its parent unless an alternate owner is given; otherwise it
    // is centred over the alternate owner or its own owner.
    if ((GetStyle() & WS_CHILD) && !pAlternateOwner)
        over = ::GetParent(m_hWnd);
    tv::win::center_window(m_hWnd, over);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    HWND item = ::GetDlgItem(m_hWnd, nID);
    // A missing control yields an empty string and 0. For a 5-character text the buffer holds 6
    // characters, leaving room for the terminator, and is then cut to the count actually copied.
    int n = item ? ::GetWindowTextLengthW(item) : 0;
    std::wstring buf(std::size_t(n) + 1, L'\0');
    if (item)
        n = ::GetWindowTextW(item, buf.data(), n + 1);
    buf.resize(std::size_t(n));
    rString = CString(buf);
    return n;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || !pMsg || !pMsg->hwnd)
        return FALSE;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE; // only keys need the dialog manager
    // Keys for windows outside this dialog are left alone, so a modeless dialog does not swallow
    // keyboard input meant for other windows.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}

// A WM_COMMAND with a nonzero lParam comes from a control, with lParam as its handle; menu and
// accelerator commands carry 0 and go straight to the map. When the control's object handles the
// notification, the dialog returns 0 without seeing it.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A control's own notification goes to its object first.
    if (message == WM_COMMAND && lParam &&
        AfxReflectToChild(m_hWnd, message, wParam, lParam, &result))
        return 0;
    if (reflectable(message)) {
        // The dialog's own handler first (its base call reflects), then the control.
        if (DispatchMessageMap(message, wParam, lParam, &result))
            return result;
        if (AfxReflectToChild(m_hWnd, message, wParam, lParam, &result))
            return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Reflects the message being handled to its control and returns that control's brush; when no
// object answers, Default supplies the dialog's default result.
HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT) {
    const MSG* m = GetCurrentMessage();
    LRESULT r = 0;
    if (AfxReflectToChild(m_hWnd, m->message, m->wParam, m->lParam, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

// Owner-draw works the same way: the control's object draws the item, and Default runs only when
// no object takes it.
void CDialog::OnDrawItem(int, LPDRAWITEMSTRUCT) {
    const MSG* m = GetCurrentMessage();
    LRESULT r = 0;
    if (!AfxReflectToChild(m_hWnd, m->message, m->wParam, m->lParam, &r))
        Default();
}

void CDialog::OnMeasureItem(int, LPMEASUREITEMSTRUCT) {
    const MSG* m = GetCurrentMessage();
    LRESULT r = 0;
    if (!AfxReflectToChild(m_hWnd, m->message, m->wParam, m->lParam, &r))
        Default();
}

// --- Data exchange ----------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!h)
        Fail(); // a template without that control: nothing is exchanged
    return h;
}

// The control is subclassed only once; on later UpdateData calls rControl already holds a window,
// so nothing happens.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd)
        return;
    if (HWND h = pDX->PrepareCtrl(nIDC))
        rControl.SubclassWindow(h);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        int n = ::GetWindowTextLengthW(h);
        std::wstring buf(std::size_t(n) + 1, L'\0');
        n = ::GetWindowTextW(h, buf.data(), n + 1);
        buf.resize(std::size_t(n));
        value = CString(buf);
    } else {
        ::SetWindowTextW(h, value.GetString());
    }
}

namespace {
// When saving, GetDlgItemInt parses the text, and on failure Fail is called and value is left
// unchanged. When loading, value passes through UINT with is_signed: -3 becomes 4294967293, which
// SetDlgItemInt shows as -3 when signed.
template <class T> void ddx_number(CDataExchange* pDX, int nIDC, T& value, BOOL is_signed) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    HWND dlg = pDX->m_pDlgWnd->m_hWnd;
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        UINT v = ::GetDlgItemInt(dlg, nIDC, &ok, is_signed);
        if (!ok) {
            pDX->Fail();
            return;
        }
        value = T(v);
    } else {
        ::SetDlgItemInt(dlg, nIDC, UINT(value), is_signed);
    }
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ddx_number(pDX, nIDC, value, TRUE);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ddx_number(pDX, nIDC, value, FALSE);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // BM_GETCHECK gives BST_UNCHECKED (0), BST_CHECKED (1) or, for three-state boxes,
    // BST_INDETERMINATE (2).
    if (pDX->m_bSaveAndValidate)
        value = int(::SendMessageW(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(h, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // Example: buttons A (WS_GROUP), B and C, then D with WS_GROUP, get indices 0, 1 and 2, and
    // the walk stops at D. If B is checked the result is 1, or -1 when none is checked; loading 2
    // checks C and unchecks A and B. The c != h test ignores the first button's own WS_GROUP.
    int index = 0;
    // The group runs from this button to the next WS_GROUP sibling.
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT), ++index) {
        if (c != h && (::GetWindowLongW(c, GWL_STYLE) & WS_GROUP))
            break;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageW(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // CB_GETCURSEL gives -1 (CB_ERR) when nothing is selected, and loading -1 clears the
    // selection.
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessageW(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(h, CB_SETCURSEL, WPARAM(index), 0);
}
