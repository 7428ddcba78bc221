#include "settings/Settings.h"

#include "settings/SettingsConstants.h"
#include "shell/AppState.h"

#include <string.h>

void LoadSettings()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, 0, &key) != ERROR_SUCCESS) return;

    // A value of another type or size is not ours: all six fields come from it, or none.
    BYTE stored[kSettingsRecordSize];
    DWORD type = 0;
    DWORD size = sizeof(stored);
    if (RegQueryValueExW(key, kSettingsValue, nullptr, &type, stored, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == kSettingsRecordSize)
        memcpy(&AppState.settings, stored, kSettingsRecordSize);
    RegCloseKey(key);
}

void SaveSettings()
{
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, 0, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kSettingsValue, 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(&AppState.settings), kSettingsRecordSize);
    RegCloseKey(key);
}

void ApplySettings()
{
    const SettingsRecord& settings = AppState.settings;
    AppState.taskBarWindow.Show(settings.showTaskBarOnStart);
    AppState.batteryStrip.Show(settings.batteryShown);
    AppState.holdDelay = settings.holdDelay;
    AppState.smartButton.action = settings.smartButtonAction;
}

void SetTaskBarShown(BOOL flag)
{
    AppState.ClockStyle = -1;
    AppState.taskBarWindow.Show(flag);
}

BOOL IsTaskBarShown()
{
    return AppState.taskBarWindow.IsShown();
}

void HideTaskBarAfterSwitch()
{
    if (!AppState.settings.keepTaskBarShown) AppState.taskBarWindow.Show(FALSE);
}
