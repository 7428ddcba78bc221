// Putting text on the clipboard, as CF_UNICODETEXT in memory the clipboard then owns.
#pragma once

#include <windows.h>

#include <string>

namespace programs {

// Replaces the clipboard's contents with text; false (the clipboard as it was) when it is
// busy or there is no memory.
bool SetClipboardText(HWND owner, const std::u16string& text);

}  // namespace programs
