/*
 * Lets a window host an automation control and call its methods and properties. CreateControl
 * turns the class id into its braced string form and creates a child window of that class, first
 * registering the browser's window class when the id is the web browser's. InvokeHelper reads the
 * variable arguments described by a VTS_ byte string into VARIANTARGs through read_arg, calls
 * Invoke on the window's browser dispatch object, and hands the result to store_result, which
 * writes it into the caller's variable of the requested type. The caller's variable is cleared
 * first, so it holds a zero, null or empty value whenever the call does not complete.
 */
#include "framework/ole_control.h"

#include "web/browser.h"

#include <cstdarg>
#include <cstring>
#include <vector>

// Registering the browser's window class is the only setup done, and the result is always TRUE.
BOOL AfxEnableControlContainer() {
    tv::web::register_browser_control();
    return TRUE;
}

BOOL CWnd::CreateControl(const GUID& clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID) {
    // Controls are window classes named by their class id.
    if (clsid == CLSID_WebBrowser)
        tv::web::register_browser_control();
    // StringFromGUID2 writes the 38-character braced form plus a terminator, hence 39; it returns
    // 0 when the buffer is too small, which makes creation fail.
    wchar_t name[39];
    if (!StringFromGUID2(clsid, name, 39))
        return FALSE;
    // WS_CHILD is added because the control always lives inside pParentWnd.
    return CreateEx(0, name, pszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

namespace {

constexpr BYTE kByRef = 0x40; // in a VTS_ byte

// Reads one argument of `type` from the list into `v`.
bool read_arg(BYTE type, va_list& args, VARIANTARG& v) {
    // Starting from VT_EMPTY means an argument that fails to read leaves nothing for the later
    // VariantClear to free.
    VariantInit(&v);
    if (type & kByRef) {
        // A by-reference byte keeps its base type under VT_BYREF, so VTS_PI4 becomes VT_BYREF |
        // VT_I4; only the raw pointer is stored, with no copy or reference count, so the pointee
        // must outlive the call.
        v.vt = VARTYPE(VT_BYREF | (type & ~kByRef));
        v.byref = va_arg(args, void*);
        return true;
    }
    v.vt = type;
    switch (type) {
    case VT_I2:
        // A short passed through the variable list is promoted to int, so it is read as int and
        // narrowed.
        v.iVal = SHORT(va_arg(args, int));
        return true;
    case VT_I4:
        v.lVal = LONG(va_arg(args, long));
        return true;
    case VT_UI4:
        v.ulVal = ULONG(va_arg(args, unsigned long));
        return true;
    case VT_BOOL:
        // Any nonzero BOOL becomes VARIANT_TRUE, the automation form of true.
        v.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case VT_BSTR: {
        LPCTSTR text = va_arg(args, LPCTSTR);
        // The text is copied into a new BSTR owned by v and freed by the VariantClear in
        // InvokeHelper; a null pointer becomes an empty string.
        v.bstrVal = SysAllocString(text ? text : L"");
        return true;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // The AddRef gives v its own reference, which VariantClear releases later, while the
        // caller keeps its own.
        v.punkVal = va_arg(args, IUnknown*);
        if (v.punkVal)
            v.punkVal->AddRef();
        return true;
    case VT_VARIANT: {
        const VARIANT* given = va_arg(args, const VARIANT*);
        // v.vt was set to VT_VARIANT above, so it is reset to VT_EMPTY before VariantCopy clears
        // and fills it; a null pointer leaves the argument empty but still counts as read.
        VariantInit(&v);
        return !given || SUCCEEDED(VariantCopy(&v, given));
    }
    default:
        // An unsupported type byte makes InvokeHelper skip the Invoke call.
        return false;
    }
}

// Puts the result into the caller's variable of the type `vtRet` names.
void store_result(USHORT vtRet, VARIANT& r, void* out) {
    // Each listed case writes the target type's zero, null or empty value when r holds another
    // type; a vtRet not listed leaves the caller's variable untouched.
    switch (vtRet) {
    case VT_I2:
        *static_cast<short*>(out) = r.vt == VT_I2 ? r.iVal : 0;
        break;
    case VT_I4:
        *static_cast<long*>(out) = r.vt == VT_I4 || r.vt == VT_UI4 ? r.lVal : 0;
        break;
    case VT_UI4:
        *static_cast<unsigned long*>(out) = r.vt == VT_I4 || r.vt == VT_UI4 ? r.ulVal : 0;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(out) = r.vt == VT_BOOL && r.boolVal != VARIANT_FALSE;
        break;
    case VT_BSTR:
        *static_cast<CString*>(out) = r.vt == VT_BSTR && r.bstrVal ? r.bstrVal : L"";
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: // the caller's reference now
        *static_cast<IUnknown**>(out) = r.vt == vtRet ? r.punkVal : nullptr;
        // The reference moves to the caller: emptying r stops the following VariantClear from
        // releasing it, so the caller must Release it.
        if (r.vt == vtRet)
            r.punkVal = nullptr, r.vt = VT_EMPTY;
        break;
    case VT_VARIANT:
        *static_cast<VARIANT*>(out) = r;
        // The whole VARIANT moves to the caller, who then owns any string or interface inside it;
        // resetting r stops the later VariantClear from freeing them.
        VariantInit(&r);
        break;
    default:
        break;
    }
}

void clear_result(USHORT vtRet, void* out) {
    VARIANT none;
    // An empty VARIANT matches no case's type, so this writes 0, FALSE, an empty string, null or
    // VT_EMPTY, depending on vtRet.
    VariantInit(&none);
    store_result(vtRet, none, out);
}

} // namespace

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet,
                        const BYTE* pbParamInfo, ...) {
    // Clearing first means that a missing browser, an unreadable argument or a failed Invoke
    // leaves a defined value.
    if (pvRet)
        clear_result(vtRet, pvRet);
    auto dispatch = tv::web::ComPtr<IDispatch>::adopt(tv::web::browser_dispatch(m_hWnd));
    // A window with no browser dispatch object ends the call here, with the result already
    // cleared.
    if (!dispatch)
        return;
    // No VTS_ byte is zero, so strlen counts the parameters; VTS_NONE or a null description gives
    // zero.
    const std::size_t count =
        pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    // Value-initialised slots start as VT_EMPTY, so slots left unread after a failure can still be
    // cleared.
    std::vector<VARIANTARG> values(count);
    va_list list;
    va_start(list, pbParamInfo);
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i)
        ok = read_arg(pbParamInfo[i], list, values[count - 1 - i]); // reverse order
    va_end(list);
    if (ok) {
        // A property put must name its single argument DISPID_PROPERTYPUT; put stays alive until
        // Invoke returns because params points at it.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{values.data(), nullptr, UINT(count), 0};
        if (wFlags & DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        // The result is stored only when Invoke succeeds and the caller gave a place for it;
        // otherwise the cleared value stays.
        if (SUCCEEDED(dispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params, &result, nullptr,
                                       nullptr)) &&
            pvRet)
            store_result(vtRet, result, pvRet);
        // Frees whatever store_result did not move to the caller.
        VariantClear(&result);
    }
    // Releases the strings and references that read_arg made, including those of a call that was
    // skipped.
    for (VARIANTARG& v : values)
        VariantClear(&v);
}
