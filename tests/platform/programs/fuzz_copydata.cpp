// WM_COPYDATA as a receiving program gets it from another process: the client library rebuilds
// the COPYDATASTRUCT from the sent message's bytes, and each program that takes text by it
// (Pocket Outlook's view, the help viewer's file#anchor, the dictionary's word) decodes the text.
// Whatever the bytes, the structure must be refused or rebuilt exactly, and the text read within
// cbData.
#include "common/CopyData.h"
#include "peghelp/HtmlDocument.h"
#include "poutlook/Argument.h"
#include "lexicard/WordList.h"
#include "user/copydata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> sent(data, data + size);
    COPYDATASTRUCT cds;
    std::vector<uint8_t> storage;
    if (!coredll::DecodeCopyData(sent, &cds, storage)) return 0;
    std::vector<uint8_t> again;
    if (!coredll::EncodeCopyData(&cds, again) || again != sent) std::abort();

    // The receivers' limits (Pocket Outlook's, the help viewer's, the dictionary's), and none.
    for (DWORD limit : {DWORD(128), DWORD(1024), DWORD(4096), DWORD(0xFFFFFFFF)}) {
        std::u16string text;
        if (programs::TextFromCopyData(&cds, cds.dwData + 1, limit, &text)) std::abort();
        if (!programs::TextFromCopyData(&cds, cds.dwData, limit, &text)) {
            if (cds.cbData <= limit) std::abort();
            continue;
        }
        if (text.size() > cds.cbData / 2 || text.find(u'\0') != std::u16string::npos) std::abort();

        poutlook::ViewFromArgument(text.c_str(), text.size());
        peghelp::HelpTarget target = peghelp::SplitTarget(text);
        peghelp::ResolveFile(target.file, u"\\Windows");
        static lexicard::WordList words = [] {
            lexicard::WordList list;
            list.Parse("apple\tnoun\tA fruit.\nbattery\tnoun\tA store of charge.\n");
            return list;
        }();
        words.Find(text);
    }
    return 0;
}
