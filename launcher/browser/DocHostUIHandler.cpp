/*
 * Answers the browser's UI requests for the documents it is given. GetHostInfo adds the border
 * flags, plus the no-scroll flag when the scroll setting is 0. ShowContextMenu claims every menu,
 * and Exec swallows browser messages and script-error dialogs. The object is reference counted
 * from zero through QueryInterface, AddRef and Release, and deletes itself on the last Release.
 * Most other interface methods decline with E_NOTIMPL.
 */
#include "DocHostUIHandler.h"

#include "web/com.h"

namespace {

constexpr DWORD kNoBorders = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER; // 0x200004
constexpr LCID kLocale = 2048;

// "Keep running scripts".
void keep_running(VARIANT* out) {
    // With a null out-argument there is nothing to answer.
    if (!out)
        return;
    // Clears whatever the caller left in the variant before it is overwritten.
    VariantClear(out);
    out->vt = VT_BOOL;
    out->boolVal = VARIANT_TRUE;
}

// Reads the members of the event a script error raised, as the browser's own
// error dialog would; the values are dropped. Returns the last read's result.
HRESULT read_error_event(IUnknown* input) {
    if (!input)
        return E_POINTER;
    void* p = nullptr;
    if (FAILED(input->QueryInterface(IID_IHTMLDocument2, &p)) || !p)
        return E_NOINTERFACE;
    auto doc = tv::web::ComPtr<IHTMLDocument2>::adopt(static_cast<IHTMLDocument2*>(p));
    IHTMLWindow2* w = nullptr;
    if (FAILED(doc->get_parentWindow(&w)) || !w)
        return E_FAIL;
    auto window = tv::web::ComPtr<IHTMLWindow2>::adopt(w);
    IHTMLEventObj* e = nullptr;
    // Outside a script error the window has no current event, so the read ends here with E_FAIL,
    // as the test's plain page shows.
    if (FAILED(window->get_event(&e)) || !e)
        return E_FAIL;
    auto event = tv::web::ComPtr<IHTMLEventObj>::adopt(e);
    HRESULT hr = S_OK;
    for (const wchar_t* name :
         {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage", L"errorUrl"}) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // A name the event does not know is skipped. If it is the last name, its failure stays in
        // hr, so an absent errorUrl alone makes the whole read fail.
        hr = event->GetIDsOfNames(IID_NULL, names, 1, kLocale, &id);
        if (FAILED(hr))
            continue;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT value;
        VariantInit(&value);
        hr = event->Invoke(id, IID_NULL, kLocale, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                           nullptr);
        // Each value is released at once; only the act of reading matters.
        VariantClear(&value);
    }
    return hr;
}

} // namespace

// No scroll setting given means 0, which turns the scroll bars off.
CDocHostUIHandler::CDocHostUIHandler() : m_nScroll(0) {}

CDocHostUIHandler::CDocHostUIHandler(LONG vscroll) : m_nScroll(vscroll) {}

STDMETHODIMP CDocHostUIHandler::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // IUnknown resolves through the IDocHostUIHandler2 base, so every request for it yields the
    // same pointer.
    if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler || riid == IID_IDocHostUIHandler2)
        *ppvObject = static_cast<IDocHostUIHandler2*>(this);
    else if (riid == IID_IOleCommandTarget)
        *ppvObject = static_cast<IOleCommandTarget*>(this);
    else
        return E_NOINTERFACE;
    // Only a successful answer counts a reference. A refused one leaves *ppvObject null and the
    // count unchanged.
    ++m_cRef;
    return S_OK;
}

STDMETHODIMP_(ULONG) CDocHostUIHandler::AddRef() {
    return ULONG(++m_cRef);
}

STDMETHODIMP_(ULONG) CDocHostUIHandler::Release() {
    // The result is kept in a local because the object may be deleted on the next line.
    const LONG n = --m_cRef;
    if (n == 0)
        delete this;
    return ULONG(n);
}

// The browser shows no context menu.
STDMETHODIMP CDocHostUIHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    // S_OK tells the browser the menu was handled, so none appears.
    return S_OK;
}

STDMETHODIMP CDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (!pInfo)
        return S_OK;
    // Flags are ORed into what the browser sent: DOCHOSTUIFLAG_DIALOG (1) in gives 0x200005 out.
    pInfo->dwFlags |= kNoBorders;
    // A setting of 0 adds the no-scroll flag, turning 0 in into 0x20000C out.
    if (m_nScroll == 0)
        pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
}

STDMETHODIMP CDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                       IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
    // This and the methods below decline with E_NOTIMPL and leave the matter to the browser.
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::HideUI() {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::UpdateUI() {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::EnableModeless(BOOL) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::OnDocWindowActivate(BOOL) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::OnFrameWindowActivate(BOOL) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::GetOptionKeyPath(LPOLESTR*, DWORD) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget**) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::GetExternal(IDispatch**) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR*) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject**) {
    return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::GetOverrideKeyPath(LPOLESTR*, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP CDocHostUIHandler::QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) {
    return E_NOTIMPL;
}

STDMETHODIMP CDocHostUIHandler::Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD, VARIANT* pvaIn,
                                     VARIANT* pvaOut) {
    // Commands of any other group, or with no group at all, are not this handler's.
    if (!pguidCmdGroup || *pguidCmdGroup != CGID_DocHostCommandHandler)
        return OLECMDERR_E_UNKNOWNGROUP;
    switch (nCmdID) {
    case OLECMDID_SHOWMESSAGE:
        return S_OK; // no message box
    case OLECMDID_SHOWSCRIPTERROR: {
        // No error dialog, and the page's scripts go on, even when the error
        // cannot be read.
        const HRESULT hr =
            read_error_event(pvaIn && pvaIn->vt == VT_UNKNOWN ? pvaIn->punkVal : nullptr);
        // Set after the read, so the browser is told to keep running scripts whatever hr holds.
        keep_running(pvaOut);
        return hr;
    }
    default:
        // For example, command 39 in the test.
        return OLECMDERR_E_NOTSUPPORTED;
    }
}
