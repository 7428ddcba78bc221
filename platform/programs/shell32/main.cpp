// The device's shell, \Windows\shell32.exe, started by the system at boot: the taskbar, the
// desktop, and the programs of the StartUp folder. It runs until the device shuts down.
#include <windows.h>

#include "Desktop.h"
#include "Launch.h"
#include "Shell.h"
#include "TaskBar.h"
#include "common/Window.h"

// The system's hook for naming the desktop window; the shell is its only caller, so it is
// declared here rather than in an SDK header.
extern "C" BOOL WINAPI PpcSetDesktopWindow(HWND hwnd);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    // One shell per device.
    if (FindWindowW(shell::kTaskBarClass, nullptr)) return 1;

    HWND taskBar = shell::TaskBar::Instance().Create(instance);
    HWND desktop = shell::Desktop::Instance().Create(instance);
    if (!taskBar || !desktop || !PpcSetDesktopWindow(desktop)) return 1;

    shell::LaunchStartUp();
    return programs::RunMessageLoop();
}
