// The registry API, on the server's registry.
//
// Reads are answered in the process. A key handle names a key by its root and path; what the
// process read of a key (whether it exists, and all its values) is kept per path and holds while
// the status page's registry counters stay as they were when it was read: the tree counter,
// which moves when any key is created or deleted, and the key's own counter, which moves when
// one of its values is set or deleted. Every write goes to the server, which moves the counters
// before it answers, so a read after a write of any process sees it at once. Operations that are
// not reads of values (writes, subkey enumeration, key information) open the key in the server
// on first use.
#include "../client.h"
#include "base/text.h"

#include <map>
#include <memory>

using namespace coredll;

namespace {

constexpr uint32_t kPredefinedBase = proto::kRootKeyBase;   // HKEY_CLASSES_ROOT .. HKEY_USERS
constexpr uint32_t kRootCount = proto::kRootKeyCount;
constexpr uint32_t kLocalKeyBase = 0x50000000;     // this process's key handles
constexpr uint32_t kMaxLocalKeys = 0x01000000;

struct Value {
    std::u16string name;     // as spelled when set
    std::u16string folded;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// What the process read of one key.
struct KeyEntry {
    uint32_t root = 0;
    std::u16string path;     // folded, components joined by one backslash
    bool read = false;
    uint64_t tree = 0;
    uint32_t error = 0;      // of the last read: 0 or why the key could not be opened
    uint32_t id = 0;         // the server's id of the key
    uint32_t keyGeneration = 0;
    bool complete = false;   // the values below are all the key's values
    std::vector<Value> values;
    int handles = 0;
};

struct KeyHandle {
    KeyEntry* entry = nullptr;   // null: a free slot
    uint32_t id = 0;             // the key this handle opened (0: not yet known)
    uint32_t server = 0;         // the server's handle, once one was needed
};

std::mutex g_lock;
std::map<std::u16string, std::unique_ptr<KeyEntry>, std::less<>> g_entries;   // root + path
std::vector<KeyHandle> g_handles;
std::vector<uint32_t> g_freeHandles;
thread_local std::u16string t_path;   // scratch, so that a hit allocates nothing

constexpr size_t kMaxEntries = 512;

bool IsRoot(HKEY key)
{
    uint32_t v = Wire(key);
    return uintptr_t(key) == v && v >= kPredefinedBase && v < kPredefinedBase + kRootCount;
}

KeyHandle* LocalKey(HKEY key)
{
    uintptr_t v = uintptr_t(key);
    if (v <= kLocalKeyBase || v > kLocalKeyBase + g_handles.size()) return nullptr;
    KeyHandle& h = g_handles[v - kLocalKeyBase - 1];
    return h.entry ? &h : nullptr;
}

// Appends the components of a subkey path to path (the root's number, then the components so
// far), folded and joined by single backslashes: empty components count for nothing, as in the
// server.
void AppendPath(std::u16string& path, LPCWSTR subKey)
{
    if (!subKey) return;
    bool start = true;
    for (const WCHAR* p = subKey; *p; ++p) {
        if (*p == u'\\') { start = true; continue; }
        if (start && path.size() > 1) path += u'\\';
        start = false;
        path += base::FoldCase(*p);
    }
}

bool Fresh(const KeyEntry& e)
{
    const proto::StatusPage* view = View();
    if (!view || !e.read) return false;
    if (__atomic_load_n(&view->registryTree, __ATOMIC_ACQUIRE) != e.tree) return false;
    if (e.error) return true;
    return __atomic_load_n(&view->registryKeys[e.id % proto::kViewRegistryKeys],
                           __ATOMIC_ACQUIRE) == e.keyGeneration;
}

void Refresh(KeyEntry& e)
{
    if (Fresh(e)) return;
    proto::RegRead::Reply r = Call(proto::RegRead{kPredefinedBase + e.root, e.path});
    e.read = true;
    e.tree = r.tree;
    e.error = r.error;
    e.id = r.key;
    e.keyGeneration = r.keyGeneration;
    e.complete = r.complete;
    e.values.clear();
    if (r.error || !r.complete) return;
    e.values.reserve(r.values.size());
    for (proto::RegValueRecord& v : r.values)
        e.values.push_back(Value{v.name, base::FoldedKey(v.name), v.type, std::move(v.data)});
}

// Forgets entries no handle holds once there are many.
void Trim()
{
    if (g_entries.size() <= kMaxEntries) return;
    std::erase_if(g_entries, [](const auto& e) { return e.second->handles == 0; });
}

// The entry of the key at root + path (t_path holds the key: the root's number, then the path).
KeyEntry& EntryFor(uint32_t root)
{
    auto it = g_entries.find(std::u16string_view(t_path));
    if (it != g_entries.end()) return *it->second;
    Trim();
    auto e = std::make_unique<KeyEntry>();
    e->root = root;
    e->path = t_path.substr(1);
    KeyEntry& ref = *e;
    g_entries.emplace(t_path, std::move(e));
    return ref;
}

// Puts the root and path of key + subKey into t_path; false if key is no key handle.
bool Compose(HKEY key, LPCWSTR subKey, uint32_t* root, uint32_t* keyError)
{
    *keyError = 0;
    t_path.clear();
    if (IsRoot(key)) {
        *root = Wire(key) - kPredefinedBase;
        t_path += char16_t(*root);
    } else if (KeyHandle* h = LocalKey(key)) {
        Refresh(*h->entry);
        if (h->entry->error || (h->id && h->id != h->entry->id)) *keyError = ERROR_KEY_DELETED;
        *root = h->entry->root;
        t_path += char16_t(*root);
        t_path += h->entry->path;
    } else {
        return false;
    }
    AppendPath(t_path, subKey);
    return true;
}

HKEY NewHandle(KeyEntry& entry, uint32_t server)
{
    uint32_t index;
    if (!g_freeHandles.empty()) {
        index = g_freeHandles.back();
        g_freeHandles.pop_back();
    } else {
        if (g_handles.size() >= kMaxLocalKeys) return nullptr;
        index = uint32_t(g_handles.size());
        g_handles.emplace_back();
    }
    g_handles[index] = KeyHandle{&entry, entry.error ? 0 : entry.id, server};
    ++entry.handles;
    return FromWire<HKEY>(kLocalKeyBase + index + 1);
}

// The server's handle for a key handle, opened on first use; 0 with *error set when the key is
// gone or the handle is none.
uint32_t ServerKey(HKEY key, LONG* error)
{
    *error = ERROR_SUCCESS;
    if (IsRoot(key)) return Wire(key);
    KeyHandle* h = LocalKey(key);
    if (!h) {
        *error = ERROR_INVALID_HANDLE;
        return 0;
    }
    if (h->server) return h->server;
    proto::RegOpen::Reply r =
        Call(proto::RegOpen{kPredefinedBase + h->entry->root, h->entry->path, 0});
    if (r.error) {
        *error = r.error == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : LONG(r.error);
        return 0;
    }
    h->server = r.key;
    return h->server;
}

// The key's entry, read again if it changed; null with *error set when the key is gone.
KeyEntry* ReadKey(HKEY key, LONG* error)
{
    *error = ERROR_SUCCESS;
    KeyEntry* e = nullptr;
    KeyHandle* h = nullptr;
    if (IsRoot(key)) {
        t_path.assign(1, char16_t(Wire(key) - kPredefinedBase));
        e = &EntryFor(Wire(key) - kPredefinedBase);
    } else if ((h = LocalKey(key))) {
        e = h->entry;
    } else {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    Refresh(*e);
    if (e->error) {
        *error = h ? ERROR_KEY_DELETED : LONG(e->error);
        return nullptr;
    }
    if (h && !h->id) h->id = e->id;
    if (h && h->id != e->id) {
        *error = ERROR_KEY_DELETED;
        return nullptr;
    }
    return e;
}

const Value* FindValue(const KeyEntry& e, LPCWSTR name)
{
    for (const Value& v : e.values) {
        size_t i = 0;
        const WCHAR* p = name ? name : u"";
        for (; i < v.folded.size() && p[i]; ++i)
            if (base::FoldCase(p[i]) != v.folded[i]) break;
        if (i == v.folded.size() && !p[i]) return &v;
    }
    return nullptr;
}

LONG Open(HKEY key, LPCWSTR subKey, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_lock);
    uint32_t root, keyError;
    if (!Compose(key, subKey, &root, &keyError)) return ERROR_INVALID_HANDLE;
    if (keyError) return LONG(keyError);
    KeyEntry& e = EntryFor(root);
    Refresh(e);
    if (e.error) return LONG(e.error);
    *result = NewHandle(e, 0);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

extern "C" {

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return Open(key, subKey, result);
}

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                            LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (!subKey || !result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard lock(g_lock);
    LONG error;
    uint32_t parent = ServerKey(key, &error);
    if (!parent) return error;
    proto::RegOpen::Reply r = Call(proto::RegOpen{parent, ToText(subKey), 1});
    if (r.error) return LONG(r.error);
    uint32_t root, keyError;
    Compose(key, subKey, &root, &keyError);
    KeyEntry& e = EntryFor(root);
    Refresh(e);
    *result = NewHandle(e, r.key);
    if (!*result) {
        Call(proto::RegClose{r.key});
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (disposition) *disposition = r.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key)
{
    if (IsRoot(key)) return ERROR_SUCCESS;   // closing a predefined key is harmless
    uint32_t server = 0;
    {
        std::lock_guard lock(g_lock);
        KeyHandle* h = LocalKey(key);
        if (!h) return ERROR_INVALID_HANDLE;
        server = h->server;
        --h->entry->handles;
        *h = KeyHandle{};
        g_freeHandles.push_back(uint32_t(uintptr_t(key) - kLocalKeyBase - 1));
    }
    if (server) Call(proto::RegClose{server});
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::unique_lock lock(g_lock);
    LONG error;
    KeyEntry* e = ReadKey(key, &error);
    if (!e) return error;
    uint32_t valueType, valueSize;
    const uint8_t* bytes;
    proto::RegQueryValue::Reply r;
    if (e->complete) {
        const Value* v = FindValue(*e, name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        valueType = v->type;
        valueSize = uint32_t(v->data.size());
        bytes = v->data.data();
    } else {
        // A key too large to keep: the value is asked for.
        uint32_t server = ServerKey(key, &error);
        if (!server) return error;
        lock.unlock();
        r = Call(proto::RegQueryValue{server, ToText(name), data ? *size : 0});
        if (r.error && r.error != ERROR_MORE_DATA) return LONG(r.error);
        valueType = r.type;
        valueSize = r.size;
        bytes = r.data.data();
        if (data && r.data.size() < r.size) bytes = nullptr;
    }
    if (type) *type = valueType;
    if (!data) {
        // Only the size was asked for.
        if (size) *size = valueSize;
        return ERROR_SUCCESS;
    }
    DWORD have = *size;
    *size = valueSize;
    if (valueSize > have || !bytes) return ERROR_MORE_DATA;
    std::memcpy(data, bytes, valueSize);
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (size && !data) return ERROR_INVALID_PARAMETER;
    LONG error;
    uint32_t server;
    {
        std::lock_guard lock(g_lock);
        if (!(server = ServerKey(key, &error))) return error;
    }
    proto::RegSetValue req{server, ToText(name), type, proto::Bytes(data, data + size)};
    return LONG(Call(req).error);
}

LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name)
{
    LONG error;
    uint32_t server;
    {
        std::lock_guard lock(g_lock);
        if (!(server = ServerKey(key, &error))) return error;
    }
    return LONG(Call(proto::RegDeleteValue{server, ToText(name)}).error);
}

LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    LONG error;
    uint32_t server;
    {
        std::lock_guard lock(g_lock);
        if (!(server = ServerKey(key, &error))) return error;
    }
    return LONG(Call(proto::RegDeleteKey{server, subKey}).error);
}

LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD,
                          LPWSTR className, LPDWORD classChars, PFILETIME lastWrite)
{
    if (!name || !nameChars) return ERROR_INVALID_PARAMETER;
    LONG error;
    uint32_t server;
    {
        std::lock_guard lock(g_lock);
        if (!(server = ServerKey(key, &error))) return error;
    }
    proto::RegEnumKey::Reply r = Call(proto::RegEnumKey{server, index});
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
    std::unique_lock lock(g_lock);
    LONG error;
    KeyEntry* e = ReadKey(key, &error);
    if (!e) return error;
    const std::u16string* valueName;
    uint32_t valueType;
    const std::vector<uint8_t>* bytes;
    proto::RegEnumValue::Reply r;
    if (e->complete) {
        if (index >= e->values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = e->values[index];
        valueName = &v.name;
        valueType = v.type;
        bytes = &v.data;
    } else {
        uint32_t server = ServerKey(key, &error);
        if (!server) return error;
        lock.unlock();
        r = Call(proto::RegEnumValue{server, index});
        if (r.error) return LONG(r.error);
        valueName = &r.name;
        valueType = r.type;
        bytes = &r.data;
    }
    if (valueName->size() + 1 > *nameChars) return ERROR_MORE_DATA;
    *nameChars = DWORD(CopyOut(*valueName, name, int(*nameChars)));
    if (type) *type = valueType;
    if (size) {
        DWORD have = *size;
        *size = DWORD(bytes->size());
        if (data) {
            if (bytes->size() > have) return ERROR_MORE_DATA;
            std::memcpy(data, bytes->data(), bytes->size());
        }
    }
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classChars, LPDWORD,
                             LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen,
                             LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                             LPDWORD securityDescriptor, PFILETIME lastWrite)
{
    LONG error;
    uint32_t server;
    {
        std::lock_guard lock(g_lock);
        if (!(server = ServerKey(key, &error))) return error;
    }
    proto::RegQueryInfo::Reply r = Call(proto::RegQueryInfo{server});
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
