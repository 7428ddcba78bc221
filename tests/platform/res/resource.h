// Ids of the resource test script; also included by the tests.
#define IDI_APP         100
#define IDI_GLYPH       101
#define IDB_GAUGE       110
#define IDM_MAIN        124
#define IDD_SETTINGS    126
#define IDD_ABOUT       127

#define IDM_CLOSE_ALL   40018
#define IDM_CLOSE_OTHERS 40030
#define IDM_TURN_OFF    40012
#define IDM_RESET       40032
#define IDM_RUNNING     40034
#define IDM_KEEP_ALIVE  40029
#define IDM_EXIT        40004

#define IDC_AUTO_START  1007
#define IDC_DELAY       1004
#define IDC_MODE        1008
#define IDC_LIST        1010
#define IDC_SCROLL      1012
#define IDC_SHOW        1009

#define IDS_FIRST       1
#define IDS_LAST_OF_BLOCK 15
#define IDS_SECOND_BLOCK 16
#define IDS_HIGH        4000
#define IDS_LONG        4001
