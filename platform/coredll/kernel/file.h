// The client's file handles. Files and find searches are served inside the client process on
// top of the device file system (vfs); their handles are local to the process and have the
// values 0x40000000 + n.
#pragma once

#include <winbase.h>

namespace coredll {

// Closes h if it is one of this process's file handles (for CloseHandle); false otherwise.
// Find handles are closed by FindClose only, as on Win32.
bool CloseLocalFileHandle(HANDLE h);

}  // namespace coredll
