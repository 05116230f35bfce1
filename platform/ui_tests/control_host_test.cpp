// Hosting the browser control in a framework dialog: made from a template,
// bound to a wrapper class with DDX_Control, driven through InvokeHelper, its
// events taken by ON_EVENT entries; and made at run time with CreateControl.
#include "ui_env.h"

#include "framework/dialog.h"
#include "framework/ole_control.h"
#include "web/browser.h"

#include <string>
#include <vector>

using namespace tvtest;
using namespace uitest;
namespace headless = tv::headless;

namespace {

// One control item: the browser class, id 1000, filling most of the dialog.
const DLGITEMTEMPLATEW kItems[] = {
    {tv::web::kBrowserClassName, L"", 1000, 0, 0, 200, 100, WS_VISIBLE},
};
// 710 is also the id that CPageDlg passes to CDialog and to Create.
const DLGTEMPLATEW kTemplate{710,    WS_POPUP | WS_CAPTION, 0, L"页面", 0, 0, 220, 120, nullptr, 0,
                             kItems, std::size(kItems)};
const tv::win::DialogTable g_dialogs{&kTemplate, 1};

// A wrapper of the control in the shape hosts write them.
class CBrowserWrapper : public CWnd {
public:
    // The params string lists one BSTR and four VARIANT pointers, in the order of the arguments
    // that follow it; nothing is returned.
    void Navigate(LPCTSTR url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) {
        static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
        InvokeHelper(tv::web::kDispNavigate, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url, flags,
                     frame, post, headers);
    }
    // The result stays -1 only if InvokeHelper writes nothing back.
    long get_ReadyState() {
        long result = -1;
        InvokeHelper(tv::web::kDispReadyState, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
        return result;
    }
    // The caller owns the returned pointer and must Release it.
    LPDISPATCH get_Document() {
        LPDISPATCH result = nullptr;
        InvokeHelper(tv::web::kDispDocument, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
        return result;
    }
    CString get_LocationURL() {
        CString result;
        InvokeHelper(tv::web::kDispLocationURL, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
        return result;
    }
};

class CPageDlg : public CDialog {
public:
    CPageDlg() : CDialog(710) {}
    CBrowserWrapper m_browser;
    std::vector<std::wstring> seen;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        // During Create this binds the child with id 1000 to m_browser, which the test checks
        // through m_hWnd.
        DDX_Control(pDX, 1000, m_browser);
    }
    void OnDocumentComplete(LPDISPATCH pDisp, VARIANT* URL) {
        // Records each event as text; "+browser" marks a non-null pDisp.
        seen.push_back(std::wstring(L"complete ") + URL->bstrVal + (pDisp ? L" +browser" : L""));
    }
    // Cancels the new window and records its URL, context and flags, adding " ?" when ppDisp is
    // null.
    void OnNewWindow3(LPDISPATCH* ppDisp, VARIANT_BOOL* Cancel, unsigned long dwFlags,
                      LPCTSTR bstrUrlContext, LPCTSTR bstrUrl) {
        *Cancel = VARIANT_TRUE;
        seen.push_back(std::wstring(L"new ") + bstrUrl + L" from " + bstrUrlContext +
                       (ppDisp ? L"" : L" ?") + std::to_wstring(dwFlags));
    }
    DECLARE_MESSAGE_MAP()
};

// Dispids 259 and 273 on control 1000, each with a parameter list matching its handler's
// signature.
BEGIN_MESSAGE_MAP(CPageDlg, CDialog)
ON_EVENT(CPageDlg, 1000, 259, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(CPageDlg, 1000, 273, OnNewWindow3, VTS_PDISPATCH VTS_PBOOL VTS_UI4 VTS_BSTR VTS_BSTR)
END_MESSAGE_MAP()

class ControlHostTest : public WinTest {};

TEST_F(ControlHostTest, ADialogHostsTheBrowserThroughItsWrapperAndEvents) {
    // Must come before Create, so the dialog can host the control from its template.
    AfxEnableControlContainer();
    CPageDlg dlg;
    ASSERT_TRUE(dlg.Create(710, nullptr));
    ASSERT_TRUE(dlg.m_browser.m_hWnd) << "bound by DDX_Control";
    ASSERT_EQ(headless::views_of(dlg).size(), 1u);
    const std::uintptr_t view = headless::views_of(dlg)[0];

    // One empty VARIANT serves for every optional argument.
    VARIANT empty;
    VariantInit(&empty);
    dlg.m_browser.Navigate(L"about:blank", &empty, &empty, &empty, &empty);
    dlg.m_browser.Navigate(L"http://127.0.0.1:18081/web/feedback.php", &empty, &empty, &empty,
                           &empty);
    EXPECT_EQ(
        headless::view_state(view).navigations,
        (std::vector<std::wstring>{L"about:blank", L"http://127.0.0.1:18081/web/feedback.php"}));
    // Before any page has loaded, the ready state is 1 and there is no document.
    EXPECT_EQ(dlg.m_browser.get_ReadyState(), 1);
    EXPECT_EQ(dlg.m_browser.get_Document(), nullptr);

    // page_loaded fires the 259 event and page_opens_window fires 273; the trailing 0 in the
    // expected text is the flags value.
    headless::page_loaded(view, L"http://127.0.0.1:18081/web/feedback.php");
    headless::page_opens_window(view, L"http://x/y");
    EXPECT_EQ(dlg.seen, (std::vector<std::wstring>{
                            L"complete http://127.0.0.1:18081/web/feedback.php +browser",
                            L"new http://x/y from http://127.0.0.1:18081/web/feedback.php0"}));
    // After the load the ready state is 4.
    EXPECT_EQ(dlg.m_browser.get_ReadyState(), 4);
    EXPECT_EQ(dlg.m_browser.get_LocationURL(), L"http://127.0.0.1:18081/web/feedback.php");
    LPDISPATCH doc = dlg.m_browser.get_Document();
    ASSERT_TRUE(doc);
    void* html = nullptr;
    // Both the document and the interface it returns hold references, and each is released.
    EXPECT_EQ(doc->QueryInterface(IID_IHTMLDocument2, &html), S_OK);
    static_cast<IUnknown*>(html)->Release();
    doc->Release();
    dlg.DestroyWindow();
}

TEST_F(ControlHostTest, CreateControlMakesTheBrowserAtRunTime) {
    HWND top = make_window(L"TestWnd", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
    CWnd parent;
    parent.Attach(top);
    CBrowserWrapper browser;
    // An empty rectangle is accepted; 1005 becomes the control's id.
    ASSERT_TRUE(browser.CreateControl(CLSID_WebBrowser, nullptr, WS_VISIBLE, CRect(0, 0, 0, 0),
                                      &parent, 1005));
    EXPECT_EQ(browser.GetDlgCtrlID(), 1005);
    EXPECT_EQ(headless::views_of(top).size(), 1u);
    // A control created at run time has not navigated yet, so its ready state is 0.
    EXPECT_EQ(browser.get_ReadyState(), 0);
    CWnd plain; // a window with no automation object answers nothing
    plain.Attach(make_window(L"TestWnd", WS_POPUP, {0, 0, 10, 10}));
    // The 99 must be overwritten with 0 by a window that has no automation object.
    long state = 99;
    plain.InvokeHelper(tv::web::kDispReadyState, DISPATCH_PROPERTYGET, VT_I4, &state, nullptr);
    EXPECT_EQ(state, 0);
    plain.DestroyWindow();
    browser.DestroyWindow();
    parent.Detach();
}

} // namespace
