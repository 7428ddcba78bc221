// The control panel's command line: the applet to open ("cplmain.cpl,4,2" is the running
// programs page; anything else opens the settings).
#pragma once

#include <windows.h>

namespace ctlpnl {

// Whether the line names the running programs page, with blanks around it or none.
bool IsRunningProgramsApplet(const WCHAR* line);

}  // namespace ctlpnl
