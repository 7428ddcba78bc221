// What names the view Pocket Outlook opens: its command line, or the text a second start hands
// the running process by WM_COPYDATA.
#pragma once

#include <windows.h>

#include <cstddef>

namespace poutlook {

enum View { kContacts, kCalendar, kTasks, kViewCount };

// "contacts", "calendar" or "tasks", in any case, with blanks around it or none; anything else
// is Contacts.
View ViewFromArgument(const WCHAR* argument, size_t length);

}  // namespace poutlook
