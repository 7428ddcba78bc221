// Starting another program.
#pragma once

#include <windows.h>

namespace programs {

// CreateProcessW of image with args (none when empty); the handles are not kept. False when
// the program cannot be started.
bool StartProgram(const WCHAR* image, const WCHAR* args);

}  // namespace programs
