// Resource and control ids of the client's windows.
#pragma once

#define IDD_SYSTEM_SETTING 133
#define IDD_PAGE_ABOUT 134
#define IDD_BASIC_SETTING 135
#define IDB_PALETTE 137
#define IDD_COLOR_PICKER 138
#define IDD_CHECK_UPDATE 147
#define IDD_FEEDBACK 148
#define IDC_ABOUT_TEXT 1004
#define IDC_EXPLORER 1005
#define IDC_LOADING 1007
#define IDC_UPDATE_TEXT 1010
