// The last-error slot the client library keeps per thread, for tests that link parts of the
// library on their own.
#include <winbase.h>

namespace {
thread_local DWORD t_lastError = 0;
}

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
DWORD WINAPI GetLastError(void) { return t_lastError; }
