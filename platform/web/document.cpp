/*
 * Builds the document objects a browser control hands out, from a URL and a host name. Document
 * answers get_body, get_location and get_parentWindow with a new Body, Location or Window on every
 * call, and each of these holds a reference to the document through Part's owner_, so the document
 * outlives them all. set_script_error stores an ErrorEvent in event_, and the Window reads it back
 * through get_event. SetUIHandler keeps the handler and calls on_handler_ until detach_document
 * clears that callback. host_of parses the host out of an address on its own.
 */
#include "web/document.h"

#include "web/com_object.h"

#include <algorithm>
#include <cwctype>

namespace tv::web {
namespace {

// Callers pass the pointer already cast to the interface asked for, and QueryInterface has already
// set *out to null on the paths that fail.
HRESULT answer(void** out, IUnknown* as) {
    *out = as;
    as->AddRef();
    return S_OK;
}

// The caller owns the new BSTR and frees it.
HRESULT give_string(BSTR* out, const std::wstring& text) {
    if (!out)
        return E_POINTER;
    *out = SysAllocString(text.c_str());
    return S_OK;
}

// --- The event of a script error: its members are read by name.
class ErrorEvent final : public IHTMLEventObj {
public:
    // The error is copied in, so a later set_script_error does not change an event a caller
    // already holds.
    explicit ErrorEvent(ScriptError e) : error_(std::move(e)) {}
    TV_WEB_REFCOUNTED

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLEventObj)
            return answer(out, this);
        return E_NOINTERFACE;
    }
    TV_WEB_NO_TYPE_INFO
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // The dispid is the name's index in kMembers plus one, so "errorLine" gives 1 and "type"
        // gives 6. These numbers must stay in step with the cases in Invoke.
        return ids_of_names(kMembers, std::size(kMembers), names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        // Only property reads are answered; a method call or a property put fails here.
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        VARIANT v;
        VariantInit(&v);
        switch (id) {
        case 1: // errorLine
            v.vt = VT_I4;
            v.lVal = error_.line;
            break;
        case 2: // errorCharacter
            v.vt = VT_I4;
            v.lVal = error_.column;
            break;
        case 3: // errorCode
            v.vt = VT_I4;
            // No error code is carried in ScriptError, so this always reads 0.
            v.lVal = 0;
            break;
        case 4: // errorMessage
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(error_.message.c_str());
            break;
        case 5: // errorUrl
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(error_.url.c_str());
            break;
        case 6: // type
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(L"error");
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        // The BSTR cases allocate a string, and give_result either hands it to the caller or frees
        // it.
        give_result(v, result);
        return S_OK;
    }
    STDMETHODIMP get_type(BSTR* type) override { return give_string(type, L"error"); }

private:
    // The order of this array fixes the dispids that Invoke switches on.
    static constexpr const wchar_t* kMembers[] = {L"errorLine",    L"errorCharacter", L"errorCode",
                                                  L"errorMessage", L"errorUrl",       L"type"};
    ScriptError error_;
};

// Objects a document owns share its lifetime through its reference: each
// holds one on the document while it lives.
template <class Interface> class Part : public Interface {
public:
    // owner_ holds a reference on the document for as long as the part lives.
    explicit Part(IUnknown* owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Each subclass supplies its own interface id through iid().
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid())
            return answer(out, this);
        return E_NOINTERFACE;
    }
    TV_WEB_NO_DISPATCH_MEMBERS
    TV_WEB_REFCOUNTED

protected:
    // Parts delete themselves through Release. The virtual destructor makes that delete run the
    // subclass's destructor, which frees strings such as Location's href_ and host_.
    virtual ~Part() = default;
    virtual const IID& iid() const = 0;
    ComPtr<IUnknown> owner_;
};

class Body final : public Part<IHTMLElement> {
public:
    using Part::Part;
    STDMETHODIMP get_tagName(BSTR* name) override { return give_string(name, L"BODY"); }

private:
    const IID& iid() const override { return IID_IHTMLElement; }
};

class Location final : public Part<IHTMLLocation> {
public:
    Location(IUnknown* owner, std::wstring href, std::wstring host)
        : Part(owner), href_(std::move(href)), host_(std::move(host)) {}
    STDMETHODIMP get_href(BSTR* href) override { return give_string(href, href_); }
    STDMETHODIMP get_protocol(BSTR* protocol) override {
        const auto colon = href_.find(L':');
        return give_string(protocol,
                           colon == std::wstring::npos ? L"" : href_.substr(0, colon + 1));
    }
    STDMETHODIMP get_hostname(BSTR* hostname) override { return give_string(hostname, host_); }

private:
    const IID& iid() const override { return IID_IHTMLLocation; }
    std::wstring href_, host_;
};

} // namespace

// --- The document ---------------------------------------------------------------------------

