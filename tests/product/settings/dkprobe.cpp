// A device program that runs dknob's settings operations on the device and reports under
// HKEY_CURRENT_USER\Software\DKProbe, for what no window of dknob shows:
//   load             LoadSettings; the six fields as "Field0" to "Field5"
//   save A B C D E F  SaveSettings of that record
//   autostart 0|1    SetAutoStart; "ShortcutExists" afterwards
#include <windows.h>

#include "settings/Settings.h"
#include "shell/AppState.h"

namespace {

HKEY g_report;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

// The next blank-separated number of the line, or 0.
LONG NextNumber(const WCHAR** p)
{
    while (**p == ' ') ++*p;
    bool negative = **p == '-';
    if (negative) ++*p;
    LONG n = 0;
    while (**p >= '0' && **p <= '9') n = n * 10 + (*(*p)++ - '0');
    return negative ? -n : n;
}

bool Starts(const WCHAR* line, const WCHAR* word, const WCHAR** rest)
{
    while (*word && *line == *word) {
        ++line;
        ++word;
    }
    *rest = line;
    return *word == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    AppState.instance = instance;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKProbe"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    const WCHAR* line = commandLine ? commandLine : TEXT("");
    const WCHAR* rest;
    if (Starts(line, TEXT("load"), &rest)) {
        LoadSettings();
        const LONG fields[] = {AppState.settings.smartButtonAction, AppState.settings.batteryShown,
                               AppState.settings.holdDelay, AppState.settings.keepTaskBarShown,
                               AppState.settings.taskBarMode,
                               AppState.settings.showTaskBarOnStart};
        const WCHAR* names[] = {TEXT("Field0"), TEXT("Field1"), TEXT("Field2"),
                                TEXT("Field3"), TEXT("Field4"), TEXT("Field5")};
        for (int i = 0; i < 6; ++i) Report(names[i], DWORD(fields[i]));
        return 0;
    }
    if (Starts(line, TEXT("save"), &rest)) {
        SettingsRecord& s = AppState.settings;
        s.smartButtonAction = NextNumber(&rest);
        s.batteryShown = NextNumber(&rest);
        s.holdDelay = NextNumber(&rest);
        s.keepTaskBarShown = NextNumber(&rest);
        s.taskBarMode = NextNumber(&rest);
        s.showTaskBarOnStart = NextNumber(&rest);
        SaveSettings();
        return 0;
    }
    if (Starts(line, TEXT("autostart"), &rest)) {
        SetAutoStart(NextNumber(&rest));
        Report(TEXT("ShortcutExists"), DWORD(StartupShortcutPath(nullptr)));
        return 0;
    }
    return 2;
}
