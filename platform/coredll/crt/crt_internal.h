// What the runtime's files share. Not an SDK header.
#pragma once

#include <windows.h>

namespace coredll::crt {

// The CE class bits of a character (the _UPPER ... _HEX masks, and 0x100 for any letter).
WORD Classify(WCHAR c);

// The device's ANSI code page (Windows-1252): byte to character, and back (0 when the
// character has no byte).
WCHAR FromAnsi(unsigned char byte);
int ToAnsi(WCHAR c);

// Sets the thread's last error when the client library is linked in; the runtime also runs on
// its own (in its tests), where there is no last error to set.
void SetError(DWORD error);

}  // namespace coredll::crt

// Pulled in by the linker (see CMakeLists.txt) so that every object of the archive is linked.
#define PPC_CRT_ANCHOR(name) extern "C" __attribute__((visibility("hidden"))) const char name = 0
