// A test device with dknob installed, and what the tests look at: the program's three windows
// inside the system taskbar, its settings value, the screen.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace product {

using namespace std::chrono_literals;

const std::u16string kDknob = u"\\Program Files\\Deft Knob\\dknob.exe";
const std::u16string kHelpViewer = u"\\Windows\\peghelp.exe";
const std::u16string kProgramKey = u"HKEY_CURRENT_USER\\Software\\Velmora\\DeftKnob";
const uint32_t kToggleTaskBarMsg = 1224;
const uint32_t kQuitRequestMsg = 1225;

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

// One of dknob's windows as the device's window list shows it.
struct OverlayWindow {
    uint32_t hwnd = 0;
    Rect rect{};          // screen coordinates
    bool visible = false, enabled = false;
    uint32_t style = 0, parent = 0, pid = 0;
};

// The smart button, the battery strip and the task bar, found among the system taskbar's
// children of class "MxWndClass" (the button is made first, the strip second).
struct Overlay {
    OverlayWindow button, battery, bar;
    size_t windows = 0;   // how many "MxWndClass" windows there are in all
};

using harness::Screen;

// Installing starts dknob and opens its help; unless asked to keep them, the device is handed
// over with neither running, so that each test starts the program itself. Such a device is
// installed once per build and profile, and later ones boot from a copy of it.
class DknobDevice {
public:
    explicit DknobDevice(const std::string& profile = "wm6", bool keepStarted = false);

    harness::TestDevice device;

    // Starts dknob and lets its first half-second poll lay the overlay out.
    uint32_t start();
    // The running processes of that image, oldest first.
    std::vector<uint32_t> running(const std::u16string& image);
    // Waits (in device time) until the program's task bar window exists; 0 if it does not come.
    uint32_t waitForTaskBar();
    Overlay overlay();
    uint32_t taskbar();
    Rect taskbarRect();
    Screen screenshot();
    // The screen as a PNG next to the test's device folder (kept with PPC_KEEP_TEST_DEVICES),
    // for a look at what a screenshot test saw.
    void savePng(const std::string& name);

    // The "Settings" value as the program stores it: six little-endian 32-bit fields.
    void storeSettings(const std::array<int32_t, 6>& fields);
    void storeSettingsValue(uint32_t type, const std::vector<uint8_t>& bytes);

private:
    struct KeptImage {
        std::string place;   // empty: nowhere
        bool made = false;
    };
    static KeptImage Installed(const std::string& profile);
    DknobDevice(const std::string& profile, bool keepStarted, const KeptImage& image);
};

std::vector<uint8_t> SettingsBytes(const std::array<int32_t, 6>& fields);

}  // namespace product
