// The per-thread last error and CloseHandle for file handles, for tests that link the shell's
// file-level code with the file API alone instead of the whole client library.
#include <winbase.h>

#include "file.h"

namespace {
thread_local DWORD t_lastError = 0;
}

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
DWORD WINAPI GetLastError(void) { return t_lastError; }
BOOL WINAPI CloseHandle(HANDLE h) { return coredll::CloseLocalFileHandle(h) ? TRUE : FALSE; }
