// Cross-process messaging on the device, measured in real time: SendMessageW round trips,
// GetWindowTextW of another process's window, and posted messages (each handled by the target).
// Prints the median of five rounds of 20000 calls, in microseconds per call.
#include "harness.h"

#include <cstdio>

int main()
{
    harness::TestDevice device("wm6", /*virtualTime=*/false);
    device.run(u"\\Tests\\probe.exe", u"window Pong");
    uint32_t bench = device.run(u"\\Tests\\probe.exe", u"bench Pong");
    device.waitExit(bench, std::chrono::milliseconds(120000));
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    auto us = [&](const char16_t* name) { return device.regDword(report, name).value_or(0) / 1000.0; };
    std::printf("sendmessage_rtt_us %.2f\n", us(u"SendNs"));
    std::printf("getwindowtext_other_process_us %.2f\n", us(u"TextNs"));
    std::printf("postmessage_us %.2f\n", us(u"PostNs"));
    return 0;
}
