// The document objects a browser control hands out: the document (with its
// UI handler), its location, its window and the event being handled.
#pragma once

#include "web/mshtml.h"

#include <functional>
#include <memory>
#include <string>

namespace tv::web {

// What a script error tells the page's error event.
struct ScriptError {
    std::wstring message, url;
    LONG line = 0, column = 0;
};

class Document;

// Creates the document of a finished load. `hostname` is what its location
// reports; `on_handler` runs when a UI handler is set on it.
Document* make_document(const std::wstring& url, const std::wstring& hostname,
                        std::function<void()> on_handler);

// The parts of a document its browser control works with (not interfaces:
// the control holds a reference through IHTMLDocument2).
IHTMLDocument2* as_html(Document* doc);
// The UI handler set on the document, a new reference or null.
IDocHostUIHandler* ui_handler_of(Document* doc);
// The event its window reports while a script error is being handled; null
// clears it.
void set_script_error(Document* doc, const ScriptError* error);
// The document stops telling its control about handler changes (the control
// is going).
void detach_document(Document* doc);

// The host name in an address ("http://user@host:8080/path" gives "host"),
// empty when the address has none (about:blank).
std::wstring host_of(const std::wstring& url);

} // namespace tv::web
