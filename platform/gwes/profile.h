// The device profile: the screen and OS version a device image boots with, as its device.conf
// names them ("name=value" lines: profile, width, height, dpi, bpp, os, build,
// greeting_timeout_ms, stalled_packet_ms).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gwes {

struct Profile {
    std::string name = "wm6";
    int width = 240, height = 320, dpi = 96, bitsPerPixel = 32;
    int osMajor = 5, osMinor = 2, osBuild = 19202;
    // A connection that has not greeted by then, or that stops halfway through a packet this
    // long, is dropped (wall time: a stalled client holds its buffer whatever the device clock
    // does). device.conf may set both, in milliseconds.
    int64_t greetingTimeoutMs = 10000;
    int64_t stalledPacketMs = 30000;
    int scale() const { return dpi == 192 ? 2 : 1; }
};

// Reads a device.conf; `source` names it in errors. False, with error saying why, for a line
// that is no "name=value", an unknown profile, a bad number, a screen or a timeout out of range.
bool ParseProfile(std::string_view text, const std::string& source, Profile& profile,
                  std::string& error);
bool LoadProfile(const std::string& path, Profile& profile, std::string& error);
bool SaveProfile(const std::string& path, const Profile& profile);
bool ProfileByName(const std::string& name, Profile& profile);

}  // namespace gwes
