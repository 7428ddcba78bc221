// Fuzzes what the shell reads from files it did not write: shortcut text, ELF images and the
// .res found in them.
#include "shell/image_file.h"
#include "shell/shortcut_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (auto shortcut = coredll::ParseShortcut(bytes)) coredll::SplitCommand(shortcut->command);
    if (auto res = coredll::FindEmbeddedResources(bytes)) coredll::IconGroups(*res);
    coredll::IconGroups(bytes);
    return 0;
}
