#include "shell/AppState.h"

namespace {

int ReadScreenDpi()
{
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

AppStateRecord AppState;

// Runs during static initialisation: the scale and the version are known before the members
// after them, the window objects, are constructed.
AppStateRecord::AppStateRecord()
    : screenDpi(ReadScreenDpi()),
      displayScale(DisplayScaleForDpi(screenDpi)),
      osVersion(ReadOsVersionNumber()),
      taskList(kTaskListCapacity, AppFlagsFilter)
{
}

int ScreenDpi()
{
    if (AppState.screenDpi == 0) AppState.screenDpi = ReadScreenDpi();
    return AppState.screenDpi;
}

int DisplayScaleForDpi(int dpi)
{
    return dpi == 192 ? 2 : 1;
}

UINT ReadOsVersionNumber()
{
    OSVERSIONINFOW version;
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) return 0;
    return version.dwMajorVersion * 100 + version.dwMinorVersion;
}
