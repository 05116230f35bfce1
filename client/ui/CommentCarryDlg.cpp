/*
 * Fills the recommended apps page from the catalogue file in the user data folder, and turns a
 * click on its grid into a launch or an install. OnInitDialog creates the grid and reads the
 * catalogue once, and later reads go through ReloadCatalogue. Each app element becomes one grid
 * item: its file path holds the app id, its type holds the class id, and its extra value holds the
 * package folder. OnItemClicked reads those three back to build the install request.
 */
#include "CommentCarryDlg.h"

#include "download_queue.h"
#include "folders.h"
#include "install.h"
#include "resource.h"

#include "base/codepage.h"
#include "base/crt.h"
#include "base/path.h"
#include "gfx/gdi.h"

#include <tinyxml.h>

namespace {

// Catalogue text is UTF-8, as the catalogue server writes it.
CString text_of(const char* utf8) {
    // A null pointer, from an attribute missing in the XML, gives an empty string, so callers can
    // pass Attribute results straight in.
    return utf8 ? CString(tv::utf8_to_wide(utf8).c_str()) : CString();
}

} // namespace

BEGIN_MESSAGE_MAP(CCommentCarryDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CCommentCarryDlg::CCommentCarryDlg(CAppHost* pHost, CWnd* pParent)
    : CDialog(IDD_PAGE, pParent), m_grid(pHost) {}

BOOL CCommentCarryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_grid.Create(this);
    ReloadCatalogue();
    return TRUE;
}

// A size message can come before OnInitDialog has created the grid; the m_hWnd check skips the
// move then.
void CCommentCarryDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(0, 0, cx, cy);
}

int CCommentCarryDlg::ReloadCatalogue() {
    // The grid is emptied before the file is opened, so a failed read shows no apps rather than
    // the previous catalogue.
    m_grid.RemoveAll();
    const CString folder = GetUserDataFolder() + L"Data\\Comments\\";
    TiXmlDocument doc;
    if (!doc.LoadFile(tv::native_path((folder + L"Comments.xml").GetString()).c_str()))
        return 0;
    const TiXmlElement* root = doc.RootElement();
    if (!root)
        return 0;
    m_strVersion = text_of(root->Attribute("Version"));
    for (const TiXmlElement* app = root->FirstChildElement(); app;
         app = app->NextSiblingElement()) {
        const CString icon = text_of(app->Attribute("icon"));
        // Only the last four characters are compared, without regard to case: "app.ICO" passes,
        // while "ico" (too short) and "logo.png" are skipped.
        if (icon.GetLength() < 4 || icon.Right(4).CompareNoCase(L".ico") != 0)
            continue; // only apps with an icon file are shown
        // The title is the element's first child only when that child is text; an element that
        // starts with a nested element gets an empty title.
        const TiXmlNode* first = app->FirstChild();
        const CString title = first && first->ToText() ? text_of(first->Value()) : CString();
        // The icon path is relative to the catalogue folder. If the load fails the handle is null
        // and the item is still added, without an icon.
        auto hicon = static_cast<HICON>(
            ::LoadImageW(nullptr, folder + icon, IMAGE_ICON, 48, 48, LR_LOADFROMFILE));
        // The id attribute becomes the item's file path. The type goes through _wtoi, so a missing
        // or non-numeric type gives class 0.
        const int index = m_grid.AppendX(title, text_of(app->Attribute("id")), hicon,
                                         _wtoi(text_of(app->Attribute("type"))));
        // The classname-e attribute is kept as the extra value; OnItemClicked hands it to the
        // installer as the package folder.
        m_grid.SetItemExtraValue(unsigned(index), text_of(app->Attribute("classname-e")));
    }
    return 1;
}

// An installed app runs; a new one is queued unless its task already waits.
void CCommentAppImageWnd::OnItemClicked(int index) {
    // A click that hit no item (-1) or an index past the end does nothing.
    if (index < 0 || index >= GetCount())
        return;
    // The app id is parsed back from the file path that ReloadCatalogue filled from the id
    // attribute; non-numeric text gives 0.
    const DWORD appid = DWORD(_wtol(GetFilePath(index)));
    // Without a host, the app counts as not installed and the install path is taken.
    if (m_pHost && m_pHost->IsAppInstalled(appid)) {
        m_pHost->OpenInstalledApp(appid);
        return;
    }
    // An app whose task already waits in the download queue is not queued again, so repeated
    // clicks add no duplicates.
    if (CDownloadQueue::GetQueue()->IsWaiting(appid))
        return;
    InstallRequest request;
    request.appid = appid;
    request.classid = GetItemType(unsigned(index));
    request.package_dir = GetItemExtraValue(unsigned(index));
    request.title = GetItemTitle(unsigned(index));
    // -1 marks an app that has no item in the my apps grid yet. UpdateApp passes the item's index
    // here instead.
    request.list_index = -1;
    QueueInstall(request, FALSE);
}
