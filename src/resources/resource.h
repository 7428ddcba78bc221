// Resource ids of dknob, shared by the code and the resource script.
#pragma once

// Icons and bitmaps.
#define IDI_DKNOB                       100
#define IDI_CLOSE                       103
#define IDI_CLOSE_PRESSED               104
#define IDI_OK                          105
#define IDI_OK_PRESSED                  106
#define IDI_NOTHING_PRESSED             108
#define IDB_BATTERY_GAUGE               110
#define IDI_BATTERY_FRAME               111
#define IDI_PRESSED_HIGHLIGHT           115
#define IDI_ACTIVE_HIGHLIGHT            116
#define IDI_MENU_BUTTON                 121
#define IDI_OVERFLOW_PRESSED_HIGHLIGHT  129
#define IDI_OVERFLOW                    130
#define IDB_BATTERY_GAUGE_2X            132

// The main menu and the dialogs.
#define IDR_MAIN_MENU                   124
#define IDD_SETTINGS                    126
#define IDD_ABOUT                       127

// Settings dialog controls.
#define IDC_BATTERY_STATUS              1002
#define IDC_HOLD_DELAY                  1004
#define IDC_AUTO_START                  1007
#define IDC_TASK_BAR_MODE               1008
#define IDC_SHOW_TASK_BAR_ON_START      1009
#define IDC_SMART_BUTTON_ACTION         1011
#define IDC_STATIC                      -1

// Main menu commands.
#define IDM_EXIT                        40004
#define IDM_SETTINGS                    40005
#define IDM_ABOUT                       40007
#define IDM_TURN_OFF                    40012
#define IDM_CLOSE_ALL                   40018
#define IDM_HELP                        40025
#define IDM_DICTIONARY_LOOKUP           40026
#define IDM_CLOSE_ALL_BUT_ACTIVE        40030
#define IDM_RESET                       40032
#define IDM_RUNNING_PROGRAMS            40034
