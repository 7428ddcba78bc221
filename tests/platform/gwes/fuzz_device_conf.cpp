// The server's reader of device.conf on arbitrary bytes: it must accept a profile the server
// can boot with (a screen and timeouts in range) or refuse with a reason, never crash or throw.
#include "profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    gwes::Profile profile;
    std::string error;
    if (gwes::ParseProfile(text, "device.conf", profile, error)) {
        if (profile.width < 64 || profile.width > 2048 || profile.height < 64 ||
            profile.height > 2048 || (profile.bitsPerPixel != 16 && profile.bitsPerPixel != 32) ||
            profile.dpi <= 0 || profile.greetingTimeoutMs < 1 ||
            profile.greetingTimeoutMs > 3600000 || profile.stalledPacketMs < 1 ||
            profile.stalledPacketMs > 3600000)
            std::abort();   // accepted a screen or a timeout the server cannot work with
    } else if (error.empty()) {
        std::abort();   // a refusal always says why
    }
    return 0;
}
