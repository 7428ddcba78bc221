#include "res/resource_file.h"

#include <limits>

#include "base/text.h"
#include "res/reader.h"

namespace res {

namespace {

constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();
constexpr uint32_t kFixedTail = 16;  // DataVersion .. Characteristics

bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

size_t AlignUp4(size_t value) { return (value + 3) & ~size_t{3}; }

}  // namespace

bool ResId::Matches(const ResId& other) const
{
    if (isOrdinal != other.isOrdinal)
        return false;
    if (isOrdinal)
        return ordinal == other.ordinal;
    return base::EqualsNoCase(name, other.name);
}

std::optional<ResourceFile> ResourceFile::Parse(std::span<const uint8_t> bytes, std::string* error)
{
    ResourceFile file;
    file.m_bytes = bytes;
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string at = " at offset " + std::to_string(pos);
        Reader reader(bytes, pos);
        uint32_t dataSize, headerSize;
        if (!reader.U32(dataSize) || !reader.U32(headerSize)) {
            Fail(error, "truncated resource header" + at);
            return std::nullopt;
        }
        // Both sizes are checked against what is left before any sum is formed, so nothing
        // below can overflow.
        size_t left = bytes.size() - pos;
        if (headerSize < 8 + 4 + 4 + kFixedTail || headerSize > left) {
            Fail(error, "bad resource header size" + at);
            return std::nullopt;
        }
        if (dataSize > left - headerSize) {
            Fail(error, "resource data runs past the end of the file" + at);
            return std::nullopt;
        }
        size_t headerEnd = pos + headerSize;
        Reader header(bytes.first(headerEnd), reader.Pos());
        Entry entry;
        if (!header.NameOrOrdinal(entry.type, kNoLimit) ||
            !header.NameOrOrdinal(entry.name, kNoLimit) || !header.Align(4) ||
            !header.U32(entry.dataVersion) || !header.U16(entry.memoryFlags) ||
            !header.U16(entry.language) || !header.U32(entry.version) ||
            !header.U32(entry.characteristics)) {
            Fail(error, "malformed resource header" + at);
            return std::nullopt;
        }
        if (entry.type.IsNone() || entry.name.IsNone()) {
            Fail(error, "resource with an empty type or name" + at);
            return std::nullopt;
        }
        entry.data = bytes.subspan(headerEnd, dataSize);
        bool placeholder = entry.type.isOrdinal && entry.type.ordinal == 0;
        if (!placeholder)
            file.m_entries.push_back(std::move(entry));
        size_t next = headerEnd + dataSize;
        // The last entry may end without its padding.
        pos = next == bytes.size() ? next : AlignUp4(next);
        if (pos > bytes.size()) {
            Fail(error, "truncated padding after resource data" + at);
            return std::nullopt;
        }
    }
    return file;
}

const Entry* ResourceFile::Find(const ResId& type, const ResId& name) const
{
    const Entry* found = nullptr;
    for (const Entry& entry : m_entries) {
        if (!entry.type.Matches(type) || !entry.name.Matches(name))
            continue;
        if ((entry.language & 0x3FF) == 0)
            return &entry;
        if (!found)
            found = &entry;
    }
    return found;
}

bool ResourceFile::HasType(const ResId& type) const
{
    for (const Entry& entry : m_entries) {
        if (entry.type.Matches(type))
            return true;
    }
    return false;
}

const Entry* ResourceFile::EntryContaining(const void* p) const
{
    auto address = reinterpret_cast<uintptr_t>(p);
    for (const Entry& entry : m_entries) {
        auto begin = reinterpret_cast<uintptr_t>(entry.data.data());
        if (address >= begin && address - begin < entry.data.size())
            return &entry;
    }
    return nullptr;
}

}  // namespace res
