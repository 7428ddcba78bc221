// A device image's icons, read from its file through the file API.
#include "shell/image_resources.h"

#include "shell/image_file.h"

#include <algorithm>

extern "C" void __ppc_register_module_resources(void* module, const unsigned char* res,
                                                size_t size);
extern "C" void __ppc_unregister_module_resources(void* module);

namespace coredll {

namespace {

struct FileReader {
    HANDLE file;
    bool failed = false;   // a seek or read failed, as opposed to the file ending
};

bool ReadFileAt(void* context, uint64_t offset, size_t size, uint8_t* out)
{
    FileReader* reader = static_cast<FileReader*>(context);
    HANDLE file = reader->file;
    LONG high = LONG(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(file, LONG(offset & 0xFFFFFFFF), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        reader->failed = true;
        return false;
    }
    while (size > 0) {
        DWORD chunk = DWORD(std::min<size_t>(size, 1u << 20));
        DWORD got = 0;
        if (!ReadFile(file, out, chunk, &got, nullptr)) {
            reader->failed = true;
            return false;
        }
        if (got == 0) return false;
        out += got;
        size -= got;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadImageResources(LPCWSTR cePath, bool* readFailed)
{
    bool ignored = false;
    bool& failed = readFailed ? *readFailed : ignored;
    failed = true;
    HANDLE file = CreateFileW(cePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(file, &high);
    std::optional<std::vector<uint8_t>> bytes;
    if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) {
        FileReader reader{file};
        bytes = FindEmbeddedResources(ReadFileAt, &reader, (uint64_t(high) << 32) | low);
        failed = reader.failed;
    }
    CloseHandle(file);
    if (!bytes) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return bytes;
}

HICON LoadImageIcon(LPCWSTR cePath, int iconId, int cx, int cy, bool* readFailed)
{
    auto resources = ReadImageResources(cePath, readFailed);
    if (!resources) return nullptr;
    std::vector<res::ResId> groups = IconGroups(*resources);
    const res::ResId* group = nullptr;
    if (iconId < 0) {
        res::ResId wanted = res::ResId::Ordinal(uint16_t(-iconId));
        for (const res::ResId& g : groups)
            if (g.Matches(wanted)) group = &g;
    } else if (size_t(iconId) < groups.size()) {
        group = &groups[size_t(iconId)];
    }
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The image's resources stand in for a module of this process for as long as LoadImageW
    // needs them; the icon it makes is a global object that outlives them.
    void* module = resources->data();
    __ppc_register_module_resources(module, resources->data(), resources->size());
    LPCWSTR name = group->isOrdinal ? MAKEINTRESOURCEW(group->ordinal) : group->name.c_str();
    HANDLE icon = LoadImageW(static_cast<HINSTANCE>(module), name, IMAGE_ICON, cx, cy, 0);
    __ppc_unregister_module_resources(module);
    return static_cast<HICON>(icon);
}

}  // namespace coredll
