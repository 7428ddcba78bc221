// Starting programs the way the shell does: by shortcut or by path, and the StartUp folder at
// boot.
#pragma once

#include <windows.h>

namespace shell {

// Starts the target of a shortcut file (its image and arguments). False when the shortcut
// cannot be read or its program cannot be started.
bool LaunchShortcut(LPCWSTR path);

// Starts every shortcut (through its target) and executable of \Windows\StartUp, in name
// order. Other files are left alone; a program that cannot be started is skipped.
void LaunchStartUp();

}  // namespace shell
