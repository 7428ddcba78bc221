// Writes its command line to the device log with OutputDebugStringW and ends with exit code 7.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    OutputDebugStringW(commandLine);
    return 7;
}
