// Feeds arbitrary text to the REGEDIT4 parser, as a whole file and as the body of a key section
// (so that short runs get past the header). Whatever it accepts must write back out as text
// that parses to the same registry; whatever it refuses must say on which line.
#include "registry/registry.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(std::string_view text)
{
    reg::Registry reg;
    std::string error;
    if (!reg.FromRegedit4(text, &error)) {
        if (error.rfind("line ", 0) != 0)
            std::abort();
        return;
    }
    std::string once = reg.ToRegedit4();
    reg::Registry again;
    if (!again.FromRegedit4(once, &error) || again.ToRegedit4() != once)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input);
    Check("REGEDIT4\n[HKEY_LOCAL_MACHINE\\F]\n" + std::string(input));
    return 0;
}
