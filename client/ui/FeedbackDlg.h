// CFeedbackDlg: the feedback page of the client API server in a skinned
// window, its address carrying the machine's identity. The page shows as
// soon as it has loaded; the browser's own error pages never do.
#pragma once

#include "DocHostUIHandler.h"
#include "Explorer1.h"
#include "NewSkinDlgEx.h"

class CFeedbackDlg : public CNewSkinDlgEx {
public:
    explicit CFeedbackDlg(CWnd* pParent = nullptr);
    ~CFeedbackDlg() override;

    // "/web/feedback.php?m=..&hid=..&sversion=..&os=..&sys=tarnvale_windows&time=.."
    // with the values as they are (no URL encoding).
    static CString FeedbackAddress(const CString& mac, const CString& disk, const CString& version,
                                   const CString& system, DWORD now);

    CExplorer1 m_browser;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void DocumentCompleteExplorer(LPDISPATCH pDisp, VARIANT* URL);
    DECLARE_MESSAGE_MAP()

private:
    CDocHostUIHandler* m_pUIHandler = nullptr;
};
