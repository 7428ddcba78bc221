// The clipboard: data kept by the server, handed out as local memory.
#include "../client.h"

#include <cstring>
#include <map>

using namespace coredll;

namespace {

// What GetClipboardData handed out; freed when the clipboard is closed or emptied, as the
// system owns it.
thread_local std::map<UINT, HLOCAL> t_handedOut;

void FreeHandedOut()
{
    for (auto& [f, h] : t_handedOut) LocalFree(h);
    t_handedOut.clear();
}

proto::Clipboard::Reply Clip(proto::ClipAction action, HWND hwnd = nullptr, UINT format = 0,
                             proto::Bytes data = {})
{
    proto::Clipboard req{action, Wire(hwnd), format, std::move(data)};
    return Call(req);
}

}  // namespace

extern "C" {

BOOL WINAPI OpenClipboard(HWND owner)
{
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Open, owner);
    if (r.error) { SetLastError(r.error); return FALSE; }
    return TRUE;
}

BOOL WINAPI CloseClipboard(void)
{
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Close);
    FreeHandedOut();
    if (r.error) { SetLastError(r.error); return FALSE; }
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void)
{
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Empty);
    FreeHandedOut();
    if (r.error) { SetLastError(r.error); return FALSE; }
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE mem)
{
    if (!mem) { SetLastError(ERROR_INVALID_PARAMETER); return nullptr; }
    size_t size = LocalSize(mem);
    const uint8_t* p = static_cast<const uint8_t*>(mem);
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Set, nullptr, format, proto::Bytes(p, p + size));
    if (r.error) { SetLastError(r.error); return nullptr; }
    LocalFree(mem);   // the clipboard owns the data now
    return mem;
}

HANDLE WINAPI GetClipboardData(UINT format)
{
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Get, nullptr, format);
    if (r.error) { SetLastError(r.error); return nullptr; }
    if (auto it = t_handedOut.find(format); it != t_handedOut.end()) {
        LocalFree(it->second);
        t_handedOut.erase(it);
    }
    HLOCAL h = LocalAlloc(LPTR, r.data.size() + 2);   // room for a terminator if text lacks one
    if (!h) return nullptr;
    std::memcpy(h, r.data.data(), r.data.size());
    t_handedOut[format] = h;
    return h;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format)
{
    for (uint32_t f : Clip(proto::ClipAction::Formats).formats)
        if (f == format) return TRUE;
    return FALSE;
}

int WINAPI CountClipboardFormats(void) { return int(Clip(proto::ClipAction::Formats).formats.size()); }

UINT WINAPI EnumClipboardFormats(UINT format)
{
    proto::Clipboard::Reply r = Clip(proto::ClipAction::Enumerate);
    if (r.error) { SetLastError(r.error); return 0; }
    SetLastError(ERROR_SUCCESS);   // 0 from here means no more formats
    const std::vector<uint32_t>& formats = r.formats;
    if (format == 0) return formats.empty() ? 0 : formats[0];
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == format) return i + 1 < formats.size() ? formats[i + 1] : 0;
    return 0;
}

}  // extern "C"
