// Text by WM_COPYDATA, as the receiver takes it (the sender's half is in the header).
#include "common/CopyData.h"

namespace programs {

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
