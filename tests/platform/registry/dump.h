// A listing of a registry built with the enumeration calls only, for comparing two registries
// without trusting the file format under test.
#pragma once

#include "base/text.h"
#include "registry/registry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace regtest {

// Lists a registry as text lines, so that two registries can be compared with ==: a key's
// bracketed path, then its values in enumeration order with type and data in hex, then its
// subkeys, depth first. Dump starts this at each root in turn and gathers one list, and Sz builds
// the string bytes that tests store.
inline void DumpKey(const reg::Registry& reg, reg::KeyId key, std::vector<std::string>& out)
{
    std::string path = base::Utf16ToUtf8(reg.PathOf(key));
    out.push_back("[" + path + "]");
    reg::ValueView v;
    for (uint32_t i = 0; reg.EnumValue(key, i, &v) == reg::RegStatus::Ok; ++i) {
        std::string line =
            "  " + base::Utf16ToUtf8(v.name) + " type=" + std::to_string(v.type) + ":";
        for (uint8_t b : v.data) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", b);
            line += hex;
        }
        out.push_back(line);
    }
    std::u16string_view name;
    for (uint32_t i = 0; reg.EnumKey(key, i, &name) == reg::RegStatus::Ok; ++i)
        DumpKey(reg, reg.Open(key, std::u16string(name)), out);
}

inline std::vector<std::string> Dump(const reg::Registry& reg)
{
    std::vector<std::string> out;
    for (int r = 0; r < reg::kRootCount; ++r)
        DumpKey(reg, reg::Registry::RootId(static_cast<reg::Root>(r)), out);
    return out;
}

// Puts the low byte of each unit first, so u"a" becomes 61 00 00 00. With terminate false it is
// just 61 00.
inline std::vector<uint8_t> Sz(std::u16string_view s, bool terminate = true)
{
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    if (terminate) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

}  // namespace regtest
