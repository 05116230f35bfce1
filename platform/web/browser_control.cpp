// The browser control window and its automation object. The window owns a
// BrowserControl: the display's web view over its client area, the listener
// that view reports to, the current document and the automation object. What
// the page does becomes an event sent to the parent window, or a question to
// the UI handler the current document was given.
#include "web/browser.h"
#include "web/com_object.h"
#include "web/control_event.h"
#include "web/document.h"

#include "gfx/gdi.h"
#include "win/driver_select.h"
#include "win/ipc.h"
#include "win/native_view.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tv::web {
namespace {

class Browser;

// Holds the per-window state of the browser control. The static listener callbacks recover this
// object from the context pointer. Only browser_proc creates and deletes it, so a callback that
// sends an event to the parent may end with it deleted.
class BrowserControl {
public:
    explicit BrowserControl(HWND hwnd);
    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    IDispatch* automation() const;
    void navigate(const std::wstring& url);
    void refresh();
    LONG ready_state() const { return ready_; }
    const std::wstring& location() const { return location_; }
    // as_html lends the document without a reference; callers that keep it add one, as Invoke
    // does.
    IDispatch* document() const { return doc_ ? as_html(doc_) : nullptr; }

private:
    static BrowserControl* self(void* context) { return static_cast<BrowserControl*>(context); }
    static void on_load(void* context, const wchar_t* url, bool failed);
    static void on_new_window(void* context, const wchar_t* url);
    static void on_status(void* context, const wchar_t* text);
    static void on_script_error(void* context, const wchar_t* message, const wchar_t* url, int line,
                                int column);
    static bool on_dialog(void* context, drv::ScriptDialog kind, const wchar_t* message);
    static bool on_context_menu(void* context, int x, int y);

    // Makes `doc` current (taking a reference) and hands back the reference
    // to the previous one.
    ComPtr<IHTMLDocument2> replace_document(Document* doc);
    void apply_host_info();
    ComPtr<IOleCommandTarget> command_target() const;
    // Sends an event to the parent; false when the control went meanwhile.
    bool fire(DISPID id, VARIANTARG* args, UINT count);

    HWND hwnd_;
    // Zero when no native view could be attached; every driver call checks it first.
    std::uintptr_t view_ = 0;
    drv::WebListener listener_{};
    ComPtr<Browser> browser_;
    Document* doc_ = nullptr; // one reference held
    LONG ready_ = READYSTATE_UNINITIALIZED;
    std::wstring location_;
};

// Controls by window; the window procedure creates and deletes them.
std::map<HWND, std::unique_ptr<BrowserControl>>& controls() {
    // A function-local static exists on first use, whatever the order of static initialisation.
    static std::map<HWND, std::unique_ptr<BrowserControl>> m;
    return m;
}

BrowserControl* control_of(HWND hwnd) {
    auto it = controls().find(hwnd);
    return it == controls().end() ? nullptr : it->second.get();
}

VARIANT bstr_value(const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text.c_str());
    return v;
}

// The text of an argument given as a string or as a reference to one.
const wchar_t* text_arg(const VARIANTARG& v) {
    // Any other type gives null, which Navigate turns into DISP_E_TYPEMISMATCH; a null BSTR counts
    // as the empty string.
    if (v.vt == VT_BSTR)
        return v.bstrVal ? v.bstrVal : L"";
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal && v.pvarVal->vt == VT_BSTR)
        return v.pvarVal->bstrVal ? v.pvarVal->bstrVal : L"";
    return nullptr;
}

// --- The automation object -------------------------------------------------------------------

class Browser final : public IDispatch {
public:
    // Holds the control without a reference; the control's destructor calls detach, so a host
    // still holding this object never reaches a deleted control.
    explicit Browser(BrowserControl* control) : control_(control) {}
    void detach() { control_ = nullptr; } // the window is gone: the object stays, inert

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Only IUnknown and IDispatch are answered, and both give the same pointer.
        if (riid != IID_IUnknown && riid != IID_IDispatch)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    TV_WEB_REFCOUNTED
    TV_WEB_NO_TYPE_INFO
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // In the order of their ids below.
        static const wchar_t* const members[] = {L"Navigate", L"Refresh", L"Document",
                                                 L"ReadyState", L"LocationURL"};
        static const DISPID member_ids[] = {kDispNavigate, kDispRefresh, kDispDocument,
                                            kDispReadyState, kDispLocationURL};
        // ids_of_names numbers matches by position from 1, ignoring case; the loop then maps them
        // to the real ids. For example, "refresh" matches position 2 and becomes member_ids[1],
        // kDispRefresh (-550). Misses stay DISPID_UNKNOWN.
        const HRESULT hr = ids_of_names(members, std::size(members), names, count, ids);
        for (UINT i = 0; ids && i < count; ++i)
            if (ids[i] != DISPID_UNKNOWN)
                ids[i] = member_ids[ids[i] - 1];
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*) override;

