// Module resources: the table of embedded .res images and the resource functions of the API
// (FindResourceW, LoadResource, LockResource, SizeofResource, FreeResource, LoadStringW).
//
// A module is known by two addresses: the handle its registration names (its __dso_handle) and
// the base address it is loaded at, which the loader functions hand out as HMODULE/HINSTANCE.
// Either finds its resources.
//
// Resources never leave the module's read-only data: a resource handle (HRSRC) is the address
// of the parsed entry, the loaded resource (HGLOBAL) the address of its data, as on CE where
// LoadResource and LockResource hand out pointers into the mapped image.
#include "kernel/resource.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "res/string_table.h"

namespace coredll {

namespace {

// Longest resource name read from a caller's string.
constexpr size_t kMaxNameChars = 4096;

struct Module {
    void* handle = nullptr;
    void* base = nullptr;  // the load address of the object holding `handle`, if known
    std::span<const uint8_t> bytes;
    std::optional<res::ResourceFile> file;  // empty when the embedded image did not parse
};

class Registry {
public:
    void Register(void* handle, std::span<const uint8_t> bytes)
    {
        auto module = std::make_unique<Module>();
        module->handle = handle;
        Dl_info info{};
        if (dladdr(handle, &info))
            module->base = info.dli_fbase;
        module->bytes = bytes;
        module->file = res::ResourceFile::Parse(bytes);
        std::lock_guard lock(m_mutex);
        for (auto& existing : m_modules) {
            if (existing->handle == handle) {
                existing = std::move(module);
                return;
            }
        }
        m_modules.push_back(std::move(module));
    }

    void Unregister(void* handle)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_modules, [&](const auto& m) { return m->handle == handle; });
        if (m_main == handle)
            m_main = nullptr;
    }

    void SetMain(void* handle)
    {
        std::lock_guard lock(m_mutex);
        m_main = handle;
    }

    void* Main()
    {
        std::lock_guard lock(m_mutex);
        if (m_main)
            return m_main;
        for (const auto& m : m_modules) {
            if (InMainExecutable(m->handle))
                return m->handle;
        }
        return nullptr;
    }

    // A module's parsed file, by either of its addresses (its handle first). The pointer
    // stays valid until the module is unloaded.
    const res::ResourceFile* File(void* handle)
    {
        std::lock_guard lock(m_mutex);
        const Module* found = nullptr;
        for (const auto& m : m_modules) {
            if (m->handle == handle) {
                found = m.get();
                break;
            }
            if (!found && m->base == handle)
                found = m.get();
        }
        return found && found->file ? &*found->file : nullptr;
    }

    // The entry a resource handle names, if it is one this table handed out.
    const res::Entry* Entry(const void* hrsrc)
    {
        auto p = reinterpret_cast<uintptr_t>(hrsrc);
        std::lock_guard lock(m_mutex);
        for (const auto& m : m_modules) {
            if (!m->file)
                continue;
            const auto& entries = m->file->Entries();
            if (entries.empty())
                continue;
            auto begin = reinterpret_cast<uintptr_t>(entries.data());
            size_t bytes = entries.size() * sizeof(res::Entry);
            if (p >= begin && p - begin < bytes && (p - begin) % sizeof(res::Entry) == 0)
                return reinterpret_cast<const res::Entry*>(hrsrc);
        }
        return nullptr;
    }

    // The resource whose data holds `p`, in any module.
    const res::Entry* EntryContaining(const void* p)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& m : m_modules) {
            if (!m->file)
                continue;
            if (const res::Entry* entry = m->file->EntryContaining(p))
                return entry;
        }
        return nullptr;
    }

private:
    static bool InMainExecutable(const void* address)
    {
        // The first object dl_iterate_phdr reports is the main program.
        struct Query {
            uintptr_t address;
            bool first = true;
            bool inside = false;
        } query{reinterpret_cast<uintptr_t>(address)};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                auto* q = static_cast<Query*>(data);
                if (!q->first)
                    return 1;
                q->first = false;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const auto& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_LOAD)
                        continue;
                    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                    if (q->address >= start && q->address - start < ph.p_memsz)
                        q->inside = true;
                }
                return 1;
            },
            &query);
        return query.inside;
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Module>> m_modules;
    void* m_main = nullptr;
};

// Never destroyed: modules unregister from their static destructors, which may run after this
// library's own.
Registry& Modules()
{
    static Registry* registry = new Registry;
    return *registry;
}

void* Resolve(HMODULE module)
{
    return module ? static_cast<void*>(module) : MainModule();
}

// The module's resources, or null with ERROR_RESOURCE_DATA_NOT_FOUND.
const res::ResourceFile* FileOrError(HMODULE module)
{
    const res::ResourceFile* file = ModuleResources(module);
    if (!file)
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return file;
}

const res::Entry* Find(HMODULE module, const res::ResId& name, const res::ResId& type)
{
    const res::ResourceFile* file = FileOrError(module);
    if (!file)
        return nullptr;
    if (!file->HasType(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const res::Entry* entry = file->Find(type, name);
    if (!entry)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return entry;
}

// The bytes of an in-memory template: within its resource when it lies in one.
std::span<const uint8_t> TemplateBytes(const void* tmpl)
{
    auto* p = static_cast<const uint8_t*>(tmpl);
    if (const res::Entry* entry = Modules().EntryContaining(p)) {
        size_t offset = static_cast<size_t>(p - entry->data.data());
        return entry->data.subspan(offset);
    }
    return {p, kMaxInMemoryTemplate};
}

// A template given in memory: its bytes, or ERROR_INVALID_PARAMETER for none.
std::optional<std::span<const uint8_t>> MemoryTemplate(const void* tmpl)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return TemplateBytes(tmpl);
}

// What loading and parsing menu and dialog templates share: no bytes (the error is set) give
// nothing, and bytes that do not parse are ERROR_INVALID_DATA.
template <class T>
std::optional<T> ParseTemplate(std::optional<std::span<const uint8_t>> bytes,
                               std::optional<T> (*parse)(std::span<const uint8_t>, std::string*))
{
    if (!bytes)
        return std::nullopt;
    std::optional<T> parsed = parse(*bytes, nullptr);
    if (!parsed)
        SetLastError(ERROR_INVALID_DATA);
    return parsed;
}

}  // namespace

