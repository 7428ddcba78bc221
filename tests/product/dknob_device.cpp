#include "dknob_device.h"

#include <filesystem>
#include <fstream>

#include <algorithm>

namespace product {

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}

// Where the device with dknob installed and quit is kept for this build and profile (empty when
// it cannot be kept), and whether it has been made.
DknobDevice::KeptImage DknobDevice::Installed(const std::string& profile)
{
    KeptImage image{harness::PreparedImage("dknob", profile, {DKNOB_PACKAGE}), false};
    std::error_code ec;
    image.made = !image.place.empty() && std::filesystem::is_directory(image.place, ec);
    return image;
}

// A device handed over with neither program running boots from a copy of one that was
// installed and had both quit, as a device does that was reset after the installation: the
// same files and registry, neither program started at boot. The first test of a build makes it.
DknobDevice::DknobDevice(const std::string& profile, bool keepStarted)
    : DknobDevice(profile, keepStarted, keepStarted ? KeptImage{} : Installed(profile))
{
}

DknobDevice::DknobDevice(const std::string& profile, bool keepStarted, const KeptImage& image)
    : device(profile, true, image.made ? image.place : "")
{
    if (image.made) return;
    std::vector<std::string> log;
    control::Result r = device.control().install(DKNOB_PACKAGE, &log);
    if (!r.ok) {
        std::string message = "installing dknob: " + r.error;
        for (const std::string& line : log) message += "\n" + line;
        throw harness::Failure(message);
    }
    if (keepStarted) return;

    // The program quits on its task bar's quit request, the help viewer on WM_CLOSE.
    uint32_t bar = waitForTaskBar();
    if (bar) device.post(bar, kQuitRequestMsg);
    for (uint32_t pid : running(kDknob)) device.waitExit(pid);
    for (uint32_t pid : running(kHelpViewer)) {
        for (const control::WindowInfo& w : device.windows().windows)
            if (w.record.pid == pid && w.record.parent == 0) device.post(w.record.hwnd, 0x0010);
        device.waitExit(pid);
    }
    if (image.place.empty()) return;
    device.saveImage(image.place);
    // Booted from the kept image, the device must be as it was handed over before it was kept.
    if (!running(kDknob).empty() || !running(kHelpViewer).empty())
        throw harness::Failure("a device booted from " + image.place + " starts dknob or its help");
}

std::vector<uint32_t> DknobDevice::running(const std::u16string& image)
{
    std::vector<uint32_t> pids;
    for (const proto::ProcessRecord& p : device.control().processes())
        if (p.image == image && p.state != proto::kProcessExited) pids.push_back(p.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

uint32_t DknobDevice::waitForTaskBar()
{
    const std::u16string name = u"DKTaskBar";
    for (int i = 0; i < 50; ++i) {
        if (uint32_t bar = device.findWindow(u"MxWndClass", &name)) return bar;
        device.advance(100ms);
    }
    return 0;
}

uint32_t DknobDevice::start()
{
    uint32_t pid = device.run(kDknob);
    device.advance(600ms);
    return pid;
}

uint32_t DknobDevice::taskbar()
{
    return device.findWindow(u"HHTaskBar");
}

Rect DknobDevice::taskbarRect()
{
    proto::WindowRecord r = device.window(taskbar());
    return {r.window.left, r.window.top, r.window.right, r.window.bottom};
}

Overlay DknobDevice::overlay()
{
    Overlay overlay;
    std::vector<OverlayWindow> children;
    uint32_t bar = taskbar();
    for (const control::WindowInfo& w : device.windows().windows) {
        if (w.record.className != u"MxWndClass") continue;
        ++overlay.windows;
        OverlayWindow o;
        o.hwnd = w.record.hwnd;
        o.rect = {w.record.window.left, w.record.window.top, w.record.window.right,
                  w.record.window.bottom};
        o.visible = w.record.visible;
        o.enabled = w.record.enabled;
        o.style = w.record.style;
        o.parent = w.record.parent;
        o.pid = w.record.pid;
        if (w.record.text == u"DKTaskBar")
            overlay.bar = o;
        else if (o.parent == bar)
            children.push_back(o);
    }
    std::sort(children.begin(), children.end(),
              [](const OverlayWindow& a, const OverlayWindow& b) { return a.hwnd < b.hwnd; });
    if (children.size() > 0) overlay.button = children[0];
    if (children.size() > 1) overlay.battery = children[1];
    return overlay;
}

void DknobDevice::savePng(const std::string& name)
{
    proto::Screenshot::Reply png;
    if (!device.control().call(proto::Screenshot{proto::kScreenshotPng}, png) || png.error) return;
    std::ofstream out(device.dir() + "/../" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data.data()), std::streamsize(png.data.size()));
}

Screen DknobDevice::screenshot() { return device.screen(); }

std::vector<uint8_t> SettingsBytes(const std::array<int32_t, 6>& fields)
{
    std::vector<uint8_t> bytes;
    for (int32_t field : fields)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(field) >> shift));
    return bytes;
}

void DknobDevice::storeSettings(const std::array<int32_t, 6>& fields)
{
    storeSettingsValue(3 /* REG_BINARY */, SettingsBytes(fields));
}

void DknobDevice::storeSettingsValue(uint32_t type, const std::vector<uint8_t>& bytes)
{
    control::Result r = device.control().regSet(kProgramKey, u"Settings", type, bytes);
    if (!r.ok) throw harness::Failure("storing the settings: " + r.error);
}

}  // namespace product
