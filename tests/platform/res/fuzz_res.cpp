// Fuzzes the .res parser and everything reached through it: lookups, string tables, and the
// menu and dialog parsers on whatever RT_MENU and RT_DIALOG entries the input holds. Inputs
// are also applied as patches to a well-formed .res (see fuzz_templates.cpp for the scheme).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "builders.h"
#include "res/dialog_template.h"
#include "res/menu_template.h"
#include "res/resource_file.h"
#include "res/string_table.h"

namespace {

std::vector<uint8_t> Seed()
{
    restest::Bytes strings;
    for (int i = 0; i < 16; ++i) {
        if (i % 3 == 0)
            strings.U16(0);
        else
            strings.U16(2).U16('h').U16('i');
    }
    return restest::ResFile({
        {6, 1, strings.Data()},
        {4, 124, restest::MenuTemplate({{0x10 | 0x80, 0, u"P"}, {0x80, 5, u"Item"}})},
        {5, 126, restest::DialogTemplate({{0x50010000, 1, 0x80, u"", u"OK"}})},
        {0, 0, {1, 0}, u"CEUX", u"HI_RES_AWARE"},
    });
}

void Exercise(const std::vector<uint8_t>& bytes)
{
    auto file = res::ResourceFile::Parse(bytes);
    if (!file)
        return;
    for (const res::Entry& entry : file->Entries()) {
        if (entry.data.data() < bytes.data() ||
            entry.data.data() + entry.data.size() > bytes.data() + bytes.size())
            __builtin_trap();
        if (entry.type.isOrdinal && entry.type.ordinal == res::kMenu)
            res::ParseMenu(entry.data);
        if (entry.type.isOrdinal && entry.type.ordinal == res::kDialog)
            res::ParseDialog(entry.data);
        if (entry.type.isOrdinal && entry.type.ordinal == res::kString) {
            for (unsigned i = 0; i < 16; ++i) {
                if (auto s = res::StringInBlock(entry.data, i))
                    (void)s->Text();
            }
        }
        file->Find(entry.type, entry.name);
    }
    res::FindString(*file, 5);
    file->Find(res::ResId::Name(u"ceux"), res::ResId::Name(u"hi_res_aware"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> seed = Seed();
    Exercise(std::vector<uint8_t>(data, data + size));
    if (size < 2)
        return 0;
    std::vector<uint8_t> patched = seed;
    if (data[0] % 8 == 0)
        patched.resize(seed.size() - data[1] % seed.size());
    for (size_t i = 2; i + 1 < size && !patched.empty(); i += 2) {
        size_t at = (size_t(data[i]) * 7) % patched.size();  // spread over the whole seed
        patched[at] = data[i + 1];
    }
    Exercise(patched);
    return 0;
}
