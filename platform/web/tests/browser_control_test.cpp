// The browser control over the headless driver's fake view: the automation
// object, events to the parent, documents and the UI handler they are given.
#include "test_env.h"
#include "web/browser.h"
#include "web/control_event.h"

#include <string>
#include <vector>

using namespace tvtest;
namespace headless = tv::headless;
using tv::web::ComPtr;

namespace {

// A UI handler that records what it is asked, with answers the test sets.
class TestHandler final : public IDocHostUIHandler2, public IOleCommandTarget {
public:
    // Shared with the fixture by reference, so the test can still read what the handler logged,
    // and whether it was deleted, after the documents drop it.
    std::vector<std::wstring>& log;
    bool& deleted;
    // The handler's answer to GetHostInfo; the second document of the first test gets no handler,
    // and its view shows scroll bars again.
    DWORD flags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    // Set by the test to make ShowContextMenu or the message command return something other than
    // S_OK; the view's result follows it.
    HRESULT menu_answer = S_OK, message_answer = S_OK;

    TestHandler(std::vector<std::wstring>& l, bool& d) : log(l), deleted(d) {}
    ~TestHandler() { deleted = true; }

    // Both interfaces are served by one object, and IUnknown resolves through the
    // IDocHostUIHandler2 base so that each identity query gives the same pointer.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler || riid == IID_IDocHostUIHandler2)
            *out = static_cast<IDocHostUIHandler2*>(this);
        else if (riid == IID_IOleCommandTarget)
            *out = static_cast<IOleCommandTarget*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    // The count starts at 0, so the object lives from the fixture's first AddRef until the last
    // holder releases it.
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = --refs_;
        if (n == 0)
            delete this;
        return ULONG(n);
    }
    // The point is logged as the handler receives it; with the control moved to 10,10, a page
    // point of 5,6 arrives as 15,16.
    STDMETHODIMP ShowContextMenu(DWORD, POINT* at, IUnknown*, IDispatch*) override {
        log.push_back(L"menu " + std::to_wstring(at->x) + L"," + std::to_wstring(at->y));
        return menu_answer;
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
        // The flags are OR-ed in, so whatever the caller already put in dwFlags is kept.
        info->dwFlags |= flags;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP HideUI() override { return E_NOTIMPL; }
    STDMETHODIMP UpdateUI() override { return E_NOTIMPL; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExternal(IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetOverrideKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) override {
        return E_NOTIMPL;
    }
    // A script error is read the way a host reads it: the document's window's
    // current event, its members by name.
    STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT* out) override {
        // Only the document host's command group is answered, and within it only the message and
        // script-error commands; every other command reports unknown or unsupported.
        if (!group || *group != CGID_DocHostCommandHandler)
            return OLECMDERR_E_UNKNOWNGROUP;
        // The message command is logged before the answer is chosen, so a refused dialog still
        // leaves a "message" entry.
        if (command == OLECMDID_SHOWMESSAGE) {
            log.push_back(L"message");
            return message_answer;
        }
        // A script error must come with the document as an IUnknown in the input variant; without
        // one the command is refused.
        if (command != OLECMDID_SHOWSCRIPTERROR || !in || in->vt != VT_UNKNOWN)
            return OLECMDERR_E_NOTSUPPORTED;
        void* p = nullptr;
        if (FAILED(in->punkVal->QueryInterface(IID_IHTMLDocument2, &p)))
            return E_FAIL;
        auto doc = ComPtr<IHTMLDocument2>::adopt(static_cast<IHTMLDocument2*>(p));
        IHTMLWindow2* w = nullptr;
        doc->get_parentWindow(&w);
        auto window = ComPtr<IHTMLWindow2>::adopt(w);
        IHTMLEventObj* e = nullptr;
        window->get_event(&e);
        auto event = ComPtr<IHTMLEventObj>::adopt(e);
        // The error's details are read from the window's current event; with no event nothing is
        // logged and the command fails.
        if (!event)
            return E_FAIL;
        std::wstring line = L"error";
        // Each member is fetched by name through IDispatch, the way an outside host would read it.
        for (const wchar_t* name : {L"errorLine", L"errorCharacter", L"errorMessage"}) {
            DISPID id = 0;
            LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
            event->GetIDsOfNames(IID_NULL, names, 1, 2048, &id);
            VARIANT v;
            VariantInit(&v);
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            event->Invoke(id, IID_NULL, 2048, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
            // A string value is appended as text and any other value through lVal; a line of 7, a
            // character of 3 and a message of "boom" give "error 7 3 boom".
            line += L" " + (v.vt == VT_BSTR ? std::wstring(v.bstrVal) : std::to_wstring(v.lVal));
            VariantClear(&v);
        }
        log.push_back(line);
        // Answering true tells the caller that the error was handled.
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
        return S_OK;
    }

private:
    LONG refs_ = 0;
};

// Invoke failures are checked with EXPECT, not ASSERT, because the helper returns a value; the
// caller owns the result and clears it when it holds a string or an interface.
VARIANT call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANTARG> args = {}) {
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    EXPECT_EQ(d->Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, nullptr), S_OK);
    return result;
}

