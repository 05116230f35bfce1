/*
 * Ties an embedding window's browser to its UI handler and decides when the browser may show.
 * StartHiddenPage begins a load at zero size. On each DocumentComplete, OnBrowserDocumentComplete
 * installs the handler and redraws. It calls `reveal` only after checks on ready state, URL and
 * host name, with IsBrowserErrorHost filtering out the browser's own error pages.
 */
#include "PageArrival.h"

#include "base/folders.h"
#include "web/com.h"

namespace {

using tv::web::ComPtr;

ComPtr<IHTMLDocument2> html_document(CExplorer1& browser) {
    auto doc = ComPtr<IDispatch>::adopt(browser.get_Document());
    void* p = nullptr;
    // No document yet, or one that is not HTML, yields an empty pointer.
    if (!doc || FAILED(doc->QueryInterface(IID_IHTMLDocument2, &p)) || !p)
        return {};
    return ComPtr<IHTMLDocument2>::adopt(static_cast<IHTMLDocument2*>(p));
}

// Gives every completed document the handler, "about:blank" and frames too.
void install_handler(CExplorer1& browser, CDocHostUIHandler* handler) {
    ComPtr<IHTMLDocument2> doc = html_document(browser);
    void* p = nullptr;
    if (!doc || FAILED(doc->QueryInterface(IID_ICustomDoc, &p)) || !p)
        return;
    auto custom = ComPtr<ICustomDoc>::adopt(static_cast<ICustomDoc*>(p));
    custom->SetUIHandler(handler);
}

// The document's location host name, upper case; false when the document,
// its body or its location is missing.
bool document_host(CExplorer1& browser, CString* upper) {
    ComPtr<IHTMLDocument2> doc = html_document(browser);
    if (!doc)
        return false;
    IHTMLElement* b = nullptr;
    if (FAILED(doc->get_body(&b)) || !b)
        return false;
    // Only the body's presence matters; it is not kept.
    ComPtr<IHTMLElement>::adopt(b);
    IHTMLLocation* l = nullptr;
    if (FAILED(doc->get_location(&l)) || !l)
        return false;
    auto location = ComPtr<IHTMLLocation>::adopt(l);
    tv::web::Bstr host;
    if (FAILED(location->get_hostname(host.out())))
        return false;
    *upper = host.get() ? host.get() : L"";
    upper->MakeUpper();
    return true;
}

} // namespace

void StartHiddenPage(CExplorer1& browser, LPCTSTR url) {
    // Zero size keeps the browser out of view until `reveal` resizes it.
    browser.MoveWindow(0, 0, 0, 0);
    browser.Navigate(L"about:blank");
    browser.Navigate(url);
}

bool IsBrowserErrorHost(const CString& upperHost) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    CString folder = system;
    folder.MakeUpper();
    // The IsEmpty check keeps the folder test off when GetSystemDirectoryW fails. "IEFRAME.DLL"
    // must match exactly, so "IEFRAME.DLL.EXAMPLE" is not an error host.
    return upperHost == L"IEFRAME.DLL" || (!folder.IsEmpty() && upperHost.Find(folder) >= 0);
}

void OnBrowserDocumentComplete(CExplorer1& browser, CDocHostUIHandler* handler, const VARIANT* URL,
                               const std::function<void()>& reveal) {
    // The handler goes on before any check, so about:blank, frames and error pages get it too.
    install_handler(browser, handler);
    ::RedrawWindow(browser.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // A frame that completes while the top page still loads stops here, and so does a URL that is
    // not text.
    if (browser.get_ReadyState() != tv::web::READYSTATE_COMPLETE || !URL || URL->vt != VT_BSTR)
        return;
    // Text crossing the automation interface is system text, which is UTF-8
    // here: taken as it is.
    const CString url = URL->bstrVal ? URL->bstrVal : L"";
    // "http" anywhere in the address passes this check.
    if (url.Find(L"http") < 0)
        return; // "about:blank" stops here
    CString host;
    if (!document_host(browser, &host))
        return;
    if (!IsBrowserErrorHost(host) && reveal)
        reveal();
}
