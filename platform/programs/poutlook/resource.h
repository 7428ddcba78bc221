// Resource ids of Pocket Outlook. The shortcuts beside the program name the view icons by these
// ids (see CMakeLists.txt).
#pragma once

#define IDI_POUTLOOK 101
#define IDI_CONTACTS 102
#define IDI_CALENDAR 103
#define IDI_TASKS 104
