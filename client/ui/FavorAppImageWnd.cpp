/*
 * Manages the my apps grid. AddOrUpdate turns an AppRecord into an item, and the click and
 * context-menu handlers work through the data stored in that item. The item keeps the app id as
 * its type and the launch arguments as its file path. Its extra value has the form
 * "id@classid@downurl", which SendToDesktop and UpdateApp split on '@' to get back the class id
 * and the package folder. Title changes and deletions go to the host's database first and touch
 * the item only when the statement succeeds. m_nSelItem, the base class's selected item, decides
 * whether the menu appears and which item its commands act on.
 */
#include "FavorAppImageWnd.h"

#include "ModifyTitleDlg.h"
#include "folders.h"
#include "install.h"
#include "resource.h"
#include "statements.h"

#include "Hostkeep.h"
#include "base/crt.h"
#include "base/folders.h"
#include "base/shell.h"
#include "framework/menu.h"
#include "gfx/gdi.h"

namespace {

// Each app's folder is named by its decimal app id: app 1203 gives "...Data\Favorites\1203\". Its
// logo.ico serves both the grid item and desktop shortcuts.
CString app_folder(DWORD appid) {
    CString folder;
    folder.Format(L"%sData\\Favorites\\%lu\\", GetUserDataFolder().GetString(), appid);
    return folder;
}

// Splits at every separator and keeps empty parts: "5@@x" gives "5", "" and "x". Text without a
// separator gives one part, so the result is never empty.
std::vector<CString> split(const CString& text, wchar_t separator) {
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int at = text.Find(separator, start);
        parts.push_back(at < 0 ? text.Mid(start) : text.Mid(start, at - start));
        if (at < 0)
            return parts;
        start = at + 1;
    }
}

} // namespace

bool AppRecord::FromRow(const std::vector<CString>& row, AppRecord* out) {
    // A row needs at least five fields; the sixth, addtime, is optional.
    if (row.size() < 5)
        return false;
    // Numbers are parsed without error checks, so non-numeric text gives 0.
    out->id = _wtoi(row[0]);
    // The app id goes through wcstoul, so ids above the int range keep their value.
    out->appid = DWORD(std::wcstoul(row[1].GetString(), nullptr, 10));
    out->title = row[2];
    out->classid = _wtoi(row[3]);
    out->downurl = row[4];
    out->addtime = row.size() > 5 ? row[5] : CString();
    return true;
}

BEGIN_MESSAGE_MAP(CFavorAppImageWnd, CImageShowWnd)
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(ID_APP_OPEN, ID_APP_UPDATE, &CFavorAppImageWnd::OnAppCommand)
END_MESSAGE_MAP()

CFavorAppImageWnd::CFavorAppImageWnd(CAppHost* pHost) : CImageShowWnd(0), m_pHost(pHost) {}

int CFavorAppImageWnd::AddOrUpdate(const AppRecord& app, BOOL bAppend, int index) {
    // The launch arguments are rebuilt from the app's stored config on each call, so refreshing an
    // item after an update renews them too.
    const AppConfig config = ReadAppConfig(app.appid);
    const CString arguments =
        BuildLaunchArguments(m_pHost ? m_pHost->GetMainWindow() : nullptr, app.appid, config);
    // A missing or unreadable logo gives an item without an icon.
    auto icon = static_cast<HICON>(::LoadImageW(nullptr, app_folder(app.appid) + L"logo.ico",
                                                IMAGE_ICON, 48, 48, LR_LOADFROMFILE));
    // The app id is stored as the item type. IsInstalled, OpenInstalled and the menu commands
    // compare against it and read it back.
    if (bAppend)
        index = AppendX(app.title, arguments, icon, int(app.appid));
    else
        Update(index, app.title, arguments, icon, int(app.appid));
    CString extra;
    // For example, id 7, class 3 and downurl "pkg/12" give "7@3@pkg/12"; field 1 is the class and
    // field 2 the package folder.
    extra.Format(L"%lu@%d@%s", DWORD(app.id), app.classid, app.downurl.GetString());
    SetItemExtraValue(unsigned(index), extra);
    return index;
}

// A linear search over the item types; the first match answers.
BOOL CFavorAppImageWnd::IsInstalled(DWORD appid) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemType(unsigned(i)) == appid)
            return TRUE;
    return FALSE;
}

BOOL CFavorAppImageWnd::OpenInstalled(DWORD appid) {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemType(unsigned(i)) == appid) {
            // Going through OnItemClicked means an already open launcher window is raised instead
            // of a second one being started.
            OnItemClicked(i);
            return TRUE;
        }
    return FALSE;
}

