// The screen's metrics and the shell's fonts.
#include "Shell.h"

#include "common/Window.h"

namespace shell {

const Metrics& GetMetrics()
{
    static Metrics metrics = [] {
        Metrics m;
        HDC screen = GetDC(nullptr);
        m.scale = GetDeviceCaps(screen, LOGPIXELSX) == 192 ? 2 : 1;
        ReleaseDC(nullptr, screen);
        m.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        m.screenHeight = GetSystemMetrics(SM_CYSCREEN);
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof(version);
        if (GetVersionExW(&version))
            m.osVersion = int(version.dwMajorVersion * 100 + version.dwMinorVersion);
        return m;
    }();
    // The screen turns while the device runs.
    metrics.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    metrics.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    return metrics;
}

HFONT CreateShellFont(int baseHeight, bool bold)
{
    return programs::CreateTahomaFont(Scaled(baseHeight), bold ? FW_BOLD : FW_NORMAL);
}

}  // namespace shell
