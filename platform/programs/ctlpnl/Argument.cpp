// The control panel's command line.
#include "Argument.h"

namespace ctlpnl {

namespace {

constexpr WCHAR kRunningProgramsApplet[] = TEXT("cplmain.cpl,4,2");

}  // namespace

bool IsRunningProgramsApplet(const WCHAR* line)
{
    if (!line) return false;
    while (*line == ' ' || *line == '\t') ++line;
    size_t n = wcslen(kRunningProgramsApplet);
    if (_wcsnicmp(line, kRunningProgramsApplet, n) != 0) return false;
    for (line += n; *line; ++line)
        if (*line != ' ' && *line != '\t') return false;
    return true;
}

}  // namespace ctlpnl
