// Fuzzes the menu and dialog template parsers. Each input is parsed as it is, and also applied
// as a patch to well-formed templates (pairs of offset and value bytes after a cut length), so
// the fuzzer spends its time near valid templates instead of failing at the first field.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "builders.h"
#include "res/dialog_template.h"
#include "res/menu_template.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(restest::DialogTemplate({
        {0x50020000, 0xFFFF, 0x82, u"", u"Label"},
        {0x50010003, 1007, 0, u"BUTTON", u"Auto Start"},
        {0x40000000, 0, 0, u"SIPPREF", u"", 0, {1, 2}},
        {0x50000003, 0xFFFF, 0x82, u"", u"", 100},
    }));
    seeds.push_back(restest::DialogExTemplate());
    seeds.push_back(restest::MenuTemplate({
        {0x10, 0, u"WINDOWMENU"},
        {0, 40030, u"Close All But Active"},
        {0x10, 0, u"More"},
        {0, 40012, u"Turn Off"},
        {0x80, 0, u""},
        {0x08, 40029, u"Keep Alive"},
        {0x80, 40004, u"Exit"},
    }));
    restest::Bytes ex;
    ex.U16(1).U16(4).U32(9).U32(0).U32(0).U32(100).U16(0x01).Str(u"File").Align(4).U32(5);
    ex.Align(4).U32(0).U32(8).U32(101).U16(0x80).Str(u"Open");
    seeds.push_back(ex.Data());
    return seeds;
}

void ParseBoth(const std::vector<uint8_t>& bytes)
{
    if (auto dialog = res::ParseDialog(bytes)) {
        // A parse that succeeds must have stayed within what it was given.
        for (const auto& item : dialog->items) {
            if (item.creationData.size() > bytes.size() || item.title.name.size() > bytes.size())
                __builtin_trap();
        }
    }
    res::ParseMenu(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::vector<uint8_t>> seeds = Seeds();
    std::vector<uint8_t> raw(data, data + size);
    ParseBoth(raw);
    if (size < 2)
        return 0;
    for (const auto& seed : seeds) {
        std::vector<uint8_t> patched = seed;
        size_t keep = seed.size() - (data[0] % 8 == 0 ? data[1] % seed.size() : 0);
        patched.resize(keep);
        for (size_t i = 2; i + 1 < size && !patched.empty(); i += 2)
            patched[data[i] % patched.size()] = data[i + 1];
        ParseBoth(patched);
    }
    return 0;
}
