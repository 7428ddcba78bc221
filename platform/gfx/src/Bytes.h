// Bounds-checked little-endian reads from untrusted bytes (internal to gfx).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gfx::detail {

inline bool Has(std::span<const uint8_t> b, size_t off, size_t n)
{
    return off <= b.size() && n <= b.size() - off;
}
inline uint16_t U16(std::span<const uint8_t> b, size_t off)
{
    return uint16_t(b[off] | (b[off + 1] << 8));
}
inline uint32_t U32(std::span<const uint8_t> b, size_t off)
{
    return uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) |
           (uint32_t(b[off + 3]) << 24);
}
inline int32_t S32(std::span<const uint8_t> b, size_t off) { return int32_t(U32(b, off)); }

// Append little-endian values (for the writers).
template <class V>
void Put16(V& out, uint32_t v)
{
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
template <class V>
void Put32(V& out, uint32_t v)
{
    Put16(out, v & 0xFFFF), Put16(out, v >> 16);
}

}  // namespace gfx::detail
