// The browser's host and document interfaces the system's code uses: the UI
// handler a host gives each document, the command target it answers script
// errors and messages through, and the few document objects it reads.
#pragma once

#include "web/com.h"
#include "win/winuser.h"

// --- Ids ----------------------------------------------------------------------------------
extern const CLSID CLSID_WebBrowser; // {8856F961-340A-11D0-A96B-00C04FD705A2}
// These are declared extern, so every file compares riids against the same objects.
extern const IID IID_IDocHostUIHandler;
extern const IID IID_IDocHostUIHandler2;
extern const IID IID_IOleCommandTarget;
extern const IID IID_IHTMLDocument2;
extern const IID IID_ICustomDoc;
extern const IID IID_IHTMLLocation;
extern const IID IID_IHTMLWindow2;
extern const IID IID_IHTMLEventObj;
extern const IID IID_IHTMLElement;
extern const GUID CGID_DocHostCommandHandler;

// --- Host information ----------------------------------------------------------------------
#define DOCHOSTUIFLAG_DIALOG 0x1
// These are distinct bits that a handler ORs together into DOCHOSTUIINFO::dwFlags.
#define DOCHOSTUIFLAG_DISABLE_HELP_MENU 0x2
#define DOCHOSTUIFLAG_NO3DBORDER 0x4
#define DOCHOSTUIFLAG_SCROLL_NO 0x8
#define DOCHOSTUIFLAG_NO3DOUTERBORDER 0x200000
#define CONTEXT_MENU_DEFAULT 0

// GetHostInfo fills this. cbSize is the structure's size, and pchHostCss and pchHostNS are strings
// the handler may allocate.
struct DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    OLECHAR* pchHostCss;
    OLECHAR* pchHostNS;
};

// --- Commands --------------------------------------------------------------------------------
#define OLECMDID_SHOWSCRIPTERROR 40
#define OLECMDID_SHOWMESSAGE 41
// Exec returns these for a command it does not handle or a group it does not know.
#define OLECMDERR_E_NOTSUPPORTED HRESULT(0x80040100L)
#define OLECMDERR_E_UNKNOWNGROUP HRESULT(0x80040104L)

// QueryStatus fills cmdf for each entry of the array it is given.
struct OLECMD {
    ULONG cmdID;
    DWORD cmdf;
};
// A variable-length record: rgwz is declared with one element but holds cwBuf characters, and
// cwActual gives how many were written.
struct OLECMDTEXT {
    DWORD cmdtextf;
    ULONG cwActual;
    ULONG cwBuf;
    wchar_t rgwz[1];
};

// Interfaces that appear in signatures only; nothing here implements them.
struct IOleInPlaceActiveObject;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IDropTarget;
struct IDataObject;

// A host answers script errors and messages through Exec, with group, command id and VARIANT
// arguments in and out.
struct IOleCommandTarget : IUnknown {
    STDMETHOD(QueryStatus)(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT* text) = 0;
    STDMETHOD(Exec)(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) = 0;

protected:
    // The destructors are protected here and on every interface below, so no caller can delete an
    // object through an interface pointer. Objects go only through Release.
    ~IOleCommandTarget() = default;
};

// A host gives a document one of these through ICustomDoc::SetUIHandler. The document calls it for
// host information, menus, UI and accelerators.
struct IDocHostUIHandler : IUnknown {
    STDMETHOD(ShowContextMenu)(DWORD id, POINT* at, IUnknown* reserved1, IDispatch* reserved2) = 0;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) = 0;
    STDMETHOD(ShowUI)
    (DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
     IOleInPlaceUIWindow* doc) = 0;
    STDMETHOD(HideUI)() = 0;
    STDMETHOD(UpdateUI)() = 0;
    STDMETHOD(EnableModeless)(BOOL enable) = 0;
    STDMETHOD(OnDocWindowActivate)(BOOL activate) = 0;
    STDMETHOD(OnFrameWindowActivate)(BOOL activate) = 0;
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame_window) = 0;
    STDMETHOD(TranslateAccelerator)(LPMSG msg, const GUID* group, DWORD command) = 0;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* key, DWORD reserved) = 0;
    STDMETHOD(GetDropTarget)(IDropTarget* target, IDropTarget** replacement) = 0;
    STDMETHOD(GetExternal)(IDispatch** external) = 0;
    STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url_in, LPWSTR* url_out) = 0;
    STDMETHOD(FilterDataObject)(IDataObject* object, IDataObject** replacement) = 0;

protected:
    ~IDocHostUIHandler() = default;
};

// This adds GetOverrideKeyPath to the base handler's members.
struct IDocHostUIHandler2 : IDocHostUIHandler {
    STDMETHOD(GetOverrideKeyPath)(LPOLESTR* key, DWORD reserved) = 0;

protected:
    ~IDocHostUIHandler2() = default;
};

// --- Documents -------------------------------------------------------------------------------
struct IHTMLElement : IDispatch {
    STDMETHOD(get_tagName)(BSTR* name) = 0;

protected:
    ~IHTMLElement() = default;
};

// get_protocol includes the trailing colon, and get_hostname is the host given when the document
// was made.
struct IHTMLLocation : IDispatch {
    STDMETHOD(get_href)(BSTR* href) = 0;
    STDMETHOD(get_protocol)(BSTR* protocol) = 0;
    STDMETHOD(get_hostname)(BSTR* hostname) = 0;

protected:
    ~IHTMLLocation() = default;
};

// The event being handled; its members (errorLine, errorMessage, ...) are
// read by name through IDispatch.
struct IHTMLEventObj : IDispatch {
    STDMETHOD(get_type)(BSTR* type) = 0;

protected:
    ~IHTMLEventObj() = default;
};

// Declared ahead because IHTMLWindow2::get_document returns it before its definition.
struct IHTMLDocument2;

// get_event gives the event being handled, or null, and get_document leads back to the window's
// document.
struct IHTMLWindow2 : IDispatch {
    STDMETHOD(get_event)(IHTMLEventObj** event) = 0;
    STDMETHOD(get_document)(IHTMLDocument2** document) = 0;

protected:
    ~IHTMLWindow2() = default;
};

// Every getter returns a new reference or a new BSTR that the caller frees.
struct IHTMLDocument2 : IDispatch {
    STDMETHOD(get_body)(IHTMLElement** body) = 0;
    STDMETHOD(get_location)(IHTMLLocation** location) = 0;
    STDMETHOD(get_parentWindow)(IHTMLWindow2** window) = 0;
    STDMETHOD(get_URL)(BSTR* url) = 0;
    STDMETHOD(get_readyState)(BSTR* state) = 0;

protected:
    ~IHTMLDocument2() = default;
};

// This derives from IUnknown alone, not IDispatch; a document reaches it through QueryInterface
// for IID_ICustomDoc.
struct ICustomDoc : IUnknown {
    // The document holds a reference to the handler until it is replaced or
    // the document goes.
    STDMETHOD(SetUIHandler)(IDocHostUIHandler* handler) = 0;

protected:
    ~ICustomDoc() = default;
};
