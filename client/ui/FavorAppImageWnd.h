// CFavorAppImageWnd: the icon grid of the my apps page. One item per
// installed app (its title, launch arguments, logo and app id); a click runs
// the app in the launcher or raises its open window; a right click offers
// open, send to desktop, change title, delete and update.
#pragma once

#include "AppHost.h"
#include "ImageShowWnd.h"

#include <vector>

// One row of the app table as the page receives it.
struct AppRecord {
    int id = 0;
    DWORD appid = 0;
    CString title;
    int classid = 0;
    CString downurl; // the package folder on the package server
    CString addtime;
    // From the fields of a row of the app statements (id, appid, title,
    // appclassid, appdownurl, addtime); false when the row is short.
    static bool FromRow(const std::vector<CString>& row, AppRecord* out);
};

class CFavorAppImageWnd : public CImageShowWnd {
public:
    explicit CFavorAppImageWnd(CAppHost* pHost);

    // Appends a new item, or (append false) refreshes the item at `index`;
    // returns the item's index.
    int AddOrUpdate(const AppRecord& app, BOOL bAppend, int index = -1);
    BOOL IsInstalled(DWORD appid) const;
    // Opens the first item of `appid` as a click would; false without one.
    BOOL OpenInstalled(DWORD appid);
    void OnItemClicked(int index) override;

protected:
    // Asks the user for a new title (the title dialog); TRUE on OK.
    virtual BOOL AskTitle(CString& title);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnAppCommand(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void SendToDesktop(int index);
    void ChangeTitle(int index);
    void Delete(int index);
    void UpdateApp(int index);

    CAppHost* m_pHost;
};
