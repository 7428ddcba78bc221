// The device profile and its device.conf.
#include "profile.h"

#include <fstream>
#include <iterator>

namespace gwes {

// Builds a Profile from a model name or from the lines of a device.conf, and writes one back in
// the same form. ProfileByName first resets the whole Profile to its defaults and then changes
// only what sets the named model apart; for an unknown name it returns false with the defaults and
// that name left in place. ParseProfile applies lines in order on top of what the caller passed
// in, so keys the text lacks keep their values.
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

bool ParseProfile(std::string_view text, const std::string& source, Profile& p,
                  std::string& error)
{
    int lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        // A last line without a newline ends at text.size(), so start passes the end and the loop
        // stops.
        start = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = source + " line " + std::to_string(lineNo) + ": expected name=value";
            return false;
        }
        // Split at the first '=', so a value may hold more of them. Unknown names are skipped
        // without an error.
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        try {
            if (k == "profile") {
                // Replaces all values read so far: width=320 before profile=wm6 ends as 240, after
                // it as 320.
                if (!ProfileByName(v, p)) { error = source + ": unknown profile " + v; return false; }
            } else if (k == "width") p.width = std::stoi(v);
            else if (k == "height") p.height = std::stoi(v);
            else if (k == "dpi") p.dpi = std::stoi(v);
            else if (k == "bpp") p.bitsPerPixel = std::stoi(v);
            else if (k == "os") {
                // "5.2" gives 5 and 2; "5" has no dot and gives 5 and 0.
                auto dot = v.find('.');
                p.osMajor = std::stoi(v.substr(0, dot));
                p.osMinor = dot == std::string::npos ? 0 : std::stoi(v.substr(dot + 1));
            } else if (k == "build") p.osBuild = std::stoi(v);
            else if (k == "greeting_timeout_ms") p.greetingTimeoutMs = std::stoll(v);
            else if (k == "stalled_packet_ms") p.stalledPacketMs = std::stoll(v);
        } catch (...) {
            // std::stoi and std::stoll throw when no number starts the value or it does not fit
            // the type.
            error = source + " line " + std::to_string(lineNo) + ": bad number";
            return false;
        }
    }
    // Checked once after the last line, so the result counts and not each step; both limits are
    // allowed. On failure p keeps the values read.
    if (p.width < 64 || p.width > 2048 || p.height < 64 || p.height > 2048 ||
        (p.bitsPerPixel != 16 && p.bitsPerPixel != 32) || p.dpi <= 0) {
        error = source + ": screen size, depth or dpi out of range";
        return false;
    }
    if (p.greetingTimeoutMs < 1 || p.greetingTimeoutMs > 3600000 || p.stalledPacketMs < 1 ||
        p.stalledPacketMs > 3600000) {
        error = source + ": a connection timeout is out of range (1 ms to 1 hour)";
        return false;
    }
    return true;
}

bool LoadProfile(const std::string& path, Profile& p, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) { error = "cannot read " + path; return false; }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseProfile(text, path, p, error);
}

bool SaveProfile(const std::string& path, const Profile& p)
{
    // The profile line must come first, since reading it back resets everything the later lines
    // then set.
    std::ofstream out(path);
    out << "profile=" << p.name << "\nwidth=" << p.width << "\nheight=" << p.height
        << "\ndpi=" << p.dpi << "\nbpp=" << p.bitsPerPixel << "\nos=" << p.osMajor << '.'
        << p.osMinor << "\nbuild=" << p.osBuild << "\ngreeting_timeout_ms=" << p.greetingTimeoutMs
        << "\nstalled_packet_ms=" << p.stalledPacketMs << '\n';
    return bool(out);
}

}  // namespace gwes
