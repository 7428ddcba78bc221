// libFuzzer target: RT_GROUP_ICON directories and the choice among their entries.
#include "fuzz_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfxfuzz::Bytes in = gfxfuzz::Input(data, size);
    if (auto group = gfx::ParseIconGroup(in)) {
        for (int want : {0, 16, 32, 256})
            for (int bpp : {1, 16, 32}) {
                int i = gfx::ChooseIconEntry(*group, want, want, bpp);
                if (i < 0 || size_t(i) >= group->size()) __builtin_trap();
            }
    }
    return 0;
}