void SetMainModule(void* module) { Modules().SetMain(module); }

void* MainModule() { return Modules().Main(); }

const res::ResourceFile* ModuleResources(HMODULE module)
{
    void* handle = Resolve(module);
    return handle ? Modules().File(handle) : nullptr;
}

res::ResId ResIdFromName(LPCWSTR name)
{
    auto value = reinterpret_cast<uintptr_t>(name);
    if (value >> 16 == 0)
        return res::ResId::Ordinal(static_cast<uint16_t>(value));
    std::u16string text;
    for (size_t i = 0; name[i] && i < kMaxNameChars; ++i)
        text.push_back(name[i]);
    // "#123" names the ordinal 123.
    if (text.size() > 1 && text.size() <= 6 && text[0] == u'#') {
        uint32_t number = 0;
        bool digits = true;
        for (size_t i = 1; i < text.size() && digits; ++i) {
            digits = text[i] >= u'0' && text[i] <= u'9';
            number = number * 10 + (text[i] - u'0');
        }
        if (digits && number <= 0xFFFF)
            return res::ResId::Ordinal(static_cast<uint16_t>(number));
    }
    return res::ResId::Name(text);
}

std::optional<std::span<const uint8_t>> FindResourceData(HMODULE module, LPCWSTR name,
                                                         LPCWSTR type)
{
    const res::Entry* entry = Find(module, ResIdFromName(name), ResIdFromName(type));
    if (!entry)
        return std::nullopt;
    return entry->data;
}

std::optional<res::Menu> LoadMenuTemplate(HMODULE module, LPCWSTR name)
{
    return ParseTemplate(FindResourceData(module, name, MAKEINTRESOURCEW(res::kMenu)),
                         res::ParseMenu);
}

std::optional<res::Dialog> LoadDialogTemplate(HMODULE module, LPCWSTR name)
{
    return ParseTemplate(FindResourceData(module, name, MAKEINTRESOURCEW(res::kDialog)),
                         res::ParseDialog);
}

std::optional<res::Dialog> ParseDialogTemplate(const void* tmpl)
{
    return ParseTemplate(MemoryTemplate(tmpl), res::ParseDialog);
}

std::optional<res::Menu> ParseMenuTemplate(const void* tmpl)
{
    return ParseTemplate(MemoryTemplate(tmpl), res::ParseMenu);
}

}  // namespace coredll

// ---- registration from the modules' static constructors ------------------------------------

extern "C" __attribute__((visibility("default"))) void __ppc_register_module_resources(
    void* module, const unsigned char* res, size_t size)
{
    if (module && res)
        coredll::Modules().Register(module, {res, size});
}

extern "C" __attribute__((visibility("default"))) void __ppc_unregister_module_resources(
    void* module)
{
    coredll::Modules().Unregister(module);
}

// ---- the API -----------------------------------------------------------------------------

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    if (!lpName || !lpType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const res::Entry* entry =
        coredll::Find(hModule, coredll::ResIdFromName(lpName), coredll::ResIdFromName(lpType));
    return reinterpret_cast<HRSRC>(const_cast<res::Entry*>(entry));
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    const res::Entry* entry = coredll::Modules().Entry(hResInfo);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<uint8_t*>(entry->data.data());
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    const res::Entry* entry = coredll::Modules().Entry(hResInfo);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

// Resources live in the module image; there is nothing to free. FALSE is the documented result.
BOOL WINAPI FreeResource(HGLOBAL hResData) { return FALSE; }

// CE semantics: with cchBufferMax 0, *lpBuffer receives a read-only pointer to the string in
// the resource (not terminated) and the result is its length. Otherwise the string is copied,
// cut to cchBufferMax - 1 characters and terminated; the result is the number copied. A missing
// or empty string gives 0. CE's "lpBuffer NULL returns the pointer as the result" cannot work
// with 64-bit pointers and an int result, so NULL is refused.
int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cchBufferMax > 0)
        lpBuffer[0] = 0;
    const res::ResourceFile* file = coredll::FileOrError(hInstance);
    if (!file)
        return 0;
    if (!file->HasType(res::ResId::Ordinal(res::kString))) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    std::optional<res::StringResource> found;
    if (uID <= 0xFFFF)
        found = res::FindString(*file, static_cast<uint16_t>(uID));
    if (!found) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (cchBufferMax == 0) {
        // Embedded resources are 4-byte aligned, so the code units are WCHAR-aligned.
        auto* text = reinterpret_cast<const WCHAR*>(found->utf16.data());
        std::memcpy(lpBuffer, &text, sizeof text);
        return static_cast<int>(found->length);
    }
    size_t count = std::min(found->length, static_cast<size_t>(cchBufferMax - 1));
    for (size_t i = 0; i < count; ++i)
        lpBuffer[i] = static_cast<WCHAR>(found->utf16[2 * i] | (found->utf16[2 * i + 1] << 8));
    lpBuffer[count] = 0;
    return static_cast<int>(count);
}
