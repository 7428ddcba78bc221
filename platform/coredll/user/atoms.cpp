// Numbers programs agree on by name: registered window messages and clipboard formats share one
// device-wide table, as on the platform.
#include "../client.h"

using namespace coredll;

namespace {

UINT Register(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const proto::RegisterName::Reply r = Call(proto::RegisterName{ToText(name)});
    if (r.error) {
        SetLastError(r.error);
        return 0;
    }
    return UINT(r.id);
}

}  // namespace

extern "C" {

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) { return Register(name); }
UINT WINAPI RegisterClipboardFormatW(LPCWSTR name) { return Register(name); }

}  // extern "C"
