// pkfuncs.h - kernel services for device programs: KernelIoControl and the HAL control codes.
#pragma once

#include <windows.h>

// ---- Control codes ------------------------------------------------------------------------------
#define CTL_CODE(DeviceType, Function, Method, Access)                         \
    (((DWORD)(DeviceType) << 16) | ((DWORD)(Access) << 14) | ((DWORD)(Function) << 2) | \
     (DWORD)(Method))

#define METHOD_BUFFERED 0
#define METHOD_IN_DIRECT 1
#define METHOD_OUT_DIRECT 2
#define METHOD_NEITHER 3
#define FILE_ANY_ACCESS 0
#define FILE_READ_ACCESS 0x0001
#define FILE_WRITE_ACCESS 0x0002

#define FILE_DEVICE_HAL 0x00000101

#define IOCTL_HAL_GET_DEVICE_INFO CTL_CODE(FILE_DEVICE_HAL, 1, METHOD_BUFFERED, FILE_ANY_ACCESS)
// Soft reset: every process ends, the shell boots again; the registry and files survive.
#define IOCTL_HAL_REBOOT CTL_CODE(FILE_DEVICE_HAL, 15, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_HAL_GET_DEVICEID CTL_CODE(FILE_DEVICE_HAL, 21, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define IOCTL_PROCESSOR_INFORMATION CTL_CODE(FILE_DEVICE_HAL, 25, METHOD_BUFFERED, FILE_ANY_ACCESS)

#ifndef RC_INVOKED
static_assert(IOCTL_HAL_REBOOT == 0x0101003C, "IOCTL_HAL_REBOOT");

// SystemParametersInfo(SPI_GETPLATFORMTYPE / SPI_GETOEMINFO) go through winuser.h.
WINBASEAPI BOOL WINAPI KernelIoControl(DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize,
                                       LPVOID lpOutBuf, DWORD nOutBufSize,
                                       LPDWORD lpBytesReturned);
#endif  // RC_INVOKED
