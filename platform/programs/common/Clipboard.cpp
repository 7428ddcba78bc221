// Text to the clipboard.
#include "common/Clipboard.h"

#include <cstring>

namespace programs {

bool SetClipboardText(HWND owner, const std::u16string& text)
{
    size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    HLOCAL mem = LocalAlloc(LPTR, bytes);
    if (!mem) return false;
    memcpy(mem, text.c_str(), bytes);
    if (!OpenClipboard(owner)) {
        LocalFree(mem);
        return false;
    }
    EmptyClipboard();
    bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    if (!ok) LocalFree(mem);   // the clipboard took it only on success
    CloseClipboard();
    return ok;
}

}  // namespace programs