private:
    // Private, so only the release path deletes the object.
    ~Browser() = default;
    BrowserControl* control_;
};

STDMETHODIMP Browser::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO*, UINT*) {
    VARIANT v;
    VariantInit(&v);
    // Missing params count as no arguments, so Navigate then fails with DISP_E_BADPARAMCOUNT.
    const UINT argc = params ? params->cArgs : 0;
    switch (id) {
    case kDispNavigate: {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (argc < 1 || !params->rgvarg)
            return DISP_E_BADPARAMCOUNT;
        const wchar_t* url = text_arg(params->rgvarg[argc - 1]); // the first argument
        if (!url)
            return DISP_E_TYPEMISMATCH;
        // With the control gone, the call still succeeds and does nothing.
        if (control_)
            control_->navigate(url);
        break;
    }
    case kDispRefresh:
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (control_)
            control_->refresh();
        break;
    case kDispDocument:
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        v.vt = VT_DISPATCH;
        // The AddRef gives the result its own reference, which the caller releases.
        v.pdispVal = control_ ? control_->document() : nullptr;
        if (v.pdispVal)
            v.pdispVal->AddRef();
        break;
    case kDispReadyState:
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        v.vt = VT_I4;
        v.lVal = control_ ? control_->ready_state() : READYSTATE_UNINITIALIZED;
        break;
    case kDispLocationURL:
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        // Once the control is gone, this gives an empty BSTR.
        v = bstr_value(control_ ? control_->location() : std::wstring());
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // give_result passes v's string or reference on to the caller, or frees it when no result was
    // asked for.
    give_result(v, result);
    return S_OK;
}

// --- The control ------------------------------------------------------------------------------

BrowserControl::BrowserControl(HWND hwnd) : hwnd_(hwnd), browser_(new Browser(this)) {
    // The listener carries this object as context, which self() casts back in each static
    // callback. browser_ was made above, and ComPtr's constructor took its first reference.
    listener_.context = this;
    listener_.load_finished = &on_load;
    listener_.new_window = &on_new_window;
    listener_.status_text = &on_status;
    listener_.script_error = &on_script_error;
    listener_.script_dialog = &on_dialog;
    listener_.context_menu = &on_context_menu;
    // May yield 0; then no listener is set and every later driver call is skipped.
    view_ = tv::win::attach_native_view(hwnd, "browser");
    const drv::Driver& d = tv::win::current_driver();
    if (view_ && d.web_set_listener)
        d.web_set_listener(view_, &listener_);
}

BrowserControl::~BrowserControl() {
    const drv::Driver& d = tv::win::current_driver();
    // Unhooking the listener first keeps the view from calling back into an object being
    // destroyed.
    if (view_ && d.web_set_listener)
        d.web_set_listener(view_, nullptr);
    // Hosts that still hold the automation object get inert answers from here on.
    browser_->detach();
    // Drops the control's document reference; the returned ComPtr is a temporary and releases it
    // at once.
    replace_document(nullptr);
}

IDispatch* BrowserControl::automation() const {
    // A new reference for the caller to release; browser_ keeps its own.
    return browser_.detach_copy();
}

void BrowserControl::navigate(const std::wstring& url) {
    // Set before the driver call, so ReadyState reads LOADING until on_load sets COMPLETE.
    ready_ = READYSTATE_LOADING;
    const drv::Driver& d = tv::win::current_driver();
    if (view_ && d.web_navigate)
        d.web_navigate(view_, url.c_str());
}

void BrowserControl::refresh() {
    const drv::Driver& d = tv::win::current_driver();
    // Nothing is reloaded before a first load completes, since only on_load sets location_; ready_
    // then stays as it was.
    if (!view_ || !d.web_reload || location_.empty())
        return;
    ready_ = READYSTATE_LOADING;
    d.web_reload(view_);
}

ComPtr<IHTMLDocument2> BrowserControl::replace_document(Document* doc) {
    ComPtr<IHTMLDocument2> previous;
    if (doc_) {
        detach_document(doc_);
        // adopt takes over the reference doc_ held, so the caller's ComPtr releases the old
        // document when it goes out of scope.
        previous = ComPtr<IHTMLDocument2>::adopt(as_html(doc_));
    }
    doc_ = doc;
    // The control's own reference to the new document; passing null just clears it.
    if (doc_)
        as_html(doc_)->AddRef();
    return previous;
}

// The handler's host flags decide about scroll bars; context menus are asked
// of it at each right click.
void BrowserControl::apply_host_info() {
    // The adopted pointer comes with its own reference. Without a handler, the default options are
    // still sent to the view.
    ComPtr<IDocHostUIHandler> handler = ComPtr<IDocHostUIHandler>::adopt(ui_handler_of(doc_));
    drv::WebOptions options;
    if (handler) {
        // cbSize must be set for the handler to fill the struct; DOCHOSTUIFLAG_SCROLL_NO in
        // dwFlags gives scroll_bars false.
        DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, 0, nullptr, nullptr};
        if (SUCCEEDED(handler->GetHostInfo(&info)))
            options.scroll_bars = !(info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO);
    }
    const drv::Driver& d = tv::win::current_driver();
    if (view_ && d.web_set_options)
        d.web_set_options(view_, options);
}