class Document final : public IHTMLDocument2, public ICustomDoc {
public:
    Document(std::wstring url, std::wstring host, std::function<void()> on_handler)
        : on_handler_(std::move(on_handler)), url_(std::move(url)), host_(std::move(host)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
            return answer(out, static_cast<IHTMLDocument2*>(this));
        if (riid == IID_ICustomDoc)
            return answer(out, static_cast<ICustomDoc*>(this));
        return E_NOINTERFACE;
    }
    TV_WEB_REFCOUNTED
    TV_WEB_NO_DISPATCH_MEMBERS

    STDMETHODIMP get_body(IHTMLElement** body) override {
        // Each call makes a new Body, and the caller gets its only reference.
        if (!body)
            return E_POINTER;
        *body = new Body(static_cast<IHTMLDocument2*>(this));
        (*body)->AddRef();
        return S_OK;
    }
    STDMETHODIMP get_location(IHTMLLocation** location) override {
        if (!location)
            return E_POINTER;
        *location = new Location(static_cast<IHTMLDocument2*>(this), url_, host_);
        (*location)->AddRef();
        return S_OK;
    }
    STDMETHODIMP get_parentWindow(IHTMLWindow2** window) override;
    STDMETHODIMP get_URL(BSTR* url) override { return give_string(url, url_); }
    STDMETHODIMP get_readyState(BSTR* state) override { return give_string(state, L"complete"); }

    STDMETHODIMP SetUIHandler(IDocHostUIHandler* handler) override {
        // This replaces any earlier handler, then tells the control through on_handler_, unless
        // detach_document has cleared it.
        handler_ = ComPtr<IDocHostUIHandler>(handler);
        if (on_handler_)
            on_handler_();
        return S_OK;
    }

    // These members are public because the free functions below read and set them.
    ComPtr<IDocHostUIHandler> handler_;
    // This is null except between a set_script_error with an error and the next one with null.
    ComPtr<IHTMLEventObj> event_;
    std::function<void()> on_handler_;

private:
    // The destructor is private, so only Release can delete a document.
    ~Document() = default;
    std::wstring url_, host_;
};

namespace {

class Window final : public Part<IHTMLWindow2> {
public:
    // owner_ keeps the document alive, so doc_ stays valid for the window's whole life.
    Window(Document* doc) : Part(static_cast<IHTMLDocument2*>(doc)), doc_(doc) {}
    STDMETHODIMP get_event(IHTMLEventObj** event) override {
        if (!event)
            return E_POINTER;
        *event = doc_->event_.detach_copy();
        return S_OK;
    }
    STDMETHODIMP get_document(IHTMLDocument2** document) override {
        if (!document)
            return E_POINTER;
        *document = doc_;
        doc_->AddRef();
        return S_OK;
    }

private:
    const IID& iid() const override { return IID_IHTMLWindow2; }
    Document* doc_; // kept alive by the owner reference
};

} // namespace

// This is defined here and not inside the class because Window needs Document to be complete.
STDMETHODIMP Document::get_parentWindow(IHTMLWindow2** window) {
    if (!window)
        return E_POINTER;
    *window = new Window(this);
    (*window)->AddRef();
    return S_OK;
}

Document* make_document(const std::wstring& url, const std::wstring& hostname,
                        std::function<void()> on_handler) {
    return new Document(url, hostname, std::move(on_handler));
}

IHTMLDocument2* as_html(Document* doc) {
    return doc;
}

IDocHostUIHandler* ui_handler_of(Document* doc) {
    return doc ? doc->handler_.detach_copy() : nullptr;
}

void set_script_error(Document* doc, const ScriptError* error) {
    if (!doc)
        return;
    // Clearing or replacing drops the document's reference only; callers that already got the
    // event from get_event keep it.
    doc->event_ = error ? ComPtr<IHTMLEventObj>(new ErrorEvent(*error)) : ComPtr<IHTMLEventObj>();
}

void detach_document(Document* doc) {
    // After this, SetUIHandler still stores the handler but calls nothing.
    if (doc)
        doc->on_handler_ = nullptr;
}

std::wstring host_of(const std::wstring& url) {
    const auto scheme = url.find(L"://");
    if (scheme == std::wstring::npos)
        return {};
    const auto start = scheme + 3;
    auto end = url.find_first_of(L"/?#", start);
    // When none of "/?#" follows, npos makes substr take everything to the end.
    std::wstring authority = url.substr(start, end == std::wstring::npos ? end : end - start);
    // rfind takes the last '@', so an '@' inside the user part is removed as well.
    if (const auto at = authority.rfind(L'@'); at != std::wstring::npos)
        authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == L'[') { // [::1]:8080
        const auto close = authority.find(L']');
        // "[::1]:8080" gives "::1": close is 4, so substr(1, 3) returns what lies between the
        // brackets. With no ']' it returns the rest after '['.
        return authority.substr(1, close == std::wstring::npos ? close : close - 1);
    }
    if (const auto colon = authority.find(L':'); colon != std::wstring::npos)
        authority.erase(colon);
    return authority;
}

} // namespace tv::web
