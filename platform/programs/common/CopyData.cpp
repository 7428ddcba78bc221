// Text by WM_COPYDATA.
#include "common/CopyData.h"

namespace programs {

LRESULT SendTextCopyData(HWND to, ULONG_PTR request, const std::u16string& text)
{
    COPYDATASTRUCT data = {};
    data.dwData = request;
    data.cbData = DWORD((text.size() + 1) * sizeof(WCHAR));
    data.lpData = const_cast<char16_t*>(text.c_str());
    return SendMessageW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

bool TextFromCopyData(const COPYDATASTRUCT* data, ULONG_PTR request, DWORD maxBytes,
                      std::u16string* text)
{
    if (!data || data->dwData != request || data->cbData > maxBytes ||
        (data->cbData && !data->lpData))
        return false;
    const WCHAR* chars = static_cast<const WCHAR*>(data->lpData);
    *text = chars ? std::u16string(chars, wcsnlen(chars, data->cbData / sizeof(WCHAR))) : u"";
    return true;
}

}  // namespace programs
