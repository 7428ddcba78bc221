// The installer's record of an installation, read back from arbitrary bytes: it must read or be
// found damaged (with a reason), never crash; and a record it reads must come back the same
// from the text the installer would write for it, or removal would delete other things than
// the installation made.
#include "InstallRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool Same(const wceload::InstallRecord& a, const wceload::InstallRecord& b)
{
    if (a.name != b.name || a.installDir != b.installDir || a.setupLibrary != b.setupLibrary ||
        a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (a.items[i].kind != b.items[i].kind || a.items[i].path != b.items[i].path ||
            a.items[i].name != b.items[i].name)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string path = u"\\Windows\\AppMgr\\Deft Knob.installed";
    wceload::InstallRecord record;
    std::string why;
    wceload::RecordState state = wceload::ParseRecord(bytes, u"Deft Knob", path, &record, &why);
    if (state == wceload::RecordState::Missing) std::abort();   // the text is there
    if (state == wceload::RecordState::Damaged) {
        if (why.empty()) std::abort();   // a damaged record says where
        return 0;
    }
    wceload::InstallRecord again;
    std::string whyAgain;
    if (wceload::ParseRecord(wceload::FormatRecord(record), u"Deft Knob", path, &again,
                             &whyAgain) != wceload::RecordState::Read ||
        !Same(record, again))
        std::abort();
    return 0;
}
