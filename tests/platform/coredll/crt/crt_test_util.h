// Helpers for the runtime's tests: UTF-16 text shown as UTF-8 in failure messages.
#pragma once

#include <windows.h>

#include "base/text.h"

#include <string>

inline std::string U8(const WCHAR* s) { return s ? base::Utf16ToUtf8(s) : std::string("<null>"); }
inline std::string U8(const std::u16string& s) { return base::Utf16ToUtf8(s); }