// Read through lVal alone, since the ready state comes back as an integer.
LONG ready_state(IDispatch* d) {
    return call(d, tv::web::kDispReadyState, DISPATCH_PROPERTYGET).lVal;
}

// The current document's location host name.
std::wstring host_of_document(IDispatch* browser) {
    VARIANT doc = call(browser, tv::web::kDispDocument, DISPATCH_PROPERTYGET);
    void* p = nullptr;
    EXPECT_EQ(doc.pdispVal->QueryInterface(IID_IHTMLDocument2, &p), S_OK);
    auto html = ComPtr<IHTMLDocument2>::adopt(static_cast<IHTMLDocument2*>(p));
    IHTMLLocation* l = nullptr;
    html->get_location(&l);
    auto location = ComPtr<IHTMLLocation>::adopt(l);
    tv::web::Bstr host;
    location->get_hostname(host.out());
    VariantClear(&doc);
    // The host is read through a wrapper that can hold null, and a null host maps to an empty
    // string because a std::wstring cannot be built from a null pointer.
    return host.get() ? host.get() : L"";
}

class BrowserControlTest : public WinTest {
protected:
    HWND top = nullptr, control = nullptr;
    std::uintptr_t view = 0;
    std::vector<std::wstring> events, handler_log;
    bool handler_deleted = false;
    TestHandler* handler = nullptr; // handed to every completed document
    bool give_handler = true;

