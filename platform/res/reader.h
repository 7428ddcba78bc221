// A bounds-checked little-endian reader over untrusted bytes.
//
// Every read either succeeds completely or fails and leaves the position where it was, so a
// parser can simply stop at the first failed read. Nothing here allocates more than the input
// can account for: a string is copied only up to its terminator and a caller-given limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "res/types.h"

namespace res {

class Reader {
public:
    explicit Reader(std::span<const uint8_t> data, size_t pos = 0) : m_data(data), m_pos(pos) {}

    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_data.size(); }
    size_t Remaining() const { return m_pos <= m_data.size() ? m_data.size() - m_pos : 0; }

    bool U8(uint8_t& out);
    bool U16(uint16_t& out);
    bool I16(int16_t& out);
    bool U32(uint32_t& out);
    bool Skip(size_t count);
    bool Bytes(size_t count, std::span<const uint8_t>& out);

    // Moves to the next multiple of `alignment` counted from the start of the data. Fails when
    // that lies past the end.
    bool Align(size_t alignment);

    // A zero-terminated UTF-16 string. The whole string is consumed; at most `maxChars` code
    // units are kept (never ending in half a surrogate pair) and `*truncated` says whether any
    // were dropped. Fails when no terminator is found before the end.
    bool String(std::u16string& out, size_t maxChars, bool* truncated = nullptr);

    // The "name or ordinal" form of resource headers and templates: 0xFFFF followed by a 16-bit
    // ordinal, or a zero-terminated string (a lone 0x0000 is the empty name, "none").
    bool NameOrOrdinal(ResId& out, size_t maxChars, bool* truncated = nullptr);

private:
    std::span<const uint8_t> m_data;
    size_t m_pos;
};

}  // namespace res
