// The compiled resource file (.res) as resource compilers write it, and lookup in it.
//
// A .res file is a sequence of entries, each a header followed by its data, every header and
// every data block starting on a 4-byte boundary:
//
//   DWORD DataSize, HeaderSize
//   TYPE, NAME        each 0xFFFF + 16-bit ordinal, or a zero-terminated UTF-16 string
//   (pad to 4)
//   DWORD DataVersion; WORD MemoryFlags, LanguageId; DWORD Version, Characteristics
//   data[DataSize], then pad to 4
//
// Files begin with an empty entry (type and name ordinal 0, no data) that marks the 32-bit
// format; entries of type 0 are skipped wherever they appear.
//
// The parsed file refers into the bytes it was parsed from; they must outlive it. Module
// resources embedded in a program are never unloaded while the program runs, so that holds
// naturally for them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "res/types.h"

namespace res {

struct Entry {
    ResId type;
    ResId name;
    uint32_t dataVersion = 0;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    uint32_t version = 0;
    uint32_t characteristics = 0;
    std::span<const uint8_t> data;
};

class ResourceFile {
public:
    // Parses a whole .res image. Fails (with a one-line reason in *error) on any header that
    // runs past the end, overlaps its data or holds an unterminated name.
    static std::optional<ResourceFile> Parse(std::span<const uint8_t> bytes,
                                             std::string* error = nullptr);

    std::span<const uint8_t> Bytes() const { return m_bytes; }
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The entry of this type and name. When several languages carry it, a language-neutral one
    // (primary language 0) wins, else the first in the file.
    const Entry* Find(const ResId& type, const ResId& name) const;
    const Entry* Find(uint16_t type, uint16_t name) const
    {
        return Find(ResId::Ordinal(type), ResId::Ordinal(name));
    }
    bool HasType(const ResId& type) const;

    // The entry whose data holds `p`, or null: lets a caller that was handed a pointer into a
    // resource (a dialog template, say) learn how many bytes it may read.
    const Entry* EntryContaining(const void* p) const;

private:
    std::span<const uint8_t> m_bytes;
    std::vector<Entry> m_entries;
};

}  // namespace res
