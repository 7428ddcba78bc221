// Messages for a debugger: there is none on the device, so they go to the program's error output,
// which the device keeps in its log.
#include "../client.h"

#include <csignal>
#include <string>
#include <unistd.h>

#include "base/text.h"

using namespace coredll;

extern "C" {

void WINAPI OutputDebugStringW(LPCWSTR text)
{
    if (!text) return;
    std::string line = base::Utf16ToUtf8(Process().imageName) + ": " + base::Utf16ToUtf8(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    (void)!write(2, line.data(), line.size());
}

// Without a debugger to stop in, the break ends the program the way an unhandled breakpoint
// does.
void WINAPI DebugBreak(void) { std::raise(SIGTRAP); }

}  // extern "C"
