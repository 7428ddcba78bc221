// libFuzzer target: .ico files, each image decoded and drawn.
#include "fuzz_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfxfuzz::Bytes in = gfxfuzz::Input(data, size);
    gfx::Bitmap screen(40, 40);
    if (auto dir = gfx::ParseIconDir(in)) {
        int pick = gfx::ChooseIconEntry(*dir, 32, 32, 16);
        // Entries are decoded whichever one ChooseIconEntry picked; the pick only switches the
        // drawn width between 0 and 37.
        for (const auto& e : *dir)
            if (auto icon = gfx::DecodeIconImage(gfx::IconEntryBytes(in, e)))
                gfx::DrawIcon(screen.View(), -3, 2, *icon, pick == 0 ? 0 : 37, 0, gfx::kDiNormal);
    }
    // The same bytes are also tried as a single image with no directory around it.
    if (auto icon = gfx::DecodeIconImage(in)) gfx::DrawIcon(screen.View(), 0, 0, *icon, 0, 0, 3);
    return 0;
}
