// nsturnoff: the shell's turn-off tool. It switches the device off (the screen goes dark, the
// programs keep running, the next tap or key wakes it) and ends. It has no window.
#include <windows.h>

extern "C" BOOL WINAPI PpcPowerOff(void);   // the client library's off switch

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    if (PpcPowerOff()) return 0;
    // The power key does the same on a device whose off switch is not reachable.
    keybd_event(VK_OFF, 0, 0, 0);
    keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP, 0);
    return 0;
}
