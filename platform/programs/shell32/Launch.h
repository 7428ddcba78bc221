// Starting the programs of the StartUp folder when the shell boots.
#pragma once

namespace shell {

// Starts every shortcut (through its target) and executable of \Windows\StartUp, in name
// order. Other files are left alone; a program that cannot be started is skipped.
void LaunchStartUp();

}  // namespace shell
