// Where the program keeps what it remembers: its registry key and the auto-start shortcut.
// The setup library removes both when the program is uninstalled.
#pragma once

#include <windows.h>

// Under HKEY_CURRENT_USER.
const WCHAR kProgramKey[] = TEXT("Software\\Velmora\\DeftKnob");
const WCHAR kSettingsValue[] = TEXT("Settings");

// Appended to the startup folder's path.
const WCHAR kStartupShortcutName[] = TEXT("\\Deft Knob.lnk");
