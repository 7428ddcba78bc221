#include "res/string_table.h"

#include "res/reader.h"

namespace res {

std::u16string StringResource::Text() const
{
    std::u16string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char16_t>(utf16[2 * i] | (utf16[2 * i + 1] << 8)));
    return text;
}

std::optional<StringResource> StringInBlock(std::span<const uint8_t> block, unsigned index)
{
    if (index >= 16)
        return std::nullopt;
    Reader reader(block);
    for (unsigned i = 0;; ++i) {
        uint16_t length;
        if (!reader.U16(length))
            return std::nullopt;
        std::span<const uint8_t> units;
        if (!reader.Bytes(size_t{length} * 2, units))
            return std::nullopt;
        if (i == index) {
            if (length == 0)
                return std::nullopt;
            return StringResource{units, length};
        }
    }
}

std::optional<StringResource> FindString(const ResourceFile& file, uint16_t id)
{
    const Entry* block = file.Find(kString, static_cast<uint16_t>(id / 16 + 1));
    if (!block)
        return std::nullopt;
    return StringInBlock(block->data, id % 16);
}

}  // namespace res
