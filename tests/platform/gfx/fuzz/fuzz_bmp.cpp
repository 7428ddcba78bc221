// libFuzzer target: BMP files and packed DIBs.
#include "fuzz_templates.h"
#include "gfx/Draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfxfuzz::Bytes in = gfxfuzz::Input(data, size);
    for (auto bmp : {gfx::DecodeBmp(in), gfx::DecodeDib(in)}) {
        if (!bmp) continue;
        // Storing the bottom-right pixel in a volatile keeps the compiler from dropping this read
        // of the decoded pixels as unused.
        volatile uint32_t sink = bmp->Get(bmp->Width() - 1, bmp->Height() - 1);
        (void)sink;
    }
    return 0;
}
