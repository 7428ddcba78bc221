// Resource ids of Reminder.
#pragma once

#define IDI_REMINDER 101
#define IDD_REMINDER 102
#define IDC_REMINDER_TEXT 1000
#define IDC_SNOOZE 1001
