// String tables (RT_STRING): strings live in blocks of 16. String `id` is entry id % 16 of the
// block named id / 16 + 1; each entry is a 16-bit length followed by that many UTF-16 code
// units, not terminated. An entry of length 0 is an absent string.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "res/resource_file.h"

namespace res {

struct StringResource {
    std::span<const uint8_t> utf16;  // the string's code units, little-endian, in the resource
    size_t length = 0;               // in code units

    std::u16string Text() const;
};

// The string `id`, or nothing when its block is missing or malformed or the string is empty.
std::optional<StringResource> FindString(const ResourceFile& file, uint16_t id);

// The same lookup in the data of one block.
std::optional<StringResource> StringInBlock(std::span<const uint8_t> block, unsigned index);

}  // namespace res