    void SetUp() override {
        WinTest::SetUp();
        tv::web::register_browser_control();
        // The parent window receives the control's events as WM_TV_CONTROL_EVENT, with the control
        // id in wParam and the event in lParam; every other message goes to default handling.
        top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300});
        set_handler(top, [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg != WM_TV_CONTROL_EVENT)
                return kDefault;
            const auto* e = reinterpret_cast<const AFX_CONTROL_EVENT*>(lp);
            on_event(int(wp), *e);
            return 0;
        });
        // The control starts at zero size and has id 1000, which is the number before the colon in
        // each logged event.
        control = CreateWindowExW(0, tv::web::kBrowserClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                  0, 0, top, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
        ASSERT_TRUE(control);
        // Creating the control must add exactly one view to the top window; that view is what
        // every headless call drives.
        ASSERT_EQ(headless::views_of(top).size(), 1u);
        view = headless::views_of(top)[0];
        handler = new TestHandler(handler_log, handler_deleted);
        handler->AddRef(); // the test's own reference, dropped in TearDown
    }
    void TearDown() override {
        // The control is destroyed before the handler is released, so the documents drop their
        // references first.
        if (IsWindow(control))
            DestroyWindow(control);
        handler->Release();
        WinTest::TearDown();
    }

    // What a host does with the events: sets its handler on each completed
    // document and cancels new windows.
    void on_event(int id, const AFX_CONTROL_EVENT& e) {
        // The arguments arrive last-first, so a[0] is the event's final parameter.
        const VARIANTARG* a = e.params->rgvarg; // reverse order
        std::wstring line = std::to_wstring(id) + L":" + std::to_wstring(e.dispid);
        // On a completed document the logged text is the address, passed by reference as a[0], and
        // the handler is installed through the browser in a[1]; give_handler turns that off for
        // the next load.
        if (e.dispid == tv::web::kDispDocumentComplete) {
            line += L" " + std::wstring(a[0].pvarVal->bstrVal);
            ComPtr<IDispatch> browser(a[1].pdispVal);
            VARIANT doc = call(browser.get(), tv::web::kDispDocument, DISPATCH_PROPERTYGET);
            void* custom = nullptr;
            if (give_handler && SUCCEEDED(doc.pdispVal->QueryInterface(IID_ICustomDoc, &custom))) {
                static_cast<ICustomDoc*>(custom)->SetUIHandler(handler);
                static_cast<ICustomDoc*>(custom)->Release();
            }
            // The document variant is cleared whether or not the handler was set, which releases
            // the document reference from the property get.
            VariantClear(&doc);
        } else if (e.dispid == tv::web::kDispNewWindow3) {
            *a[3].pboolVal = VARIANT_TRUE;
            // Setting the cancel flag in a[3] refuses the new window; the event is still logged
            // with the new address and the page it came from.
            line += L" " + std::wstring(a[0].bstrVal) + L" from " + a[1].bstrVal;
        } else if (e.dispid == tv::web::kDispStatusTextChange) {
            line += L" " + std::wstring(a[0].bstrVal);
        }
        events.push_back(line);
    }
};

