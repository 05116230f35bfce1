/*
 * Wraps the web browser control. Create makes it from CLSID_WebBrowser. Each other call is an
 * InvokeHelper dispatch by a fixed id from tv::web, with a parameter layout that matches its
 * arguments.
 */
#include "Explorer1.h"

BOOL CExplorer1::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void*) {
    // The class name and context are ignored; the control is made from its CLSID.
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CExplorer1::Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                          VARIANT* Headers) {
    // One BSTR for the address, then four variant pointers.
    static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    InvokeHelper(tv::web::kDispNavigate, DISPATCH_METHOD, VT_EMPTY, nullptr, params, URL, Flags,
                 TargetFrameName, PostData, Headers);
}

void CExplorer1::Navigate(LPCTSTR URL) {
    VARIANT none;
    VariantInit(&none);
    // The same empty variant serves all four optional arguments.
    Navigate(URL, &none, &none, &none, &none);
}

void CExplorer1::Refresh() {
    InvokeHelper(tv::web::kDispRefresh, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

LPDISPATCH CExplorer1::get_Document() {
    // Stays null if the property get hands nothing back.
    LPDISPATCH result = nullptr;
    InvokeHelper(tv::web::kDispDocument, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

long CExplorer1::get_ReadyState() {
    // Stays 0 unless the control answers.
    long result = 0;
    InvokeHelper(tv::web::kDispReadyState, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}
