// Resource ids of the shell.
#pragma once

#define IDI_START 101
#define IDI_VOLUME 102
#define IDI_SIGNAL 103

#define IDM_TODAY_SOFTKEYS 110
#define IDC_CALENDAR 111
#define IDC_CONTACTS 112
