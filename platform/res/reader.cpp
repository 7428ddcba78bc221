#include "res/reader.h"

namespace res {

bool Reader::U8(uint8_t& out)
{
    if (Remaining() < 1)
        return false;
    out = m_data[m_pos];
    m_pos += 1;
    return true;
}

bool Reader::U16(uint16_t& out)
{
    if (Remaining() < 2)
        return false;
    out = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
}

bool Reader::I16(int16_t& out)
{
    uint16_t value;
    if (!U16(value))
        return false;
    out = static_cast<int16_t>(value);
    return true;
}

bool Reader::U32(uint32_t& out)
{
    if (Remaining() < 4)
        return false;
    out = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
          (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
          (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
    m_pos += 4;
    return true;
}

bool Reader::Skip(size_t count)
{
    if (Remaining() < count)
        return false;
    m_pos += count;
    return true;
}

bool Reader::Bytes(size_t count, std::span<const uint8_t>& out)
{
    if (Remaining() < count)
        return false;
    out = m_data.subspan(m_pos, count);
    m_pos += count;
    return true;
}

bool Reader::Align(size_t alignment)
{
    size_t rest = m_pos % alignment;
    if (rest == 0)
        return true;
    return Skip(alignment - rest);
}

bool Reader::String(std::u16string& out, size_t maxChars, bool* truncated)
{
    // Find the terminator first so that a failed read changes nothing.
    size_t end = m_pos;
    for (;;) {
        if (end > m_data.size() || m_data.size() - end < 2)
            return false;
        if (m_data[end] == 0 && m_data[end + 1] == 0)
            break;
        end += 2;
    }
    size_t length = (end - m_pos) / 2;
    size_t keep = length < maxChars ? length : maxChars;
    out.clear();
    out.reserve(keep);
    for (size_t i = 0; i < keep; ++i)
        out.push_back(static_cast<char16_t>(m_data[m_pos + 2 * i] | (m_data[m_pos + 2 * i + 1] << 8)));
    if (keep < length && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF)
        out.pop_back();  // do not keep the first half of a pair whose second half was cut
    if (truncated)
        *truncated = keep < length;
    m_pos = end + 2;
    return true;
}

bool Reader::NameOrOrdinal(ResId& out, size_t maxChars, bool* truncated)
{
    size_t start = m_pos;
    uint16_t first;
    if (!U16(first))
        return false;
    if (first == 0xFFFF) {
        uint16_t ordinal;
        if (!U16(ordinal)) {
            m_pos = start;
            return false;
        }
        out = ResId::Ordinal(ordinal);
        if (truncated)
            *truncated = false;
        return true;
    }
    m_pos = start;
    ResId name;
    if (!String(name.name, maxChars, truncated))
        return false;
    out = std::move(name);
    return true;
}

}  // namespace res