// A window already showing the app comes forward; otherwise the launcher
// starts with the item's launch arguments.
void CFavorAppImageWnd::OnItemClicked(int index) {
    if (index < 0 || index >= GetCount())
        return;
    const DWORD appid = GetItemType(unsigned(index));
    // Without a host no window is looked up, and the launcher is always started.
    if (HWND open = m_pHost ? m_pHost->FindLauncherWindow(appid) : nullptr) {
        ::SendMessageW(open, WM_SYSCOMMAND, SC_RESTORE, 0);
        ::BringWindowToTop(open);
        return;
    }
    // The item's file path, built by AddOrUpdate from BuildLaunchArguments, becomes the command
    // line of the launcher in the program folder.
    ShellExecuteW(nullptr, L"open", GetProgramFolder() + L"Skiffrun.exe", GetFilePath(index),
                  nullptr, SW_SHOW);
}

void CFavorAppImageWnd::OnRButtonUp(UINT nFlags, CPoint point) {
    CImageShowWnd::OnRButtonUp(nFlags, point);
    // If the right click left no item selected, no menu appears.
    if (m_nSelItem < 0)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_APP_OPEN, L"打开(&O)");
    menu.AppendMenu(MF_STRING, ID_APP_DESKTOP, L"发送到桌面(&O)");
    menu.AppendMenu(MF_STRING, ID_APP_TITLE, L"修改标题(&M)...");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_APP_DELETE, L"删除(&X)");
    menu.AppendMenu(MF_STRING, ID_APP_UPDATE, L"更新应用(&R)");
    CPoint screen = point;
    ClientToScreen(&screen);
    // Menu choices come back as commands to this window and reach OnAppCommand through the
    // ID_APP_OPEN..ID_APP_UPDATE range, so new entries need IDs inside that range.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CFavorAppImageWnd::OnAppCommand(UINT nID) {
    // The selection is checked again because it may have changed between the right click and the
    // command; if it is out of range, nothing happens.
    const int index = m_nSelItem;
    if (index < 0 || index >= GetCount())
        return;
    switch (nID) {
    case ID_APP_OPEN:
        OnItemClicked(index);
        break;
    case ID_APP_DESKTOP:
        SendToDesktop(index);
        break;
    case ID_APP_TITLE:
        ChangeTitle(index);
        break;
    case ID_APP_DELETE:
        Delete(index);
        break;
    case ID_APP_UPDATE:
        UpdateApp(index);
        break;
    default:
        break;
    }
}

void CFavorAppImageWnd::SendToDesktop(int index) {
    const DWORD appid = GetItemType(unsigned(index));
    // Field 1 of the extra value is the class id. An extra value without '@' has one field only,
    // and then no shortcut is made.
    const std::vector<CString> fields = split(GetItemExtraValue(unsigned(index)), L'@');
    if (fields.size() < 2)
        return; // no class id: no shortcut
    const CString arguments = BuildShortcutCommandLine(appid, DWORD(_wtoi(fields[1])));
    wchar_t desktop[MAX_PATH] = {};
    // If the desktop folder cannot be found, the method ends without a shortcut.
    if (!SHGetSpecialFolderPathW(m_hWnd, desktop, CSIDL_DESKTOPDIRECTORY, FALSE))
        return;
    CString link = desktop;
    if (link.Right(1) != L"\\")
        link += L"\\";
    // The shortcut is named after the item title ("Notes" gives "Notes.lnk"). It runs the launcher
    // with the shortcut arguments and uses the app's logo as its icon.
    link += GetItemTitle(unsigned(index)) + L".lnk";
    CHostkeep::Instance()->CreateShortcut(GetProgramFolder() + L"Skiffrun.exe", arguments, link,
                                          app_folder(appid) + L"logo.ico");
}

BOOL CFavorAppImageWnd::AskTitle(CString& title) {
    return AskNewTitle(title);
}

// Only a changed title is written, and the item shows it only once stored.
void CFavorAppImageWnd::ChangeTitle(int index) {
    const CString old = GetItemTitle(unsigned(index));
    CString title = old;
    // A cancel or an unchanged title returns before the database is touched.
    if (!AskTitle(title) || title == old)
        return;
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    // The item changes only when the update statement succeeds, which keeps the grid and the table
    // in step.
    if (db && db->Execute(statements::UpdateAppTitle(title, GetItemType(unsigned(index)))))
        SetItemTitle(unsigned(index), title);
}

// The row and the item go; the app's folder stays on disk.
void CFavorAppImageWnd::Delete(int index) {
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    if (!db || !db->Execute(statements::DeleteApp(GetItemType(unsigned(index)))))
        return;
    // The selection is cleared before the removal, so later menu commands do not act on a removed
    // or shifted index.
    m_nSelItem = -1;
    Remove(unsigned(index));
}

void CFavorAppImageWnd::UpdateApp(int index) {
    // Missing fields fall back to class 0 and an empty package folder.
    const std::vector<CString> fields = split(GetItemExtraValue(unsigned(index)), L'@');
    InstallRequest request;
    request.appid = GetItemType(unsigned(index));
    request.title = GetItemTitle(unsigned(index));
    request.classid = fields.size() > 1 ? DWORD(_wtoi(fields[1])) : 0;
    request.package_dir = fields.size() > 2 ? fields[2] : CString();
    // The index travels with the request, so the finished update refreshes this same item in place
    // through AddOrUpdate with append false.
    request.list_index = index;
    QueueInstall(request, TRUE);
}
