// What every window embedding the browser does when a document completes:
// give the document the window's UI handler, redraw, and reveal the browser
// only for a complete, real page, never for the browser's own error page.
#pragma once

#include "DocHostUIHandler.h"
#include "Explorer1.h"

#include <functional>

// Runs from the control's DocumentComplete event with its URL argument.
// `reveal` is the window's own way of bringing the browser into view.
void OnBrowserDocumentComplete(CExplorer1& browser, CDocHostUIHandler* handler, const VARIANT* URL,
                               const std::function<void()>& reveal);

// How every embedding window opens its page: the browser shrinks to nothing
// at (0, 0) (it shows once the page has arrived), loads "about:blank", then
// the page.
void StartHiddenPage(CExplorer1& browser, LPCTSTR url);

// The browser's error pages come from its own resource module or the system
// folder: true for such an upper-case host name.
bool IsBrowserErrorHost(const CString& upperHost);
