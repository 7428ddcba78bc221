// The view Pocket Outlook opens.
#include "Argument.h"

namespace poutlook {

namespace {

const WCHAR* const kViewArguments[kViewCount] = {TEXT("contacts"), TEXT("calendar"), TEXT("tasks")};

}  // namespace

View ViewFromArgument(const WCHAR* argument, size_t length)
{
    while (length && (*argument == ' ' || *argument == '\t')) {
        ++argument;
        --length;
    }
    while (length && (argument[length - 1] == ' ' || argument[length - 1] == '\t')) --length;
    for (int v = 0; v < kViewCount; ++v) {
        const WCHAR* name = kViewArguments[v];
        if (wcslen(name) == length && _wcsnicmp(argument, name, length) == 0) return View(v);
    }
    return kContacts;
}

}  // namespace poutlook
