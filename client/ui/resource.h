// Resource and control ids of the client's windows.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN 102
#define IDD_ADD_SHORTCUT 129
#define IDD_PAGE 130
#define IDD_MY_FAVOR 131
#define IDD_SHORTCUTS 132
#define IDD_SYSTEM_SETTING 133
#define IDD_PAGE_ABOUT 134
#define IDD_BASIC_SETTING 135
#define IDB_PALETTE 137
#define IDD_COLOR_PICKER 138
#define IDD_CHECK_UPDATE 147
#define IDD_FEEDBACK 148
#define IDD_STORE 139
#define IDD_MODIFY_TITLE 141
#define IDR_MAINFRAME 128
#define IDD_SHORTCUT_TYPE 144
#define IDR_MAIN_MENU 136
#define IDC_BROWSE 1000
#define IDC_SHORTCUT_PATH 1001
#define IDC_SHORTCUT_NAME 1002
#define IDC_KIND_FILE 1008
#define IDC_KIND_FOLDER 1009
#define IDC_KIND_LINK 3
#define IDC_ABOUT_TEXT 1004
#define IDC_EXPLORER 1005
#define IDC_TITLE_EDIT 1006
#define IDC_LOADING 1007
#define IDC_UPDATE_TEXT 1010

// The item menu of the my apps page.
#define ID_APP_OPEN 101
#define ID_APP_DESKTOP 102
#define ID_APP_TITLE 103
#define ID_APP_DELETE 104
#define ID_APP_UPDATE 105

// The item menu of the shortcuts page.
#define ID_SC_NONE 100
#define ID_SC_ADD_FILE 101
#define ID_SC_ADD_FOLDER 102
#define ID_SC_ADD_LINK 103
#define ID_SC_OPEN 104
#define ID_SC_TITLE 105
#define ID_SC_DELETE 106
#define ID_SC_REFRESH 107

// The main window's menu (tray and title bar) and system menu.
#define ID_MENU_SETTINGS 32771
#define ID_MENU_HOME 32772
#define ID_MENU_EXIT 32773
#define ID_MENU_FEEDBACK 32775
#define ID_MENU_TOGGLE 32777
#define IDM_ABOUTBOX 0x0010
