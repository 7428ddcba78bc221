// The test harness: a device in a temporary folder, booted in virtual time, driven the way a
// user drives it. Every operation that fails throws, so a test reads like what the user did.
// The device (its server, its programs and its folder) goes when the object does, also when a
// constructor or an operation throws.
#pragma once

#include "control.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace harness {

using namespace std::chrono_literals;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every test device boots at this time, in UTC (2007-06-15 09:41:00, a Friday morning), so no
// test sees the host's clock or time zone; a test that needs another time sets it.
constexpr control::StartClock kStartClock{1181900460000LL, 0};

// The screen's pixels, 0x00RRGGBB, rows top-down.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels.at(size_t(y) * size_t(width) + size_t(x)); }
};

class TestDevice {
public:
    explicit TestDevice(const std::string& profile = "wm6", bool virtualTime = true);
    // A device booted from a copy of an image that saveImage kept, instead of a fresh one.
    TestDevice(const std::string& profile, bool virtualTime, const std::string& image);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::string& dir() const { return dir_; }
    control::Device& control() { return device_; }

    // Starts a program and waits for the device to settle; start does not wait (a program that
    // is busy from its first instruction never lets a real-time device settle).
    uint32_t run(const std::u16string& image, const std::u16string& args = u"");
    uint32_t start(const std::u16string& image, const std::u16string& args = u"");
    void advance(std::chrono::milliseconds ms);
    void settle();
    void tap(int x, int y);
    void hold(int x, int y, std::chrono::milliseconds ms);
    void down(int x, int y);
    void move(int x, int y);
    void up(int x, int y);
    void key(uint8_t vk, bool down);
    void keyPress(uint8_t vk);
    void type(const std::u16string& text);
    void post(uint32_t hwnd, uint32_t message, uint64_t wParam = 0, uint64_t lParam = 0);

    // Sends a host signal to a device program and returns once the host process has ended, so
    // that the device sees the end before its clock moves again.
    void kill(uint32_t pid, int signal = 9);
    bool isRunning(uint32_t pid);
    std::optional<uint32_t> exitCode(uint32_t pid);
    // Waits (in device time) for the process to end and returns its exit code.
    uint32_t waitExit(uint32_t pid, std::chrono::milliseconds limit = 10000ms);

    control::WindowList windows();
    // The first window of that class (and title), or 0.
    uint32_t findWindow(std::u16string_view className, const std::u16string* title = nullptr);
    uint32_t foreground();
    std::u16string foregroundTitle();
    proto::WindowRecord window(uint32_t hwnd);
    // The screen as it is now (throws when the device gives no screenshot).
    Screen screen();

    // Registry values, for programs that report through the registry.
    std::optional<uint32_t> regDword(const std::u16string& key, const std::u16string& name);
    std::optional<std::u16string> regString(const std::u16string& key, const std::u16string& name);
    std::optional<std::vector<uint8_t>> regBinary(const std::u16string& key, const std::u16string& name);
    void regSetDword(const std::u16string& key, const std::u16string& name, uint32_t value);
    void regSetString(const std::u16string& key, const std::u16string& name, const std::u16string& value);

    // Stops the server (saving the registry) and boots it again on the same image.
    void restart();
    void shutdown();
    // Stops the server, keeps a copy of the device's image (its files, registry and profile)
    // at `to` and boots this device again from a copy of it, as every later device made from
    // it boots. The copy is made beside `to` and renamed, so that a reader sees a whole image
    // or none, and of several processes keeping the same image the first one's stays.
    void saveImage(const std::string& to);

private:
    void check(const control::Result& r, const char* what);
    void make(const std::string& image);
    void boot();
    // Stops the server if it runs and removes the device folder (unless PPC_KEEP_TEST_DEVICES).
    void discard() noexcept;

    std::string profile_;
    bool virtualTime_;
    std::string dir_;
    control::Device device_;
    bool up_ = false;
};

// Where a device image prepared once for this build is kept (next to the build's device files),
// by the name of what was done to it, the profile, and a stamp of everything the image is made
// from: the device files, the tests' programs, the server, the default registry, the running
// test program (which holds the steps that prepare it) and the given files. A rebuild of any of
// them names a new place, so an image made by an older build is never used. Empty when the
// place cannot be made (the build's folder is read-only).
std::string PreparedImage(const std::string& name, const std::string& profile,
                          const std::vector<std::string>& inputs);

}  // namespace harness
