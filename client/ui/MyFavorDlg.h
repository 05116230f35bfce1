// CMyFavorDlg: the "我的应用" page, a child dialog filled by its icon grid.
#pragma once

#include "FavorAppImageWnd.h"
#include "framework/dialog.h"

class CMyFavorDlg : public CDialog {
public:
    CMyFavorDlg(CAppHost* pHost, CWnd* pParent = nullptr);

    CFavorAppImageWnd m_grid;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