ComPtr<IOleCommandTarget> BrowserControl::command_target() const {
    ComPtr<IDocHostUIHandler> handler = ComPtr<IDocHostUIHandler>::adopt(ui_handler_of(doc_));
    void* target = nullptr;
    // Null when there is no handler or it has no command target; otherwise the QueryInterface
    // reference is adopted below.
    if (!handler || FAILED(handler->QueryInterface(IID_IOleCommandTarget, &target)))
        return {};
    return ComPtr<IOleCommandTarget>::adopt(static_cast<IOleCommandTarget*>(target));
}

bool BrowserControl::fire(DISPID id, VARIANTARG* args, UINT count) {
    // hwnd_ is copied to a local because the parent's handler may destroy the window, deleting
    // this object during SendMessageW.
    const HWND hwnd = hwnd_;
    const HWND parent = ::GetParent(hwnd);
    if (parent) {
        // No named arguments; args must already be in reverse order, as DISPPARAMS expects.
        DISPPARAMS params{args, nullptr, count, 0};
        AFX_CONTROL_EVENT event{hwnd, id, &params};
        ::SendMessageW(parent, WM_TV_CONTROL_EVENT, WPARAM(::GetDlgCtrlID(hwnd)),
                       reinterpret_cast<LPARAM>(&event));
    }
    // A mismatch means the control was deleted during the event, and its members must not be
    // touched.
    return control_of(hwnd) == this;
}

void BrowserControl::on_load(void* context, const wchar_t* url, bool failed) {
    BrowserControl* c = self(context);
    const std::wstring address = url ? url : L"";
    // A failed load's document reports kErrorPageHost instead of the address's host; make_document
    // also gets a callback that reapplies the host info through this control.
    Document* doc = make_document(address, failed ? kErrorPageHost : host_of(address),
                                  [c] { c->apply_host_info(); });
    // The previous document goes after the event, as the browser's own does:
    // a host hands its UI handler to the new document in the event, and a
    // handler lives on the references its documents hold.
    const ComPtr<IHTMLDocument2> previous = c->replace_document(doc);
    // Ready state and location are set before the event, so a host reading ReadyState or
    // LocationURL during it sees 4 and the new address.
    c->ready_ = READYSTATE_COMPLETE;
    c->location_ = address;
    c->apply_host_info(); // a new document has no handler until the host gives one
    VARIANT where = bstr_value(address);
    // Reverse order: args[1] is the first parameter, the browser, and args[0] is the URL, passed
    // as a reference to a VARIANT holding a BSTR.
    VARIANTARG args[2];
    VariantInit(&args[0]);
    args[0].vt = VT_BYREF | VT_VARIANT;
    args[0].pvarVal = &where;
    VariantInit(&args[1]);
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = c->browser_.get(); // lent for the call
    c->fire(kDispDocumentComplete, args, 2);
    // where owns the BSTR; args only point at it, so they are not cleared.
    VariantClear(&where);
}

void BrowserControl::on_new_window(void* context, const wchar_t* url) {
    BrowserControl* c = self(context);
    IDispatch* window = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // The referrer is the current page's address.
    VARIANT referrer = bstr_value(c->location_), address = bstr_value(url ? url : L"");
    VARIANTARG args[5];
    for (VARIANTARG& a : args)
        VariantInit(&a);
    args[4].vt = VT_BYREF | VT_DISPATCH;
    args[4].ppdispVal = &window;
    args[3].vt = VT_BYREF | VT_BOOL;
    args[3].pboolVal = &cancel;
    args[2].vt = VT_UI4;
    args[2].ulVal = 0;
    // referrer and address are copied shallowly into args, so only the originals are cleared
    // below, freeing each string once.
    args[1] = referrer;
    args[0] = address;
    // The view opens no window whatever the answer: new windows are the host's.
    c->fire(kDispNewWindow3, args, 5);
    // A host that set window hands back a reference, released here.
    if (window)
        window->Release();
    VariantClear(&referrer);
    VariantClear(&address);
}

