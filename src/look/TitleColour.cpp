#include "look/TitleColour.h"

#include "look/LookConstants.h"
#include "shell/AppState.h"

COLORREF QueryTitleColour(BOOL forceReread)
{
    if (AppState.osVersion >= kCe5) return GetSysColor(COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG);

    if (AppState.captionColourCache != 0 && !forceReread) return AppState.captionColourCache;
    AppState.captionColourCache = kDefaultCaptionColour;

    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kColourKey, 0, 0, &key) != ERROR_SUCCESS)
        return AppState.captionColourCache;
    WCHAR name[12];
    wsprintfW(name, TEXT("%d"), kCaptionColourValue);
    // Four bytes, lowest first, whatever type they are stored as; anything else keeps the
    // default.
    DWORD colour = 0;
    DWORD size = sizeof(colour);
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&colour), &size) ==
            ERROR_SUCCESS &&
        size == sizeof(colour))
        AppState.captionColourCache = colour;
    RegCloseKey(key);
    return AppState.captionColourCache;
}

int RefreshTitleColour()
{
    const COLORREF colour = QueryTitleColour(TRUE);
    if (colour == AppState.titleColour) return 0;

    AppState.titleColour = colour;
    if (AppState.titleBrush) DeleteObject(AppState.titleBrush);
    AppState.titleBrush = CreateSolidBrush(colour);

    const HWND windows[] = {AppState.smartButton.Handle(), AppState.batteryStrip.Handle(),
                            AppState.taskBarWindow.Handle()};
    for (HWND window : windows) {
        // A null handle would repaint every window of the system.
        if (window) InvalidateRect(window, nullptr, TRUE);
    }
    return 1;
}
