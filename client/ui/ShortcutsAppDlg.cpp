/*
 * Backs the shortcuts page. The grid reads shortcut rows from the host's database and adds one
 * item per row through AddFileItem or AddLinkItem; the last item is the add item. Clicks and the
 * right-button menu lead to Add, ChangeTitle and Delete. Each of these runs its statement first
 * and changes the grid only after that statement succeeds. The three Ask methods are virtual, so
 * their dialogs can be replaced. The page only creates the grid and keeps it filling its client
 * area.
 */
#include "ShortcutsAppDlg.h"

#include "AddShortcutDlg.h"
#include "ModifyTitleDlg.h"
#include "ScTypeSelDlg.h"
#include "folders.h"
#include "resource.h"
#include "statements.h"

#include "base/crt.h"
#include "base/file.h"
#include "base/shell.h"
#include "framework/menu.h"
#include "web/shell.h"

namespace {

// These are the values the kind dialog returns in m_nKind. The menu ids map onto them by offset,
// so the order file, folder, link must stay 0, 1, 2.
enum { kFile = 0, kFolder = 1, kLink = 2 };

} // namespace

// --- The grid ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShortcutImageWnd, CImageShowWnd)
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(ID_SC_NONE, ID_SC_REFRESH, &CShortcutImageWnd::OnShortcutCommand)
END_MESSAGE_MAP()

CShortcutImageWnd::CShortcutImageWnd(CAppHost* pHost) : CImageShowWnd(1), m_pHost(pHost) {
    // Either image may stay null; the item code checks IsNull and then appends with no image.
    const CString skins = GetProgramFolder() + L"Skins\\";
    LoadPngX(skins + L"folder.png", m_imgFolder);
    LoadPngX(skins + L"iexplorer.png", m_imgWeb);
}

void CShortcutImageWnd::LoadShortcuts() {
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    CString result;
    // If there is no host, no database or the query fails, the grid keeps what it already has.
    if (!db || !db->Query(statements::SelectShortcuts(), result))
        return;
    for (const auto& row : ReadRows(result)) {
        // A row is used only when it has an id, a title, a target and a non-empty link flag
        // column.
        if (row.size() < 4 || row[3].IsEmpty())
            continue;
        const int id = _wtoi(row[0]);
        // A flag such as "1" makes a link item with no check. A flag of "0" makes an item only
        // when the path exists, and its directory attribute picks the folder image over the
        // shell's icon.
        if (_wtoi(row[3]) != 0) {
            AddLinkItem(id, row[1], row[2]);
        } else if (PathFileExistsW(row[2])) {
            const DWORD attributes = GetFileAttributesW(row[2]);
            AddFileItem(id, row[1], row[2], (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        }
    }
}

int CShortcutImageWnd::AddFileItem(int id, const CString& title, const CString& path,
                                   BOOL bFolder) {
    if (bFolder)
        return Append(title, path, m_imgFolder.IsNull() ? nullptr : &m_imgFolder, id);
    SHFILEINFOW info{};
    // This gets the shell's system image index for the path. If it fails, the method returns -1
    // before anything is appended.
    if (!SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX))
        return -1;
    void* list = nullptr;
    HICON icon = nullptr;
    // The index is looked up in the extra-large system image list, and the list is released right
    // after taking the icon. If the list cannot be obtained, the icon stays null.
    if (SUCCEEDED(SHGetImageList(SHIL_EXTRALARGE, IID_IImageList, &list)) && list) {
        static_cast<IImageList*>(list)->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon);
        static_cast<IImageList*>(list)->Release();
    }
    return AppendX(title, path, icon, id);
}

int CShortcutImageWnd::AddLinkItem(int id, const CString& title, const CString& url) {
    return Append(title, url, m_imgWeb.IsNull() ? nullptr : &m_imgWeb, id);
}

int CShortcutImageWnd::AskKind() {
    CScTypeSelDlg dialog;
    // Cancel or closing the dialog gives -1, which OnItemClicked ignores.
    return dialog.DoModal() == IDOK ? dialog.m_nKind : -1;
}

BOOL CShortcutImageWnd::AskShortcut(int kind, CString& path, CString& name) {
    CAddShortcutDlg dialog(kind);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.m_strPath;
    name = dialog.m_strName;
    return TRUE;
}

BOOL CShortcutImageWnd::AskTitle(CString& title) {
    return AskNewTitle(title);
}

void CShortcutImageWnd::OnItemClicked(int index) {
    // Indexes out of range do nothing, such as -1 arriving from the menu's open command with no
    // selection.
    if (index < 0 || index >= GetCount())
        return;
    // The last index is treated as the add item. With 3 shortcuts, GetCount is 4 and index 3 asks
    // for a kind.
    if (index == GetCount() - 1) { // the add item
        const int kind = AskKind();
        if (kind >= kFile && kind <= kLink)
            Add(kind);
        return;
    }
    ShellExecuteW(nullptr, L"open", GetFilePath(index), nullptr, nullptr, SW_SHOW);
}

