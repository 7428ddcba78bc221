// Starting programs.
#include "common/Process.h"

namespace programs {

bool StartProgram(const WCHAR* image, const WCHAR* args)
{
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(image, args && *args ? args : nullptr, nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, nullptr, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace programs
