// Running a device program: its module, its command line and its exit code.
#include "../client.h"

#include <cstdlib>

namespace coredll {

void StartMainModule(void* dsoHandle);
void* ModuleBase(const void* address);

int RunMain(void* module, int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int))
{
    StartMainModule(module);
    std::u16string commandLine = Process().commandLine;
    int result = winMain(reinterpret_cast<HINSTANCE>(ModuleBase(module)), nullptr,
                         commandLine.data(), SW_SHOW);
    // Returning from WinMain ends the process the C runtime's way: the exit code is recorded,
    // then the program's static objects are destroyed, newest first, while the device still
    // answers.
    Call(proto::ExitProcess{UINT(result)});
    BeginProcessExit();
    std::exit(result & 0xFF);
}

}  // namespace coredll

extern "C" {

// The command line WinMain was given, without the program's name (as on CE).
LPWSTR WINAPI GetCommandLineW(void)
{
    return const_cast<LPWSTR>(coredll::Process().commandLine.c_str());
}

}  // extern "C"
