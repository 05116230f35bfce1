// The web browser control: a window class named by the browser's class id
// (so a dialog template or CreateControl makes one), showing a display web
// view over its client area. Its automation object navigates, refreshes and
// hands out the current document; its events reach the parent window as
// WM_TV_CONTROL_EVENT. Each document takes a UI handler (ICustomDoc), which
// then decides on context menus, scroll bars, script errors and messages.
#pragma once

#include "web/com.h"
#include "web/mshtml.h"

namespace tv::web {

// "{8856F961-340A-11D0-A96B-00C04FD705A2}"
extern const wchar_t* const kBrowserClassName;

// Registers the window class once; making a control does it too.
void register_browser_control();

// A new reference to the control's automation object, null when `hwnd` is no
// browser control.
IDispatch* browser_dispatch(HWND hwnd);

// Members of the automation object.
constexpr DISPID kDispNavigate = 104;    // method (URL, flags, frame, post data, headers)
constexpr DISPID kDispRefresh = -550;    // method
constexpr DISPID kDispDocument = 203;    // property get: the document (IDispatch)
constexpr DISPID kDispLocationURL = 211; // property get: the address of the page
constexpr DISPID kDispReadyState = -525; // property get: 0..4, 4 when complete
// Events.
constexpr DISPID kDispStatusTextChange = 102; // (BSTR text)
constexpr DISPID kDispDocumentComplete = 259; // (IDispatch* browser, VARIANT* url)
constexpr DISPID kDispNewWindow3 = 273; // (IDispatch** window, VARIANT_BOOL* cancel, DWORD flags,
                                        //  BSTR referrer, BSTR url)

enum : LONG {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// The host name a failed load's document reports: the browser's own error
// pages come from its resource module, and hosts test for it.
extern const wchar_t* const kErrorPageHost;

} // namespace tv::web
