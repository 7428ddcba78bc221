// The shell's hook to name its desktop window. Not part of the SDK: only the device's own
// shell declares and calls it.
#include "../client.h"

extern "C" __attribute__((visibility("default"))) BOOL WINAPI PpcSetDesktopWindow(HWND hwnd)
{
    proto::Status r = coredll::Call(proto::SetDesktop{coredll::Wire(hwnd)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}
