// The registry API, on the server's registry.
#include "../client.h"

using namespace coredll;

namespace {

uint32_t Key(HKEY key) { return Wire(key); }

LONG Open(HKEY key, LPCWSTR subKey, bool create, PHKEY result, LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    proto::RegOpen::Reply r = Call(proto::RegOpen{Key(key), ToText(subKey), uint8_t(create ? 1 : 0)});
    if (r.error) return LONG(r.error);
    *result = FromWire<HKEY>(r.key);
    if (disposition) *disposition = r.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return Open(key, subKey, false, result, nullptr);
}

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                            LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return Open(key, subKey, true, result, disposition);
}

LONG WINAPI RegCloseKey(HKEY key) { return LONG(Call(proto::RegClose{Key(key)}).error); }

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    proto::RegQueryValue req{Key(key), ToText(name), data ? *size : 0};
    proto::RegQueryValue::Reply r = Call(req);
    if (r.error && r.error != ERROR_MORE_DATA) return LONG(r.error);
    if (type) *type = r.type;
    if (!data) {
        // Only the size was asked for.
        if (size) *size = r.size;
        return ERROR_SUCCESS;
    }
    *size = r.size;
    if (r.error) return ERROR_MORE_DATA;
    std::memcpy(data, r.data.data(), std::min<size_t>(r.data.size(), r.size));
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (size && !data) return ERROR_INVALID_PARAMETER;
    proto::RegSetValue req{Key(key), ToText(name), type, proto::Bytes(data, data + size)};
    return LONG(Call(req).error);
}

LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return LONG(Call(proto::RegDeleteValue{Key(key), ToText(name)}).error);
}

LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return LONG(Call(proto::RegDeleteKey{Key(key), subKey}).error);
}

LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD,
                          LPWSTR className, LPDWORD classChars, PFILETIME lastWrite)
{
    if (!name || !nameChars) return ERROR_INVALID_PARAMETER;
    proto::RegEnumKey::Reply r = Call(proto::RegEnumKey{Key(key), index});
    if (r.error) return LONG(r.error);
    if (r.name.size() + 1 > *nameChars) return ERROR_MORE_DATA;
    *nameChars = DWORD(CopyOut(r.name, name, int(*nameChars)));
    if (className && classChars && *classChars) className[0] = 0;
    if (classChars) *classChars = 0;
    if (lastWrite) *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

LONG WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD,
                          LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (!name || !nameChars) return ERROR_INVALID_PARAMETER;
    proto::RegEnumValue::Reply r = Call(proto::RegEnumValue{Key(key), index});
    if (r.error) return LONG(r.error);
    if (r.name.size() + 1 > *nameChars) return ERROR_MORE_DATA;
    *nameChars = DWORD(CopyOut(r.name, name, int(*nameChars)));
    if (type) *type = r.type;
    if (size) {
        DWORD have = *size;
        *size = DWORD(r.data.size());
        if (data) {
            if (r.data.size() > have) return ERROR_MORE_DATA;
            std::memcpy(data, r.data.data(), r.data.size());
        }
    }
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classChars, LPDWORD,
                             LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen,
                             LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                             LPDWORD securityDescriptor, PFILETIME lastWrite)
{
    proto::RegQueryInfo::Reply r = Call(proto::RegQueryInfo{Key(key)});
    if (r.error) return LONG(r.error);
    if (className && classChars && *classChars) className[0] = 0;
    if (classChars) *classChars = 0;
    if (subKeys) *subKeys = r.subKeys;
    if (maxSubKeyLen) *maxSubKeyLen = r.maxSubKeyLen;
    if (maxClassLen) *maxClassLen = 0;
    if (values) *values = r.values;
    if (maxValueNameLen) *maxValueNameLen = r.maxValueNameLen;
    if (maxValueLen) *maxValueLen = r.maxValueLen;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWrite) *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

LONG WINAPI RegFlushKey(HKEY) { return ERROR_SUCCESS; }   // the server saves on its own

}  // extern "C"
