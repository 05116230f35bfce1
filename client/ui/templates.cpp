// The dialog templates of the client's windows.
#include "resource.h"

#include "web/browser.h"
#include "win/controls.h"
#include "win/dialog.h"

namespace {

// This is the style shared by the captioned top-level windows: the template carries the font, and
// there is a caption, a system menu and a minimize box.
constexpr DWORD kSkinned = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The browser item spans 316 by 184, the same size as the feedback template in kTemplates, so it
// covers the whole window.
const DLGITEMTEMPLATEW kFeedbackItems[] = {
    {tv::web::kBrowserClassName, L"", IDC_EXPLORER, 0, 0, 316, 184, WS_VISIBLE | WS_TABSTOP},
};

// The read-only edit starts at the full page size; the about page test expects it moved to a
// one-pixel margin when the page is resized.
const DLGITEMTEMPLATEW kAboutItems[] = {
    {L"Edit", L"", IDC_ABOUT_TEXT, 0, 0, 316, 184,
     WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY},
};

// The scrolling notes sit above, with two owner-drawn buttons on one row below; OK carries the
// upgrade label.
const DLGITEMTEMPLATEW kUpdateItems[] = {
    {L"Edit", L"", IDC_UPDATE_TEXT, 10, 8, 257, 104,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY},
    {L"Button", L"升级(推荐）", IDOK, 132, 122, 66, 16, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Button", L"取消", IDCANCEL, 204, 122, 62, 16, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
};

// Only OK and Cancel come from the template, near the bottom of the 184-high window. The tab
// buttons and pages of the settings window are created in code.
const DLGITEMTEMPLATEW kSettingItems[] = {
    {L"Button", L"确定", IDOK, 185, 162, 61, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Button", L"取消", IDCANCEL, 287, 162, 61, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
};

const DLGITEMTEMPLATEW kTitleItems[] = {
    {L"Static", L"标题：", -1, 12, 18, 30, 10, WS_VISIBLE},
    {L"Edit", L"", IDC_TITLE_EDIT, 44, 15, 150, 14, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
    {L"Button", L"确定", IDOK, 74, 44, 56, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Button", L"取消", IDCANCEL, 138, 44, 56, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
};

// The browser covers the whole 593 by 400 window, and the thin loading static lies near its
// centre.
const DLGITEMTEMPLATEW kStoreItems[] = {
    {tv::web::kBrowserClassName, L"", IDC_EXPLORER, 0, 0, 593, 400, WS_VISIBLE | WS_TABSTOP},
    {L"Static", L"", IDC_LOADING, 250, 190, 67, 6, WS_VISIBLE},
};

// The path edit is read-only, so a path can only come in through the browse button beside it; the
// name is typed.
const DLGITEMTEMPLATEW kAddShortcutItems[] = {
    {L"Static", L"文件路径：", -1, 10, 16, 40, 10, WS_VISIBLE},
    {L"Edit", L"", IDC_SHORTCUT_PATH, 52, 13, 150, 14,
     WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY},
    {L"Button", L"...", IDC_BROWSE, 206, 13, 20, 14, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Static", L"快捷名称：", -1, 10, 38, 40, 10, WS_VISIBLE},
    {L"Edit", L"", IDC_SHORTCUT_NAME, 52, 35, 150, 14, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
    {L"Button", L"确定", IDOK, 106, 62, 56, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Button", L"取消", IDCANCEL, 170, 62, 56, 15, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
};

// These are the three buttons whose ids the kind dialog maps to 0, 1 and 2. Only the file button
// has the default push button style.
const DLGITEMTEMPLATEW kKindItems[] = {
    {L"Button", L"文件", IDC_KIND_FILE, 14, 16, 56, 18,
     WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_DEFPUSHBUTTON},
    {L"Button", L"文件夹", IDC_KIND_FOLDER, 78, 16, 56, 18, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
    {L"Button", L"网络链接", IDC_KIND_LINK, 142, 16, 56, 18,
     WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
};

const DLGITEMTEMPLATEW kClientAboutItems[] = {
    {L"Static", L"Moorfell，1.0 版", -1, 40, 10, 119, 8, WS_VISIBLE | SS_NOPREFIX},
    {L"Button", L"确定", IDOK, 113, 41, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {tv::web::kBrowserClassName, L"", IDC_EXPLORER, 7, 7, 26, 26, WS_VISIBLE},
};

// Each entry gives id, style, extended style, caption, position and size, font face and point
// size, then its items and their count. std::size keeps each count tied to its array. WS_CHILD
// entries are pages without a caption that their parents place.
const DLGTEMPLATEW kTemplates[] = {
    {IDD_MAIN, kSkinned, WS_EX_APPWINDOW, L"Tarnvale", 0, 0, 522, 333, L"微软雅黑", 9, nullptr, 0},
    {IDD_ABOUTBOX, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
     L"关于 Moorfell", 0, 0, 170, 62, L"微软雅黑", 9, kClientAboutItems,
     std::size(kClientAboutItems)},
    {IDD_ADD_SHORTCUT, kSkinned, 0, L"", 0, 0, 236, 86, L"微软雅黑", 9, kAddShortcutItems,
     std::size(kAddShortcutItems)},
    {IDD_SHORTCUT_TYPE, kSkinned, 0, L"增加快捷方式", 0, 0, 212, 46, L"微软雅黑", 9, kKindItems,
     std::size(kKindItems)},
    {IDD_SHORTCUTS, DS_SETFONT | WS_CHILD, 0, L"", 0, 0, 316, 184, L"微软雅黑", 9, nullptr, 0},
    {IDD_STORE, kSkinned, WS_EX_APPWINDOW, L"应用宝库", 0, 0, 593, 400, L"微软雅黑", 9, kStoreItems,
     std::size(kStoreItems)},
    {IDD_PAGE, DS_SETFONT | WS_CHILD, 0, L"", 0, 0, 193, 85, L"微软雅黑", 9, nullptr, 0},
    {IDD_MY_FAVOR, DS_SETFONT | WS_CHILD, 0, L"", 0, 0, 316, 184, L"微软雅黑", 9, nullptr, 0},
    {IDD_MODIFY_TITLE, kSkinned, 0, L"修改标题", 0, 0, 206, 70, L"微软雅黑", 9, kTitleItems,
     std::size(kTitleItems)},
    {IDD_SYSTEM_SETTING, kSkinned, 0, L"系统设置", 0, 0, 356, 184, L"微软雅黑", 9, kSettingItems,
     std::size(kSettingItems)},
    {IDD_BASIC_SETTING, DS_SETFONT | WS_CHILD, 0, L"", 0, 0, 316, 184, L"微软雅黑", 9, nullptr, 0},
    {IDD_COLOR_PICKER, WS_POPUP, WS_EX_TOOLWINDOW, L"", 0, 0, 146, 104, nullptr, 0, nullptr, 0},
    {IDD_FEEDBACK, kSkinned, WS_EX_APPWINDOW, L"意见反馈", 0, 0, 316, 184, L"微软雅黑", 9,
     kFeedbackItems, std::size(kFeedbackItems)},
    {IDD_PAGE_ABOUT, DS_SETFONT | WS_CHILD, 0, L"", 0, 0, 316, 184, L"微软雅黑", 9, kAboutItems,
     std::size(kAboutItems)},
    {IDD_CHECK_UPDATE, kSkinned, 0, L"升级", 0, 0, 277, 146, L"微软雅黑", 9, kUpdateItems,
     std::size(kUpdateItems)},
};

// This wraps the template array and its count in one table.
const tv::win::DialogTable g_dialogs{kTemplates, std::size(kTemplates)};

} // namespace
