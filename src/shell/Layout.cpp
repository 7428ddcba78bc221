#include "shell/Layout.h"

#include "shell/AppState.h"
#include "shell/ShellConstants.h"

namespace {

// 1 from CE 5 on, where the windows leave the top rows to the battery strip.
int Ce5Step(UINT osVersion)
{
    return osVersion >= kCe5 ? 1 : 0;
}

// A 32-bit setting that counts only when it reads as exactly 1.
bool SystemSettingIsOne(HKEY root, LPCWSTR keyName, LPCWSTR valueName)
{
    HKEY key;
    if (RegOpenKeyExW(root, keyName, 0, 0, &key) != ERROR_SUCCESS) return false;
    DWORD value = 0;
    DWORD size = sizeof(value);
    bool one = RegQueryValueExW(key, valueName, nullptr, nullptr,
                                reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
               value == 1;
    RegCloseKey(key);
    return one;
}

void ReadClockStyle()
{
    if (SystemSettingIsOne(HKEY_LOCAL_MACHINE, kTaskbarSettingsKey, kLimitedClockValue)) {
        AppState.ClockStyle = 0;
        return;
    }
    AppState.ClockStyle = 1;
    if (SystemSettingIsOne(HKEY_CURRENT_USER, kShellSettingsKey, kAnalogClockValue))
        AppState.ClockStyle = 2;
}

// Width in pixels of the digital clock's text for the current time, in the screen's font.
int ClockTextWidth()
{
    WCHAR timeFormat[24];
    timeFormat[0] = 0;
    bool clock24 = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, timeFormat, 24) > 0 &&
                   timeFormat[0] == TEXT('1');

    SYSTEMTIME now;
    GetLocalTime(&now);
    int hour = clock24 ? now.wHour : (now.wHour + 11) % 12 + 1;

    WCHAR text[16];
    wsprintfW(text, TEXT("%d:%.2d"), hour, now.wMinute);

    SIZE extent = {0, 0};
    HDC screen = GetDC(nullptr);
    if (screen) {
        GetTextExtentExPointW(screen, text, lstrlenW(text), 0, nullptr, nullptr, &extent);
        ReleaseDC(nullptr, screen);
    }
    return extent.cx;
}

}  // namespace

Placement SmartButtonPlacement(int W, int H, int scale, UINT osVersion)
{
    const int v = Ce5Step(osVersion);
    return {W - 24 * scale, (H - 24 * scale) / 2 + scale * v, 24 * scale, 2 * scale * (12 - v)};
}

Placement BatteryStripPlacement(int W, int H, int scale, UINT osVersion)
{
    if (osVersion >= kCe5) return {0, 0, W, 2 * scale};
    return {W - 28 * scale, (H - 24 * scale) / 2, 4 * scale, 24 * scale};
}

Placement TaskBarPlacement(int W, int H, int scale, UINT osVersion, int reserve)
{
    const int v = Ce5Step(osVersion);
    int width = W - 2 * scale * (28 + v) - reserve;
    if (width < 0) width = 0;   // a taskbar too narrow for the bar leaves it empty
    return {scale * (26 + v), 2 * scale * v, width, H - 4 * scale * v};
}

int RightSideReserve()
{
    int mode = AppState.settings.taskBarMode;
    if (mode == 0) return 0;
    if (mode < 0 || mode > 4) mode = 2;   // only the settings dialog's five modes have a meaning

    const int s = AppState.displayScale;
    const int base = 21 * s * (mode - 1);
    if (AppState.ClockStyle == -1) ReadClockStyle();

    // Windows Mobile 6 shows a wider clock over the Today screen.
    if (AppState.osVersion >= kWm6) {
        HWND front = GetForegroundWindow();
        if (front && front == GetDesktopWindow()) return base + 38 * s;
    }
    if (AppState.ClockStyle == 2) return base + 38 * s;
    if (AppState.ClockStyle == 1) return base + (84 * ClockTextWidth()) / 100 + 28 * s;
    return base + 16 * s;
}

void Relayout()
{
    HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr);
    RECT client;
    if (!taskbar || !GetClientRect(taskbar, &client)) return;

    const int W = client.right;
    const int H = client.bottom;
    const int reserve = RightSideReserve();
    if (reserve == AppState.lastReserve && W == AppState.lastTaskbarWidth) return;

    const int s = AppState.displayScale;
    const UINT os = AppState.osVersion;
    const bool widthChanged = W != AppState.lastTaskbarWidth;
    if (widthChanged) {
        Placement p = SmartButtonPlacement(W, H, s, os);
        MoveWindow(AppState.smartButton.Handle(), p.x, p.y, p.width, p.height, FALSE);
        p = BatteryStripPlacement(W, H, s, os);
        MoveWindow(AppState.batteryStrip.Handle(), p.x, p.y, p.width, p.height, FALSE);
    }
    Placement bar = TaskBarPlacement(W, H, s, os, reserve);
    HWND barWindow = AppState.taskBarWindow.Handle();
    MoveWindow(barWindow, bar.x, bar.y, bar.width, bar.height, FALSE);

    // The moves repaint nothing, so the taskbar is asked to paint again where the windows stood
    // before: all of it when its width changed (a taskbar turned with the screen still shows the
    // button and the strip there), else where the bar stood. It is asked only now that every
    // window stands in its new place: the taskbar's painting leaves out its child windows where
    // they stand when it paints, so a paint that came between the request and a move would leave
    // what the move uncovered showing the moved window's old pixels.
    if (AppState.lastTaskbarWidth) {
        if (widthChanged) {
            InvalidateRect(taskbar, nullptr, TRUE);
            if (HWND button = AppState.smartButton.Handle()) InvalidateRect(button, nullptr, TRUE);
            if (HWND strip = AppState.batteryStrip.Handle()) InvalidateRect(strip, nullptr, TRUE);
        } else {
            const Placement& was = AppState.lastBar;
            RECT old = {was.x, was.y, was.x + was.width, was.y + was.height};
            InvalidateRect(taskbar, &old, TRUE);
        }
    }
    if (barWindow) InvalidateRect(barWindow, nullptr, TRUE);

    AppState.lastBar = bar;
    AppState.lastTaskbarWidth = W;
    AppState.lastReserve = reserve;
}