void CShortcutImageWnd::OnRButtonUp(UINT nFlags, CPoint point) {
    CImageShowWnd::OnRButtonUp(nFlags, point);
    // The open, retitle and delete entries appear only with a selected item. The add entries and
    // refresh are always offered.
    const bool selected = m_nSelItem >= 0;
    CMenu menu;
    menu.CreatePopupMenu();
    if (selected)
        menu.AppendMenu(MF_STRING, ID_SC_OPEN, L"打开(&O)");
    menu.AppendMenu(MF_STRING, ID_SC_ADD_FILE, L"增加文件快捷方式");
    menu.AppendMenu(MF_STRING, ID_SC_ADD_FOLDER, L"增加文件夹快捷方式");
    menu.AppendMenu(MF_STRING, ID_SC_ADD_LINK, L"增加网址快捷方式");
    if (selected)
        menu.AppendMenu(MF_STRING, ID_SC_TITLE, L"修改标题(&M)...");
    menu.AppendMenu(MF_SEPARATOR);
    if (selected)
        menu.AppendMenu(MF_STRING, ID_SC_DELETE, L"删除(&X)");
    menu.AppendMenu(MF_STRING, ID_SC_REFRESH, L"刷新(&R)");
    CPoint screen = point;
    // TrackPopupMenu takes screen coordinates, but the point arrives in client coordinates.
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CShortcutImageWnd::OnShortcutCommand(UINT nID) {
    switch (nID) {
    case ID_SC_ADD_FILE:
    case ID_SC_ADD_FOLDER:
    case ID_SC_ADD_LINK:
        // Ids 101, 102 and 103 minus ID_SC_ADD_FILE give kinds 0, 1 and 2.
        Add(int(nID - ID_SC_ADD_FILE));
        break;
    case ID_SC_OPEN:
        OnItemClicked(m_nSelItem);
        break;
    case ID_SC_TITLE:
        // IsShortcut excludes -1 and the add item, so retitling and deleting act only on real
        // shortcuts.
        if (IsShortcut(m_nSelItem))
            ChangeTitle(m_nSelItem);
        break;
    case ID_SC_DELETE:
        if (IsShortcut(m_nSelItem))
            Delete(m_nSelItem);
        break;
    default: // 100 and refresh: the list is read at start-up only
        break;
    }
}

void CShortcutImageWnd::Add(int kind) {
    CString path, name;
    // A cancelled dialog or an empty path adds nothing, and nothing is written.
    if (!AskShortcut(kind, path, name) || path.IsEmpty())
        return;
    if (kind == kLink && path == L"http://")
        return;
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    CString result;
    if (!db ||
        !db->Execute(statements::InsertShortcut(name, path, kind == kLink ? 1 : 0), &result, TRUE))
        return;
    // The item is shown only with the new row id parsed from the statement's result; -1 leaves the
    // grid unchanged.
    const int id = ParseNewRowId(result);
    if (id == -1)
        return;
    if (kind == kLink)
        AddLinkItem(id, name, path);
    else
        AddFileItem(id, name, path, kind == kFolder);
}

void CShortcutImageWnd::ChangeTitle(int index) {
    // A cancelled or unchanged title writes nothing.
    const CString old = GetItemTitle(unsigned(index));
    CString title = old;
    if (!AskTitle(title) || title == old)
        return;
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    if (db &&
        db->Execute(statements::UpdateShortcutTitle(title, int(GetItemType(unsigned(index))))))
        SetItemTitle(unsigned(index), title);
}

// The row and the item go; the target itself is never touched.
void CShortcutImageWnd::Delete(int index) {
    CAppDatabase* db = m_pHost ? m_pHost->GetDatabase() : nullptr;
    if (!db || !db->Execute(statements::DeleteShortcut(int(GetItemType(unsigned(index))))))
        return;
    // The selection is cleared before removal, so no stale index outlives the removed item.
    m_nSelItem = -1;
    Remove(unsigned(index));
}

// --- The page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShortcutsAppDlg, CCommonPanel)
ON_WM_SIZE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CShortcutsAppDlg::CShortcutsAppDlg(CAppHost* pHost, CWnd* pParent)
    : CCommonPanel(IDD_SHORTCUTS, pParent), m_grid(pHost) {}

BOOL CShortcutsAppDlg::OnInitDialog() {
    CCommonPanel::OnInitDialog();
    m_grid.SetAppendIcon(GetProgramFolder() + L"Skins\\AppendIcon.png");
    m_grid.Create(this);
    return TRUE;
}

void CShortcutsAppDlg::OnSize(UINT nType, int cx, int cy) {
    CCommonPanel::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnInitDialog creates the grid, hence the window check.
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(0, 0, cx, cy);
}

BOOL CShortcutsAppDlg::OnSetCursor(CWnd*, UINT, UINT) {
    return BOOL(Default()); // the window's own handling, not the panel's
}
