// Writers of resource bytes for tests and fuzzers: templates and .res files built field by
// field, so a test can break exactly one field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace restest {

class Bytes {
public:
    Bytes& U8(uint8_t v) { m_data.push_back(v); return *this; }
    Bytes& U16(uint16_t v) { U8(v & 0xFF); return U8(v >> 8); }
    Bytes& U32(uint32_t v) { U16(v & 0xFFFF); return U16(v >> 16); }
    Bytes& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    Bytes& Str(std::u16string_view s)
    {
        for (char16_t c : s)
            U16(c);
        return U16(0);
    }
    Bytes& Ordinal(uint16_t v) { U16(0xFFFF); return U16(v); }
    Bytes& Align(size_t n)
    {
        while (m_data.size() % n)
            U8(0);
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_data.insert(m_data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    size_t Size() const { return m_data.size(); }
    std::vector<uint8_t>& Data() { return m_data; }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

// A standard dialog template: header with DS_SETFONT, then the given controls.
struct ControlSpec {
    uint32_t style;
    uint16_t id;
    uint16_t classAtom;         // 0: use className
    std::u16string className;
    std::u16string text;
    uint16_t titleOrdinal = 0;  // non-zero: the title is this ordinal
    std::vector<uint8_t> extra = {};
};

inline std::vector<uint8_t> DialogTemplate(const std::vector<ControlSpec>& controls,
                                           std::u16string_view title = u"Title",
                                           std::u16string_view face = u"System")
{
    Bytes b;
    b.U32(0x80000040).U32(0).U16(static_cast<uint16_t>(controls.size()));
    b.I16(1).I16(2).I16(150).I16(172);
    b.U16(0).U16(0).Str(title).U16(8).Str(face);
    int16_t y = 0;
    for (const ControlSpec& c : controls) {
        b.Align(4).U32(c.style).U32(0).I16(2).I16(y += 10).I16(100).I16(8).U16(c.id);
        if (c.classAtom)
            b.Ordinal(c.classAtom);
        else
            b.Str(c.className);
        if (c.titleOrdinal)
            b.Ordinal(c.titleOrdinal);
        else
            b.Str(c.text);
        b.U16(static_cast<uint16_t>(c.extra.size())).Raw(c.extra);
    }
    return b.Data();
}

// An extended template (DIALOGEX) with a bold italic font and one control.
inline std::vector<uint8_t> DialogExTemplate()
{
    Bytes b;
    b.U16(1).U16(0xFFFF).U32(77).U32(0x8).U32(0x80C00040).U16(1);
    b.I16(-5).I16(6).I16(150).I16(155);
    b.Ordinal(124).Str(u"MyDialogClass").Str(u"About");
    b.U16(9).U16(700).U8(1).U8(2).Str(u"Tahoma");
    b.Align(4).U32(5).U32(0x200).U32(0x50810080).I16(7).I16(71).I16(40).I16(14).U32(70000);
    b.Ordinal(0x81).Str(u"edit me").U16(3).U8(9).U8(8).U8(7);
    return b.Data();
}

// A standard menu: {flags, id (commands only), text} in document order; kEnd marks the last
// item of a level.
struct MenuSpec {
    uint16_t flags;
    uint16_t id;
    std::u16string text;
};

inline std::vector<uint8_t> MenuTemplate(const std::vector<MenuSpec>& items)
{
    Bytes b;
    b.U16(0).U16(0);
    for (const MenuSpec& item : items) {
        b.U16(item.flags);
        if (!(item.flags & 0x10))
            b.U16(item.id);
        b.Str(item.text);
    }
    return b.Data();
}

// One .res entry; type and name are ordinals unless the names are given.
struct EntrySpec {
    uint16_t type;
    uint16_t name;
    std::vector<uint8_t> data;
    std::u16string typeName = {};
    std::u16string nameName = {};
    uint16_t language = 0x0409;
};

inline std::vector<uint8_t> ResFile(const std::vector<EntrySpec>& entries)
{
    Bytes b;
    b.U32(0).U32(32).Ordinal(0).Ordinal(0).U32(0).U16(0).U16(0).U32(0).U32(0);
    for (const EntrySpec& e : entries) {
        Bytes header;
        if (e.typeName.empty())
            header.Ordinal(e.type);
        else
            header.Str(e.typeName);
        if (e.nameName.empty())
            header.Ordinal(e.name);
        else
            header.Str(e.nameName);
        header.Align(4).U32(0).U16(0x1030).U16(e.language).U32(0).U32(0);
        b.U32(static_cast<uint32_t>(e.data.size())).U32(static_cast<uint32_t>(8 + header.Size()));
        b.Raw(header.Data()).Raw(e.data).Align(4);
    }
    return b.Data();
}

}  // namespace restest
