// The system's caption colour and where CE before version 5 keeps it.
#pragma once

#include <windows.h>

// Red 16, green 85, blue 181: used when the registry holds no caption colour.
const COLORREF kDefaultCaptionColour = RGB(16, 85, 181);

// Under HKEY_LOCAL_MACHINE; the caption colour is the value named by this number.
const WCHAR kColourKey[] = TEXT("Software\\Microsoft\\Color");
const int kCaptionColourValue = 8;
