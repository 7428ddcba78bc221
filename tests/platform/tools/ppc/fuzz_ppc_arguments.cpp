// ppc's command-line words on arbitrary input (words split at NUL bytes): every command's reader
// must take them or refuse them, never crash, and what it takes must be what the device can be
// sent (values in their ranges, registry data well formed).
#include "arguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ppc::Args a;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i]) {
            word += char(data[i]);
            continue;
        }
        a.push_back(word);
        word.clear();
    }
    if (!word.empty()) a.push_back(word);

    ppc::CreateProfile(a);
    ppc::BootOptions boot;
    if (ppc::ParseBoot(a, &boot) && boot.clock &&
        (boot.clock->zoneMinutes < -14 * 60 || boot.clock->zoneMinutes > 14 * 60))
        std::abort();

    if (a.size() >= 2) {
        uint32_t type = 0;
        std::vector<uint8_t> bytes;
        std::string error;
        if (ppc::ParseRegData(a[0], a[1], &type, &bytes, &error)) {
            const bool text = type == 1 || type == 2 || type == 7;
            if ((type == 4 && bytes.size() != 4) ||
                (text && (bytes.size() < 2 || bytes.size() % 2 || bytes[bytes.size() - 1] ||
                          bytes[bytes.size() - 2])) ||
                (type == 7 && (bytes.size() < 4 || bytes[bytes.size() - 3] || bytes[bytes.size() - 4])))
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    }

    ppc::TraceOptions trace;
    ppc::ParseTrace(a, &trace);
    int x, y;
    uint32_t ms;
    // What is taken is what was written: a coordinate or an angle never wraps into another one.
    auto same = [](const std::string& word, long long taken) {
        long long v;
        return ppc::Int(word, &v) && v == taken;
    };
    for (const char* cmd : {"tap", "hold", "down"})
        if (ppc::ParseStylus(cmd, a, &x, &y, &ms) && (!same(a[0], x) || !same(a[1], y)))
            std::abort();
    uint8_t vk;
    int direction;
    if (ppc::ParseKey(a, &vk, &direction) && (vk < 1 || vk > 254 || direction < -1 || direction > 1))
        std::abort();
    std::string image, arguments;
    bool wait;
    ppc::ParseRun(a, &image, &arguments, &wait);

    proto::PowerRecord power;
    std::string error;
    if (ppc::ParsePower(a, &power, &error)) {
        if ((power.batteryLifePercent > 100 && power.batteryLifePercent != 255) ||
            (power.acLineStatus > 1 && power.acLineStatus != 255))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    int64_t utc;
    int zone;
    if (ppc::ParseTimeSet(a, &utc, &zone) && (zone < -14 * 60 || zone > 14 * 60)) std::abort();
    int index;
    uint32_t colour;
    if (ppc::ParseSysColor(a, &index, &colour) &&
        (index < 0 || index >= int(proto::kSysColorCount) || colour > 0xFFFFFF))
        std::abort();
    uint32_t hwnd, msg;
    uint64_t wp, lp;
    ppc::ParsePost(a, &hwnd, &msg, &wp, &lp);
    ppc::ParseAdvance(a, &ms);
    if (ppc::ParseRotate(a, &x) && !same(a[0], x)) std::abort();
    return 0;
}
