// The start-up object linked into every device executable: main() hands the program to the
// client library, which runs WinMain and ends the process with its result.
#include <windows.h>

extern "C" void* __dso_handle;

namespace coredll {
int RunMain(void* module, int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int));
}

int main()
{
    return coredll::RunMain(&__dso_handle, WinMain);
}
