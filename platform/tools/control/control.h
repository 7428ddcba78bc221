// The control client: what `ppc` and the test harness do to a device. Creating an image and
// booting its server are here too, so that both front ends behave the same.
#pragma once

#include "channel.h"

#include <optional>
#include <string>
#include <vector>

namespace control {

struct Result {
    bool ok = true;
    std::string error;
    static Result Fail(std::string message) { return Result{false, std::move(message)}; }
};

// Where the built device files (build/device) are: $PPC_DEVICE_FILES, else the build tree.
std::string DeviceFilesDir();
// Where the server binary is: $PPC_GWES, else next to the running program, else the build tree.
std::string ServerBinary();

// A fresh device image in dir: profile, file system with the device programs, default registry.
Result CreateDevice(const std::string& dir, const std::string& profile);
// Starts the device's server (and with it the shell) and returns once the shell is up.
Result BootDevice(const std::string& dir, bool virtualTime, int wallTimeoutMs = 20000);
bool DeviceRunning(const std::string& dir);

struct WindowInfo {
    proto::WindowRecord record;
    unsigned depth = 0;
    std::u16string module;
};

struct WindowList {
    std::vector<WindowInfo> windows;
    uint32_t foreground = 0, focus = 0, capture = 0, active = 0, desktop = 0;
    const WindowInfo* find(uint32_t hwnd) const;
    // The first window with that class (and title, when given), in the listed order.
    const WindowInfo* find(std::u16string_view className, const std::u16string* title = nullptr) const;
};

class Device {
public:
    Result connect(const std::string& dir);
    bool connected() const { return channel_.connected(); }
    const std::string& dir() const { return dir_; }

    // Requests; a lost connection is reported as a failure of the call.
    template <class Req> bool call(const Req& req, typename Req::Reply& reply)
    {
        return channel_.call(req, reply);
    }

    Result advance(uint32_t ms);
    Result settle(uint32_t wallTimeoutMs = 20000);
    Result stylus(proto::StylusAction action, int x, int y);
    Result tap(int x, int y);
    Result hold(int x, int y, uint32_t ms);
    Result key(uint8_t vk, bool down);
    Result keyPress(uint8_t vk);
    Result type(const std::u16string& text);
    Result run(const std::u16string& image, const std::u16string& args, uint32_t* pid);
    // Waits for a process to end (advancing virtual time in steps); its exit code.
    Result waitExit(uint32_t pid, uint32_t* exitCode, uint32_t maxDeviceMs = 60000);
    std::optional<proto::ProcessRecord> process(uint32_t pid);
    std::vector<proto::ProcessRecord> processes();
    WindowList windows();
    Result post(uint32_t hwnd, uint32_t message, uint64_t wParam, uint64_t lParam);
    Result shutdown();
    bool virtualTime() const { return virtualTime_; }

    // The registry, by full key path ("HKEY_CURRENT_USER\Software\X").
    Result regSet(const std::u16string& key, const std::u16string& name, uint32_t type,
                  const std::vector<uint8_t>& data);
    Result regQuery(const std::u16string& key, const std::u16string& name, uint32_t* type,
                    std::vector<uint8_t>* data);
    Result regDelete(const std::u16string& key, const std::u16string* name);
    Result regExport(std::string* text);

    Result power(const proto::PowerRecord& power);
    Result setLocale(bool clock24);
    Result setTime(int64_t utcMs, int zoneMinutes);
    Result setSysColor(int index, uint32_t colorref);
    Result clipboardSet(const std::u16string& text);
    Result clipboardGet(std::u16string* text);

private:
    Result openKey(const std::u16string& path, bool create, uint32_t* key);

    proto::Channel channel_;
    std::string dir_;
    bool virtualTime_ = false;
};

// "0x1A", "26" → value; false if not a number.
bool ParseNumber(const std::string& text, long long* value);

}  // namespace control
