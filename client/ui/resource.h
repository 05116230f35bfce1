// Resource and control ids of the client's windows.
#pragma once

#define IDD_PAGE 130
#define IDD_MY_FAVOR 131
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
