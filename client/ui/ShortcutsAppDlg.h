// CShortcutsAppDlg: the "快捷方式" page, the user's shortcuts to files,
// folders and web links (the shortcut table) in an icon grid that ends with
// the add item. A click opens a shortcut with the shell or, on the add item,
// asks what to add; the item menu opens, adds, retitles and deletes.
#pragma once

#include "AppHost.h"
#include "CommonPanel.h"
#include "ImageShowWnd.h"
#include "framework/image.h"

class CShortcutImageWnd : public CImageShowWnd {
public:
    explicit CShortcutImageWnd(CAppHost* pHost);

    // The table's rows, in their order: web links always, files and folders
    // only when they exist (the others stay in the table).
    void LoadShortcuts();
    // Adds a file (the shell's icon; -1 when the shell has none) or a folder.
    int AddFileItem(int id, const CString& title, const CString& path, BOOL bFolder);
    int AddLinkItem(int id, const CString& title, const CString& url);
    void OnItemClicked(int index) override;

protected:
    // The questions the page asks; tests answer them.
    virtual int AskKind();
    virtual BOOL AskShortcut(int kind, CString& path, CString& name);
    virtual BOOL AskTitle(CString& title);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnShortcutCommand(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void Add(int kind);
    void ChangeTitle(int index);
    void Delete(int index);
    bool IsShortcut(int index) const { return index >= 0 && index < GetCount() - 1; }

    CAppHost* m_pHost;
    CImage m_imgFolder, m_imgWeb;
};

class CShortcutsAppDlg : public CCommonPanel {
public:
    CShortcutsAppDlg(CAppHost* pHost, CWnd* pParent = nullptr);

    CShortcutImageWnd m_grid;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
