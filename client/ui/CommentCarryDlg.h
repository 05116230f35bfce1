// CCommentCarryDlg: the "推荐应用" page, the recommended apps of the local
// catalogue (Data\Comments\Comments.xml with the apps' icons beside it) in an
// icon grid. A click installs the app, or runs it when it is installed.
#pragma once

#include "AppHost.h"
#include "ImageShowWnd.h"
#include "framework/dialog.h"

class CCommentAppImageWnd : public CImageShowWnd {
public:
    explicit CCommentAppImageWnd(CAppHost* pHost) : CImageShowWnd(0), m_pHost(pHost) {}
    void OnItemClicked(int index) override;

private:
    CAppHost* m_pHost;
};

class CCommentCarryDlg : public CDialog {
public:
    CCommentCarryDlg(CAppHost* pHost, CWnd* pParent = nullptr);

    // Reads the catalogue again: 1 when it had a root element, else 0 (the
    // grid then stays empty and the version keeps its old text).
    int ReloadCatalogue();
    // The version of the catalogue last read, empty before one.
    CString GetCatalogueVersion() const { return m_strVersion; }

    CCommentAppImageWnd m_grid;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strVersion;
};
