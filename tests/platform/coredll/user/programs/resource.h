// Resource ids of the interface test program.
#pragma once

#define IDD_SETTINGS 126
#define IDD_NOTEMPLATE 127
#define IDD_TRUNCATED 300
#define IDD_INCONSISTENT 301
#define IDM_TRUNCATED 302
#define IDM_POPUPS 303
#define IDI_APP 100

#define IDC_MODE 1008
#define IDC_ACTION 1011
#define IDC_AUTOSTART 1007
#define IDC_SHOWBAR 1009
#define IDC_BATTERY 1002
#define IDC_DELAY 1004
#define IDC_ICON 1020
