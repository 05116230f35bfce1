// CPageAboutDlg: the about page of the settings window, a read-only text.
#pragma once

#include "CommonPanel.h"
#include "FlatEditX.h"

class CPageAboutDlg : public CCommonPanel {
public:
    explicit CPageAboutDlg(CWnd* pParent = nullptr);

    // "Tarnvale", an empty line, two lines about the product, the home site.
    static CString AboutText();

    CFlatEditX m_edit{0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
};
