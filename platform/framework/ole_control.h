// Hosting controls that have an automation object (the web browser): the
// parameter descriptions InvokeHelper takes, and ON_EVENT entries that turn a
// control's event into a call of a typed handler.
//
//   BEGIN_MESSAGE_MAP(CStoreDlg, CDialog)
//       ON_EVENT(CStoreDlg, 1005, 259, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
//   END_MESSAGE_MAP()
//   void CStoreDlg::OnDocumentComplete(LPDISPATCH pDisp, VARIANT* URL);
//
// ON_EVENT entries live in the class's message map. The handler's parameter
// types decide how each argument is read; the VTS_ list documents them.
#pragma once

#include "framework/wnd.h"
#include "web/com.h"
#include "web/control_event.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// One byte per parameter: its VARTYPE, with 0x40 for "by reference".
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI4 "\x13"
#define VTS_PI4 "\x43"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

// Lets the program's dialogs make controls from templates (registers the
// browser control's window class).
BOOL AfxEnableControlContainer();

namespace tv::framework {

// How a handler parameter of type T is read from an event argument; a
// mismatched argument gives the type's null or zero.
template <class T> struct EventArg;
template <> struct EventArg<LPDISPATCH> {
    static LPDISPATCH get(VARIANTARG& v) { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
};
template <> struct EventArg<LPDISPATCH*> {
    static LPDISPATCH* get(VARIANTARG& v) {
        return v.vt == (VT_BYREF | VT_DISPATCH) ? v.ppdispVal : nullptr;
    }
};
template <> struct EventArg<VARIANT*> {
    static VARIANT* get(VARIANTARG& v) { return v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v; }
};
template <> struct EventArg<BSTR> {
    static BSTR get(VARIANTARG& v) { return v.vt == VT_BSTR ? v.bstrVal : nullptr; }
};
template <> struct EventArg<LPCTSTR> {
    static LPCTSTR get(VARIANTARG& v) { return v.vt == VT_BSTR && v.bstrVal ? v.bstrVal : L""; }
};
template <> struct EventArg<VARIANT_BOOL*> {
    static VARIANT_BOOL* get(VARIANTARG& v) {
        return v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : nullptr;
    }
};
template <> struct EventArg<long> {
    static long get(VARIANTARG& v) { return v.vt == VT_I4 || v.vt == VT_UI4 ? v.lVal : 0; }
};
template <> struct EventArg<unsigned long> {
    static unsigned long get(VARIANTARG& v) {
        return v.vt == VT_I4 || v.vt == VT_UI4 ? v.ulVal : 0;
    }
};
template <> struct EventArg<LONG> {
    static LONG get(VARIANTARG& v) { return v.vt == VT_I4 || v.vt == VT_UI4 ? v.lVal : 0; }
};
template <> struct EventArg<ULONG> {
    static ULONG get(VARIANTARG& v) { return v.vt == VT_I4 || v.vt == VT_UI4 ? v.ulVal : 0; }
};

template <class C, class R, class... A, std::size_t... I>
void call_with_args(C* self, R (C::*handler)(A...), VARIANTARG* args, std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(A);
    // The arguments come in reverse order.
    (self->*handler)(EventArg<std::remove_cv_t<A>>::get(args[n - 1 - I])...);
}

// Calls the handler when the event has as many arguments as it takes;
// returns whether it ran.
template <class C, class R, class... A>
LRESULT call_event(C* self, R (C::*handler)(A...), const AFX_CONTROL_EVENT* e) {
    if (!e || !e->params || e->params->cArgs != sizeof...(A) ||
        (sizeof...(A) > 0 && !e->params->rgvarg))
        return FALSE;
    call_with_args(self, handler, e->params->rgvarg, std::index_sequence_for<A...>{});
    return TRUE;
}

} // namespace tv::framework

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                      \
    TV_MSG_ENTRY(                                                                                  \
        WM_TV_CONTROL_EVENT, UINT(DISPID(dispid)), id, id,                                         \
        return tv::framework::call_event(self, &theClass::pfnHandler,                              \
                                         reinterpret_cast<const AFX_CONTROL_EVENT*>(lp));)
