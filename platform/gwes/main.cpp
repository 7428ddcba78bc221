// gwes: the device server.
//   gwes DEVICE_DIR [--virtual-time] [--clock UTC_MS] [--zone MINUTES]
// The clock starts at the host's time and time zone unless --clock and --zone say otherwise.
#include "server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kUsage[] =
    "usage: gwes DEVICE_DIR [--virtual-time] [--clock UTC_MS] [--zone MINUTES]\n";

// Accepts the text only if all of it is one decimal number within lo..hi: "60" passes, "60x" and
// "" do not. On failure *value is left as it was.
bool Number(const char* text, long long lo, long long hi, long long* value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a leftover error would refuse a good
    // number.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    gwes::Server server;
    gwes::g_server = &server;
    for (int i = 1; i < argc; ++i) {
        long long v = 0;
        // An option whose value is missing or out of range, such as --zone 841, matches no branch
        // and ends in the usage message.
        if (std::strcmp(argv[i], "--virtual-time") == 0) {
            server.virtualTime = true;
        } else if (std::strcmp(argv[i], "--clock") == 0 && i + 1 < argc &&
                   Number(argv[i + 1], 0, 253402300799999LL, &v)) {   // up to the year 9999
            server.startUtcMs = v;
            ++i;
        } else if (std::strcmp(argv[i], "--zone") == 0 && i + 1 < argc &&
                   Number(argv[i + 1], -14 * 60, 14 * 60, &v)) {
            server.startZoneMinutes = int(v);
            ++i;
        } else if (argv[i][0] != '-' && server.deviceDir.empty()) {
            // A second directory finds deviceDir already set and is refused below.
            server.deviceDir = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (server.deviceDir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    // A failed start exits with 1, a bad command line with 2.
    if (!server.start(error)) {
        std::fprintf(stderr, "gwes: %s\n", error.c_str());
        return 1;
    }
    server.run();
    return 0;
}
