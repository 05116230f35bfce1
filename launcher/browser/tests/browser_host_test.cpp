// The embedded browser host on the headless driver, whose fake browser view
// plays the page: the UI handler's answers, and the page-arrival routine in a
// dialog that embeds the browser the way the system's windows do.
#include "test_env.h"

#include "DocHostUIHandler.h"
#include "Explorer1.h"
#include "PageArrival.h"
#include "base/folders.h"
#include "framework/dialog.h"
#include "web/document.h"

#include <string>
#include <vector>

using namespace tvtest;
namespace headless = tv::headless;

namespace {

// A fresh handler starts at 0. Each of the four successful QueryInterface calls adds one, so
// AddRef answers 5. Release then counts down 4, 3, 2, 1, and the last Release reaches 0 and
// deletes the handler.
TEST(UiHandler, InterfacesAndReferencesFromZero) {
    auto* h = new CDocHostUIHandler(1);
    void* p = nullptr;
    // A null out-pointer is refused before any lookup.
    EXPECT_EQ(h->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    const std::pair<const IID*, void*> table[] = {
        {&IID_IUnknown, static_cast<IDocHostUIHandler2*>(h)},
        {&IID_IDocHostUIHandler, static_cast<IDocHostUIHandler2*>(h)},
        {&IID_IDocHostUIHandler2, static_cast<IDocHostUIHandler2*>(h)},
        {&IID_IOleCommandTarget, static_cast<IOleCommandTarget*>(h)},
    };
    ULONG count = 0;
    for (const auto& [iid, want] : table) {
        ASSERT_EQ(h->QueryInterface(*iid, &p), S_OK);
        EXPECT_EQ(p, want);
        ++count;
    }
    // Starts from a non-null pointer, to show that a refused interface resets it to null.
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(h->QueryInterface(IID_IHTMLDocument2, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(h->AddRef(), count + 1) << "each answer counted one";
    for (ULONG n = count + 1; n > 1; --n)
        EXPECT_EQ(h->Release(), n - 1);
    EXPECT_EQ(h->Release(), 0u) << "and the last release deletes it";
}

TEST(UiHandler, HostFlags) {
    // Each case holds a handler, the flags the browser sends and the flags expected back.
    struct Case {
        CDocHostUIHandler* handler;
        DWORD before, after;
    };
    const Case cases[] = {
        {new CDocHostUIHandler(1), 0, 0x200004},
        {new CDocHostUIHandler(1), DOCHOSTUIFLAG_DIALOG, 0x200005},
        {new CDocHostUIHandler(0), 0, 0x20000C},
        {new CDocHostUIHandler(), 0, 0x20000C}, // the client's pages never scroll
    };
    for (const Case& c : cases) {
        // Takes the count from 0 to 1, so the Release below deletes the handler.
        c.handler->AddRef();
        DOCHOSTUIINFO info{sizeof info, c.before, 0, nullptr, nullptr};
        EXPECT_EQ(c.handler->GetHostInfo(&info), S_OK);
        EXPECT_EQ(info.dwFlags, c.after);
        // A null info block is still answered S_OK.
        EXPECT_EQ(c.handler->GetHostInfo(nullptr), S_OK);
        c.handler->Release();
    }
}

TEST(UiHandler, CommandsOutsideScriptErrors) {
    auto* h = new CDocHostUIHandler();
    h->AddRef();
    // Any GUID other than CGID_DocHostCommandHandler is an unknown group.
    const GUID other = IID_IUnknown;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(h->Exec(nullptr, OLECMDID_SHOWMESSAGE, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(h->Exec(&other, OLECMDID_SHOWMESSAGE, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(h->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWMESSAGE, 0, nullptr, &out), S_OK);
    // A command id the handler has no case for.
    EXPECT_EQ(h->Exec(&CGID_DocHostCommandHandler, 39, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);
    // A script error without a readable document still keeps scripts running.
    EXPECT_TRUE(
        FAILED(h->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out)));
    // The null input made the read fail with E_POINTER, yet the empty variant was filled with
    // VT_BOOL true.
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    EXPECT_EQ(h->QueryStatus(&CGID_DocHostCommandHandler, 0, nullptr, nullptr), E_NOTIMPL);
    POINT at{1, 2};
    EXPECT_EQ(h->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr), S_OK);
    EXPECT_EQ(h->ShowUI(0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    // Takes the count to 0 and deletes the handler.
    h->Release();
}

TEST(UiHandler, ErrorHosts) {
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    CString folder = system;
    folder.MakeUpper();
    // Exact "IEFRAME.DLL" counts, and so does any host that contains the upper-case system folder.
    // A longer name and the empty host do not.
    const std::pair<CString, bool> cases[] = {
        {L"IEFRAME.DLL", true}, {L"127.0.0.1", false},           {L"X" + folder + L"\\Y", true},
        {L"", false},           {L"IEFRAME.DLL.EXAMPLE", false},
    };
    for (const auto& [host, error] : cases)
        EXPECT_EQ(IsBrowserErrorHost(host), error) << host.GetString();
    // With a two-character buffer the call returns the size it needs: the folder's length plus its
    // terminator.
    EXPECT_EQ(GetSystemDirectoryW(system, 2), UINT(folder.GetLength() + 1)) << "the size needed";
}

// --- A window that embeds the browser -------------------------------------------------

const DLGITEMTEMPLATEW kItems[] = {
    {tv::web::kBrowserClassName, L"", 1000, 0, 0, 0, 0, WS_VISIBLE},
};
// Template 720 has one browser item, id 1000, at zero size. The fixture expects it to be the
// dialog's only view.
const DLGTEMPLATEW kTemplate{720,    WS_POPUP | WS_VISIBLE, 0, L"页面", 0, 0, 240, 160, nullptr, 0,
                             kItems, std::size(kItems)};
const tv::win::DialogTable g_dialogs{&kTemplate, 1};

class CHostDlg : public CDialog {
public:
    // m_pHandler's initializer runs before this body, so the handler exists when the window takes
    // its reference.
    CHostDlg() : CDialog(720) { m_pHandler->AddRef(); } // the window's own reference
    // Once the documents have given theirs back, this last Release deletes the handler.
    ~CHostDlg() override { m_pHandler->Release(); }
    CExplorer1 m_browser;
    CDocHostUIHandler* m_pHandler = new CDocHostUIHandler();
    // How many times `reveal` ran.
    int revealed = 0;

    void DocumentComplete(LPDISPATCH, VARIANT* URL) {
        // The reveal resizes the browser from zero to the full client area, which makes it
        // visible.
        OnBrowserDocumentComplete(m_browser, m_pHandler, URL, [this] {
            ++revealed;
            CRect client;
            GetClientRect(&client);
            m_browser.MoveWindow(&client);
        });
    }

protected:
    // Binds template item 1000 to m_browser.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, m_browser); }
    DECLARE_MESSAGE_MAP()
};
// Event 259 of item 1000, carrying a dispatch and a variant pointer, reaches DocumentComplete.
BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
ON_EVENT(CHostDlg, 1000, 259, DocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_MESSAGE_MAP()

class PageArrival : public WinTest {
protected:
    CHostDlg dlg;
    // The driver handle of the dialog's one browser view.
    std::uintptr_t view = 0;
    void SetUp() override {
        WinTest::SetUp();
        // Enables control hosting before the dialog with the browser item is created.
        AfxEnableControlContainer();
        ASSERT_TRUE(dlg.Create(720, nullptr));
        ASSERT_EQ(headless::views_of(dlg).size(), 1u);
        view = headless::views_of(dlg)[0];
        VARIANT none;
        VariantInit(&none);
        // The page starts on about:blank, as StartHiddenPage begins; the item is already zero
        // size.
        dlg.m_browser.Navigate(L"about:blank", &none, &none, &none, &none);
    }
    void TearDown() override {
        // A test may have destroyed the dialog already.
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        WinTest::TearDown();
    }
};

TEST_F(PageArrival, OnlyACompleteRealPageIsRevealed) {
    // about:blank gets the handler, so its scroll bars are off, but it fails the "http" check, so
    // revealed stays 0.
    headless::page_loaded(view, L"about:blank");
    EXPECT_EQ(dlg.revealed, 0) << "about:blank never reveals";
    EXPECT_FALSE(headless::view_state(view).options.scroll_bars) << "but has the handler";
    EXPECT_FALSE(headless::view_state(view).visible) << "the browser stays at zero size";

    // The trailing true loads this as the browser's error page, whose host IsBrowserErrorHost
    // matches.
    headless::page_loaded(view, L"http://127.0.0.1:1/web/baoku.php?5", true);
    EXPECT_EQ(dlg.revealed, 0) << "the browser's error page stays hidden";
    EXPECT_TRUE(headless::page_context_menu(view, 3, 3)) << "the handler is on it too";

    // A complete http page on an ordinary host passes every check.
    headless::page_loaded(view, L"http://127.0.0.1:18081/web/baoku.php?6");
    EXPECT_EQ(dlg.revealed, 1);
    EXPECT_TRUE(headless::view_state(view).visible);

    // The page's own behaviour is tamed: no menu, no dialogs, no error box.
    EXPECT_TRUE(headless::page_context_menu(view, 10, 10));
    EXPECT_TRUE(headless::page_script_dialog(view, tv::drv::ScriptDialog::alert, L"hello"));
    EXPECT_TRUE(headless::page_script_error(view, L"x is not defined", L"http://h/", 3, 9));

    // A frame completing while the top page loads, and a URL that is no text.
    VARIANT none;
    VariantInit(&none);
    // Starting a new top page makes the next completion not ready.
    dlg.m_browser.Navigate(L"http://127.0.0.1:18081/web/score.php", &none, &none, &none, &none);
    VARIANT frame;
    VariantInit(&frame);
    frame.vt = VT_BSTR;
    frame.bstrVal = SysAllocString(L"http://127.0.0.1:18081/frame.html");
    // A frame completes while the top page loads; the ready state is not complete, so nothing is
    // revealed.
    dlg.DocumentComplete(nullptr, &frame);
    VariantClear(&frame);
    headless::page_loaded(view, L"http://127.0.0.1:18081/web/score.php");
    // A VT_EMPTY URL after the page is complete stops at the type check.
    dlg.DocumentComplete(nullptr, &none);
    EXPECT_EQ(dlg.revealed, 2) << "only the top page's completion";

    dlg.DestroyWindow();
    // An answer of 2 means only the window's own reference was left before this AddRef.
    EXPECT_EQ(dlg.m_pHandler->AddRef(), 2u) << "the documents gave their references back";
    // Drops back to 1, which leaves the destructor's Release as the last one.
    dlg.m_pHandler->Release();
}

TEST_F(PageArrival, AScriptErrorIsReadAndScriptsGoOn) {
    headless::page_loaded(view, L"http://127.0.0.1:18081/web/feedback.php");
    auto doc = tv::web::ComPtr<IDispatch>::adopt(dlg.m_browser.get_Document());
    ASSERT_TRUE(doc);
    // As the browser asks while the error's event is current.
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_UNKNOWN;
    in.punkVal = doc.detach_copy();
    EXPECT_TRUE(FAILED(
        dlg.m_pHandler->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out)))
        << "no error event now: nothing to read";
    // The out variant is set true even though the read failed.
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    VariantClear(&in);
    VariantClear(&out);
    // The live page also swallows a real script error.
    EXPECT_TRUE(headless::page_script_error(view, L"boom", L"http://h/", 1, 2));

    // A document whose window has the error's event: all five members read.
    tv::web::Document* d = tv::web::make_document(L"http://h/", L"h", nullptr);
    tv::web::ComPtr<IHTMLDocument2> held(tv::web::as_html(d));
    const tv::web::ScriptError error{L"boom", L"http://h/a.js", 12, 4};
    tv::web::set_script_error(d, &error);
    in.vt = VT_UNKNOWN;
    in.punkVal = held.detach_copy();
    // All five names resolve and read, so the last hr is S_OK.
    EXPECT_EQ(
        dlg.m_pHandler->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out),
        S_OK);
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    VariantClear(&in);
}

} // namespace
