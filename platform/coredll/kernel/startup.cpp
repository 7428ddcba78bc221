// Running a device program: its module, its command line and its exit code.
#include "../client.h"

namespace coredll {

void StartMainModule(void* dsoHandle);
void* ModuleBase(const void* address);

int RunMain(void* module, int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int))
{
    StartMainModule(module);
    std::u16string commandLine = Process().commandLine;
    int result = winMain(reinterpret_cast<HINSTANCE>(ModuleBase(module)), nullptr,
                         commandLine.data(), SW_SHOW);
    ExitProcess(UINT(result));
}

}  // namespace coredll
