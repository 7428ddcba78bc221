// Text handed from one program to another's window by WM_COPYDATA: dwData names the request,
// lpData is the UTF-16 text with its terminating NUL, cbData its size in bytes. This is how a
// second start of a program passes its argument to the one already running.
#pragma once

#include <windows.h>

#include <string>

namespace programs {

// Sends text to the window (SendMessageW, so it has been handled on return).
inline LRESULT SendTextCopyData(HWND to, ULONG_PTR request, const std::u16string& text)
{
    COPYDATASTRUCT data = {};
    data.dwData = request;
    data.cbData = DWORD((text.size() + 1) * sizeof(WCHAR));
    data.lpData = const_cast<char16_t*>(text.c_str());
    return SendMessageW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// The text of a WM_COPYDATA sent so, up to its first NUL within cbData. False for another
// request, more than maxBytes, or a size without data: the data came from another process and
// is not trusted.
bool TextFromCopyData(const COPYDATASTRUCT* data, ULONG_PTR request, DWORD maxBytes,
                      std::u16string* text);

}  // namespace programs