void BrowserControl::on_status(void* context, const wchar_t* text) {
    VARIANT arg = bstr_value(text ? text : L"");
    self(context)->fire(kDispStatusTextChange, &arg, 1);
    VariantClear(&arg);
}

// Script errors and messages go to the UI handler's command target with the
// document as their input, as the browser's own would.
void BrowserControl::on_script_error(void* context, const wchar_t* message, const wchar_t* url,
                                     int line, int column) {
    BrowserControl* c = self(context);
    // Without a document, or a handler with a command target, the error goes nowhere.
    if (!c->doc_)
        return;
    ComPtr<IOleCommandTarget> target = c->command_target();
    if (!target)
        return;
    // doc holds a reference across Exec, so the document outlives a handler that destroys the
    // control.
    ComPtr<IHTMLDocument2> doc(as_html(c->doc_));
    ScriptError error{message ? message : L"", url ? url : L"", line, column};
    // The error lives on this stack frame, so it is attached to the document only for the duration
    // of Exec.
    set_script_error(c->doc_, &error);
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_UNKNOWN;
    // in owns one extra reference, which VariantClear releases.
    in.punkVal = doc.detach_copy();
    target->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out);
    VariantClear(&in);
    VariantClear(&out);
    // Cleared only if the control survived Exec; otherwise c and its doc_ are gone.
    if (control_of(c->hwnd_) == c)
        set_script_error(c->doc_, nullptr);
}

bool BrowserControl::on_dialog(void* context, drv::ScriptDialog, const wchar_t*) {
    BrowserControl* c = self(context);
    ComPtr<IOleCommandTarget> target = c->command_target();
    if (!target)
        return false;
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_UNKNOWN;
    // The temporary ComPtr adds and drops one reference around detach_copy, leaving in with
    // exactly one.
    in.punkVal = ComPtr<IHTMLDocument2>(as_html(c->doc_)).detach_copy();
    // The dialog kind and message are not passed on; the handler gets only the document. Only S_OK
    // counts as handled, so S_FALSE or a failure returns false.
    const HRESULT hr =
        target->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWMESSAGE, 0, &in, &out);
    VariantClear(&in);
    VariantClear(&out);
    return hr == S_OK;
}

bool BrowserControl::on_context_menu(void* context, int x, int y) {
    BrowserControl* c = self(context);
    ComPtr<IDocHostUIHandler> handler = ComPtr<IDocHostUIHandler>::adopt(ui_handler_of(c->doc_));
    if (!handler)
        return false;
    POINT at{x, y};
    ::ClientToScreen(c->hwnd_, &at);
    // True only when the handler answers S_OK.
    return handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr) == S_OK;
}

// --- The window class -----------------------------------------------------------------------

LRESULT browser_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        // Created on WM_CREATE, so the control exists before any later message reaches the window.
        controls()[hwnd] = std::make_unique<BrowserControl>(hwnd);
        return 0;
    case WM_NCDESTROY:
        // Erasing destroys the BrowserControl, which unhooks the view, detaches the automation
        // object and drops the document; WM_NCDESTROY is the window's last message.
        controls().erase(hwnd);
        break;
    case WM_ERASEBKGND: {
        // What shows where the page is not (a display without web views).
        RECT r;
        ::GetClientRect(hwnd, &r);
        ::FillRect(reinterpret_cast<HDC>(wp), &r,
                   static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // Nonzero tells the system the background is erased.
        return 1;
    }
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

void register_browser_control() {
    static std::once_flag once;
    // call_once registers the class once, even with concurrent callers.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &browser_proc;
        wc.lpszClassName = kBrowserClassName;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        ::RegisterClassExW(&wc);
        // The event carries pointers into this process.
        tv::win::ipc::keep_message_in_process(WM_TV_CONTROL_EVENT);
    });
}

IDispatch* browser_dispatch(HWND hwnd) {
    // Null for windows not in the map, including windows of other classes.
    BrowserControl* c = control_of(hwnd);
    return c ? c->automation() : nullptr;
}

} // namespace tv::web