TEST_F(BrowserControlTest, NavigationDocumentsAndTheirHandler) {
    // A zero-size control keeps its view hidden until it is given an area.
    EXPECT_FALSE(headless::view_state(view).visible) << "zero size: not shown";
    MoveWindow(control, 10, 10, 300, 200, TRUE);
    EXPECT_TRUE(headless::view_state(view).visible);

    auto browser = ComPtr<IDispatch>::adopt(tv::web::browser_dispatch(control));
    ASSERT_TRUE(browser);
    EXPECT_EQ(ready_state(browser.get()), tv::web::READYSTATE_UNINITIALIZED);
    VARIANT doc = call(browser.get(), tv::web::kDispDocument, DISPATCH_PROPERTYGET);
    // The document property gives a null dispatch until a page has loaded.
    EXPECT_EQ(doc.pdispVal, nullptr) << "no document before a page";

    const std::wstring url = L"http://127.0.0.1:18081/web/baoku.php?1700000000";
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(url.c_str());
    VARIANTARG by_ref;
    VariantInit(&by_ref);
    by_ref.vt = VT_BYREF | VT_VARIANT;
    by_ref.pvarVal = &address;
    // Navigate takes the address as a reference to a variant holding a string; the string is freed
    // once the call returns.
    call(browser.get(), tv::web::kDispNavigate, DISPATCH_METHOD, {by_ref});
    VariantClear(&address);
    EXPECT_EQ(headless::view_state(view).navigations, std::vector<std::wstring>{url});
    // Navigation only starts a load: the state is loading until the view reports the page as
    // loaded.
    EXPECT_EQ(ready_state(browser.get()), tv::web::READYSTATE_LOADING);

    ASSERT_TRUE(headless::page_loaded(view, url));
    EXPECT_EQ(events, std::vector<std::wstring>{L"1000:259 " + url});
    EXPECT_EQ(ready_state(browser.get()), tv::web::READYSTATE_COMPLETE);
    EXPECT_EQ(host_of_document(browser.get()), L"127.0.0.1");
    // The handler's DOCHOSTUIFLAG_SCROLL_NO reached the view as a setting with no scroll bars.
    EXPECT_FALSE(headless::view_state(view).options.scroll_bars) << "the handler's flags";

    // The page's side reaches the handler.
    EXPECT_TRUE(headless::page_context_menu(view, 5, 6));
    EXPECT_TRUE(headless::page_script_error(view, L"boom", url, 7, 3));
    EXPECT_TRUE(headless::page_script_dialog(view, tv::drv::ScriptDialog::alert, L"hi"));
    handler->message_answer = E_NOTIMPL;
    // With the message answer set to E_NOTIMPL, page_script_dialog must return false.
    EXPECT_FALSE(headless::page_script_dialog(view, tv::drv::ScriptDialog::confirm, L"?"))
        << "a handler that does not take it leaves the dialog to the view";
    EXPECT_EQ(handler_log, (std::vector<std::wstring>{L"menu 15,16", L"error 7 3 boom", L"message",
                                                      L"message"}));

    events.clear();
    // The new-window request is cancelled by on_event, yet its event still shows both the target
    // and the page it came from.
    headless::page_opens_window(view, L"http://127.0.0.1:18080/apps/101/1/games/2048");
    headless::page_status_text(view, L"http://a/b");
    EXPECT_EQ(events, (std::vector<std::wstring>{
                          L"1000:273 http://127.0.0.1:18080/apps/101/1/games/2048 from " + url,
                          L"1000:102 http://a/b"}));

    // A failed load shows the browser's error host; the next document starts
    // without a handler until the host gives one.
    give_handler = false;
    ASSERT_TRUE(headless::page_loaded(view, L"http://127.0.0.1:1/", true));
    // The failed load ends in a document whose host is the one expected here, and the handler set
    // on the earlier document does not carry over to it.
    EXPECT_EQ(host_of_document(browser.get()), L"ieframe.dll");
    EXPECT_TRUE(headless::view_state(view).options.scroll_bars);
    EXPECT_FALSE(headless::page_context_menu(view, 1, 1));
    EXPECT_FALSE(headless::page_script_dialog(view, tv::drv::ScriptDialog::alert, L"x"));

    call(browser.get(), tv::web::kDispRefresh, DISPATCH_METHOD);
    // Refresh reloads the view once and does not add a navigation.
    EXPECT_EQ(headless::view_state(view).reloads, 1);
}

TEST_F(BrowserControlTest, DocumentsHoldTheHandlerAndTheControlsEndCleanly) {
    ASSERT_TRUE(headless::page_loaded(view, L"about:blank"));
    ASSERT_TRUE(headless::page_loaded(view, L"http://127.0.0.1:18081/"));
    auto browser = ComPtr<IDispatch>::adopt(tv::web::browser_dispatch(control));
    // After the window goes, the view stops reporting loads and the control's handle no longer
    // yields an automation object.
    DestroyWindow(control);
    EXPECT_FALSE(headless::page_loaded(view, L"about:blank")) << "no reports after the control";
    EXPECT_EQ(tv::web::browser_dispatch(control), nullptr);
    // The automation object outlives its window, inert.
    EXPECT_EQ(ready_state(browser.get()), tv::web::READYSTATE_UNINITIALIZED);
    VARIANT doc = call(browser.get(), tv::web::kDispDocument, DISPATCH_PROPERTYGET);
    EXPECT_EQ(doc.pdispVal, nullptr);
    EXPECT_FALSE(handler_deleted) << "the test still holds it";
    // Dropping the test's reference must delete the handler, which proves that both documents
    // released theirs.
    handler->Release();
    // A fresh handler gives TearDown something to release without touching the deleted one;
    // handler_deleted was already set by the old handler's destructor.
    handler = new TestHandler(handler_log, handler_deleted); // for TearDown
    handler->AddRef();
    EXPECT_TRUE(handler_deleted) << "the documents let it go";
}

} // namespace
