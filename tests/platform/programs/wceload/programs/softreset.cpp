// Soft-resets the device, as a program on a real one does: KernelIoControl(IOCTL_HAL_REBOOT).
// Exits with 1 if the call is refused; on success the reset ends this process with the others.
#include <windows.h>
#include <pkfuncs.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    if (!KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr)) return 1;
    Sleep(INFINITE);  // the reset ends every process
    return 0;
}
