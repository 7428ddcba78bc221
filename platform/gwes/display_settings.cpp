// The screen's settings: the device profile (its shape, depth and OS version), the turn of the
// screen and the system colours.
#include "server.h"
#include "display.h"

#include <fstream>
#include <sstream>

namespace gwes {

// Colours as 0x00BBGGRR, indexed by COLOR_*: the look of a Pocket PC out of the box.
static const u32 kDefaultColors[kSysColorCount] = {
    0x00C8D0D4, 0x00B55510, 0x00B55510, 0x00808080, 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00C8D0D4, 0x00C8D0D4, 0x00808080, 0x00B55510,
    0x00FFFFFF, 0x00C8D0D4, 0x00808080, 0x00808080, 0x00000000, 0x00C8D0D4, 0x00FFFFFF,
    0x00404040, 0x00C8D0D4, 0x00000000, 0x00E1FFFF, 0x00C8D0D4, 0x00000000, 0x00F0C090,
    0x00C0C0C0,
};

bool ProfileByName(const std::string& name, Profile& p)
{
    p = Profile{};
    p.name = name;
    if (name == "wm6") return true;
    if (name == "wm6-vga") { p.width = 480; p.height = 640; p.dpi = 192; return true; }
    if (name == "wm6-square") { p.width = 240; p.height = 240; return true; }
    if (name == "wm6-square-vga") { p.width = 480; p.height = 480; p.dpi = 192; return true; }
    if (name == "wm6-landscape") { p.width = 320; p.height = 240; return true; }
    if (name == "wm6-landscape-vga") { p.width = 640; p.height = 480; p.dpi = 192; return true; }
    if (name == "wm6-16") { p.bitsPerPixel = 16; return true; }
    if (name == "wm5") { p.osMinor = 1; p.osBuild = 14847; return true; }
    if (name == "ppc2003") { p.osMajor = 4; p.osMinor = 21; p.osBuild = 1088; return true; }
    return false;
}

bool LoadProfile(const std::string& path, Profile& p, std::string& error)
{
    std::ifstream in(path);
    if (!in) { error = "cannot read " + path; return false; }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + " line " + std::to_string(lineNo) + ": expected name=value";
            return false;
        }
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        try {
            if (k == "profile") {
                if (!ProfileByName(v, p)) { error = path + ": unknown profile " + v; return false; }
            } else if (k == "width") p.width = std::stoi(v);
            else if (k == "height") p.height = std::stoi(v);
            else if (k == "dpi") p.dpi = std::stoi(v);
            else if (k == "bpp") p.bitsPerPixel = std::stoi(v);
            else if (k == "os") {
                auto dot = v.find('.');
                p.osMajor = std::stoi(v.substr(0, dot));
                p.osMinor = dot == std::string::npos ? 0 : std::stoi(v.substr(dot + 1));
            } else if (k == "build") p.osBuild = std::stoi(v);
            else if (k == "greeting_timeout_ms") p.greetingTimeoutMs = std::stoll(v);
            else if (k == "stalled_packet_ms") p.stalledPacketMs = std::stoll(v);
        } catch (...) {
            error = path + " line " + std::to_string(lineNo) + ": bad number";
            return false;
        }
    }
    if (p.width < 64 || p.width > 2048 || p.height < 64 || p.height > 2048 ||
        (p.bitsPerPixel != 16 && p.bitsPerPixel != 32) || p.dpi <= 0) {
        error = path + ": screen size, depth or dpi out of range";
        return false;
    }
    if (p.greetingTimeoutMs < 1 || p.greetingTimeoutMs > 3600000 || p.stalledPacketMs < 1 ||
        p.stalledPacketMs > 3600000) {
        error = path + ": a connection timeout is out of range (1 ms to 1 hour)";
        return false;
    }
    return true;
}

bool SaveProfile(const std::string& path, const Profile& p)
{
    std::ofstream out(path);
    out << "profile=" << p.name << "\nwidth=" << p.width << "\nheight=" << p.height
        << "\ndpi=" << p.dpi << "\nbpp=" << p.bitsPerPixel << "\nos=" << p.osMajor << '.'
        << p.osMinor << "\nbuild=" << p.osBuild << "\ngreeting_timeout_ms=" << p.greetingTimeoutMs
        << "\nstalled_packet_ms=" << p.stalledPacketMs << '\n';
    return bool(out);
}

void Server::onSysColors(Connection* c, SysColors& req)
{
    if (sysColors.empty()) sysColors.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    reply(c, SysColors::Reply{sysColors});
}

void Server::onSetSysColors(Connection* c, SetSysColors& req)
{
    Status r;
    if (sysColors.empty()) sysColors.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    if (req.indexes.size() != req.colors.size()) {
        r.error = kErrInvalidParameter;
    } else {
        for (size_t i = 0; i < req.indexes.size(); ++i) {
            u32 idx = req.indexes[i] & ~0x40000000u;
            if (idx < kSysColorCount) sysColors[idx] = req.colors[i] & 0x00FFFFFF;
        }
        for (Window* w : topLevel) {
            notify(w, kWmSysColorChange, 0, 0);
            invalidate(w, nullptr, true);
        }
        for (auto& [h, w] : windows) invalidate(w.get(), nullptr, true);
    }
    reply(c, r);
}

void Server::onOrientation(Connection* c, Orientation& req)
{
    Orientation::Reply r;
    if (req.set && req.orientation > 3) {
        r.error = kErrInvalidParameter;
    } else if (req.set && req.orientation != orientation) {
        // An odd number of quarter turns swaps the sides of the screen.
        const bool swap = (req.orientation & 1) != (orientation & 1);
        const int width = swap ? profile.height : profile.width;
        const int height = swap ? profile.width : profile.height;
        if (!ensureDisplay().screen.reshape(width, height)) {
            r.error = kErrNotSupported;
        } else {
            profile.width = width;
            profile.height = height;
            orientation = req.orientation;
            publishScreen();
            constexpr u32 kSettingChangeReset = 0x3002;
            const u64 size = u64(u16(width)) | (u64(u16(height)) << 16);
            std::vector<Window*> tops(topLevel.begin(), topLevel.end());
            for (Window* w : tops) {
                notify(w, kWmSettingChange, kSettingChangeReset, 0);
                notify(w, kWmDisplayChange, u64(profile.bitsPerPixel), size);
            }
            for (auto& [h, w] : windows) invalidate(w.get(), nullptr, true);
        }
    }
    r.orientation = orientation;
    r.width = profile.width;
    r.height = profile.height;
    reply(c, r);
}

}  // namespace gwes
