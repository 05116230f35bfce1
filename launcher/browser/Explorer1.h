// CExplorer1: one web browser control, bound to a dialog's control through
// data exchange or made at run time. Every operation goes through the
// control's automation object by dispatch id.
#pragma once

#include "framework/ole_control.h"
#include "web/browser.h"

class CExplorer1 : public CWnd {
public:
    static const CLSID& GetClsid() { return CLSID_WebBrowser; }
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    // Navigate (104): the address; the other arguments may be empty values.
    void Navigate(LPCTSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                  VARIANT* Headers);
    // The same with every optional argument empty, as the windows call it.
    void Navigate(LPCTSTR URL);
    // Refresh (-550).
    void Refresh();
    // Document (203): a new reference the caller releases, or null.
    LPDISPATCH get_Document();
    // ReadyState (-525): 4 when the page is complete.
    long get_ReadyState();
};
