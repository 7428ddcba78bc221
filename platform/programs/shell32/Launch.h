// Starting programs the way the shell does: by shortcut or by path, and the StartUp folder at
// boot.
#pragma once

#include <windows.h>

namespace shell {

// Opens a shortcut file (its target, with the target's arguments) or a program, as
// ShellExecuteEx does. False when nothing could be started.
bool LaunchShortcut(LPCWSTR path);

// Starts every shortcut (through its target) and executable of \Windows\StartUp, in name
// order. Other files are left alone; a program that cannot be started is skipped.
void LaunchStartUp();

}  // namespace shell
