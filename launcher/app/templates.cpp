// The launcher's dialog templates.
#include "resource.h"

#include "web/browser.h"
#include "win/controls.h"
#include "win/dialog.h"

namespace {

// Every template asks for a font, and for the fixed system one.
constexpr DWORD kFixedFont = DS_SETFONT | DS_FIXEDSYS;

// The app window: borderless and self-drawn; sized in its initialisation.
const DLGITEMTEMPLATEW kMainItems[] = {
    {tv::web::kBrowserClassName, L"", IDC_EXPLORER1, 0, 0, 320, 200, WS_VISIBLE | WS_TABSTOP},
};

// The rating window keeps the template's size.
const DLGITEMTEMPLATEW kScoreItems[] = {
    {tv::web::kBrowserClassName, L"", IDC_EXPLORER1, 0, 0, 209, 203, WS_VISIBLE | WS_TABSTOP},
};

// The about box holds the main icon, two lines of text and the default push button with IDOK.
const DLGITEMTEMPLATEW kAboutItems[] = {
    {L"Static", MAKEINTRESOURCEW(IDR_MAINFRAME), -1, 14, 14, 21, 20, WS_VISIBLE | SS_ICON},
    {L"Static", L"Skiffrun Version 1.0", -1, 42, 14, 114, 8, WS_VISIBLE | SS_NOPREFIX},
    {L"Static", L"Copyright (C) 2026", -1, 42, 26, 114, 8, WS_VISIBLE},
    {L"Button", L"确定", IDOK, 178, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

// The app window starts visible and gets a taskbar button through WS_EX_APPWINDOW. The rating
// window lacks WS_VISIBLE, so it stays hidden until shown. Only the about box has a caption and a
// modal frame. Each browser item spans its whole template: 320 x 200 and 209 x 203.
const DLGTEMPLATEW kTemplates[] = {
    {IDD_SKIFFRUN_DIALOG, WS_POPUP | WS_VISIBLE | WS_SYSMENU | kFixedFont, WS_EX_APPWINDOW, L"", 0,
     0, 320, 200, nullptr, 0, kMainItems, std::size(kMainItems)},
    {IDD_SCORE, WS_POPUP | WS_SYSMENU | kFixedFont, 0, L"", 0, 0, 209, 203, nullptr, 0, kScoreItems,
     std::size(kScoreItems)},
    {IDD_ABOUTBOX, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | kFixedFont, 0,
     L"关于 Skiffrun", 0, 0, 235, 55, nullptr, 0, kAboutItems, std::size(kAboutItems)},
};

// Pairs the template array with its length.
const tv::win::DialogTable g_dialogs{kTemplates, std::size(kTemplates)};

} // namespace
