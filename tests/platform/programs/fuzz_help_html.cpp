// Fuzzes the help viewer's HTML parser and the dictionary's word list: whatever the bytes, they
// parse to the end without reading past it, and every anchor names a block or the end.
#include "HtmlDocument.h"
#include "WordList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text += char16_t(data[i] | (data[i + 1] << 8));
    peghelp::Document doc = peghelp::ParseHtml(text);
    for (const peghelp::Anchor& a : doc.anchors)
        if (a.block > doc.blocks.size()) abort();
    for (const peghelp::Block& b : doc.blocks)
        for (const peghelp::Run& r : b.runs)
            if (r.link >= int(doc.links.size())) abort();
    peghelp::SplitTarget(text);

    lexicard::WordList list;
    list.Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (list.Size()) list.Find(lexicard::FromUtf8(std::string(reinterpret_cast<const char*>(data),
                                                              size < 8 ? size : 8)));
    return 0;
}
