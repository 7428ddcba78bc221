// The control client: what `ppc` and the test harness do to a device. Creating an image and
// booting its server are here too, so that both front ends behave the same.
#pragma once

#include "channel.h"

#include <cerrno>
#include <cstdlib>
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

// A key's name as a registry export writes it: the root spelled out (HKCU is
// HKEY_CURRENT_USER), no trailing backslash. A path with an unknown root comes back as it is.
std::u16string CanonicalKeyName(std::u16string path);
// Where the server binary is: $PPC_GWES, else next to the running program, else the build tree.
std::string ServerBinary();

// A fresh device image in dir: profile, file system with the device programs, default registry.
Result CreateDevice(const std::string& dir, const std::string& profile);
// The time a device boots at, instead of the host's time and time zone.
struct StartClock {
    int64_t utcMs = 0;
    int zoneMinutes = 0;
};
// Starts the device's server (and with it the shell) and returns once the shell is up.
Result BootDevice(const std::string& dir, bool virtualTime, int wallTimeoutMs = 20000,
                  const std::optional<StartClock>& clock = std::nullopt);
bool DeviceRunning(const std::string& dir);

// How long a command waits for the device to settle after acting on it, in wall time.
constexpr uint32_t kSettleWallMs = 20000;

struct WaitLimits {
    uint32_t deviceMs = 60000;     // device time
    uint32_t heldMs = 20000;       // wall time during which the device clock did not move
    uint32_t stepWallMs = 1000;    // how long one step may find the device busy
};

// A span of milliseconds in words: "300 ms", "20 s", "10 minutes".
std::string Span(uint32_t ms);

struct WindowInfo {
    proto::WindowRecord record;
    unsigned depth = 0;
    std::u16string module;
};

struct WindowList {
    bool ok = false;   // false: the device did not answer, and the list is not the device's
    std::vector<WindowInfo> windows;
    uint32_t foreground = 0, focus = 0, capture = 0, active = 0, desktop = 0;
    const WindowInfo* find(uint32_t hwnd) const;
    // The first window with that class (and title, when given), in the listed order.
    const WindowInfo* find(std::u16string_view className, const std::u16string* title = nullptr) const;
};

// One entry of a device folder, as `ppc ls` lists it.
struct FileEntry {
    std::u16string name;
    bool isFolder = false;
    bool readOnly = false;
    uint64_t size = 0;
    int64_t writeNs = 0;  // last written, since 1970-01-01 UTC
};

// The device's screen and file system, as the server describes them to a client.
struct DeviceInfo {
    uint32_t width = 0, height = 0, bitsPerPixel = 0, dpi = 0;
    std::string framebuffer;   // host path of the framebuffer file (see protocol.h)
    std::string fsRoot;        // host folder of the device's file system
    std::string statusPage;    // host path of the status page (protocol.h), read-only for clients
};

class Device {
public:
    Result connect(const std::string& dir);
    const DeviceInfo& info() const { return info_; }
    bool connected() const { return channel_.connected(); }
    const std::string& dir() const { return dir_; }

    // Requests; a lost connection is reported as a failure of the call.
    template <class Req> bool call(const Req& req, typename Req::Reply& reply)
    {
        return channel_.call(req, reply);
    }

    // Advances the device; in virtual time the clock moves only while the device is quiescent,
    // and a device busy for the settle timeout (or wallTimeoutMs) of wall time fails the call,
    // saying what kept it busy.
    Result advance(uint32_t ms) { return advance(ms, settleTimeoutMs_); }
    Result advance(uint32_t ms, uint32_t wallTimeoutMs);
    // Makes this connection a trace of the device (0: every process, every window); from then
    // on it makes no requests, and nextTraceLine gives the lines as they come.
    Result startTrace(uint32_t pid, uint32_t hwnd, bool messages);
    // The next line, waiting at most timeoutMs of wall time (-1: as long as it takes). False
    // when none came in time or the device has gone (then connected() is false).
    bool nextTraceLine(std::string& line, int timeoutMs = -1);
    // Waits for quiescence, at most the settle timeout of wall time (20 s unless set), as every
    // input and state request does after it is made; a failure says what kept the device busy.
    Result settle() { return settle(settleTimeoutMs_); }
    Result settle(uint32_t wallTimeoutMs);
    void setSettleTimeout(uint32_t wallTimeoutMs) { settleTimeoutMs_ = wallTimeoutMs; }
    Result stylus(proto::StylusAction action, int x, int y);
    Result tap(int x, int y);
    Result hold(int x, int y, uint32_t ms);
    Result key(uint8_t vk, bool down);
    Result keyPress(uint8_t vk);
    Result type(const std::u16string& text);
    // Starts a program and waits for the device to settle; start returns at once.
    Result run(const std::u16string& image, const std::u16string& args, uint32_t* pid);
    Result start(const std::u16string& image, const std::u16string& args, uint32_t* pid);
    // Waits for a process to end, running the device in steps of 100 ms of device time, and
    // gives its exit code. The wait ends after limits.deviceMs of device time, or when the
    // device clock has stood still for limits.heldMs of wall time (in virtual time a program
    // that never waits holds the clock); the failure says which.
    Result waitExit(uint32_t pid, uint32_t* exitCode, const WaitLimits& limits);
    Result waitExit(uint32_t pid, uint32_t* exitCode, uint32_t maxDeviceMs = 60000)
    {
        return waitExit(pid, exitCode, WaitLimits{maxDeviceMs});
    }
    std::optional<proto::ProcessRecord> process(uint32_t pid);
    std::vector<proto::ProcessRecord> processes();
    WindowList windows();
    Result post(uint32_t hwnd, uint32_t message, uint64_t wParam, uint64_t lParam);
    Result shutdown();
    bool virtualTime() const { return virtualTime_; }

    // Copies the host cabinet (FILE.cab) or package folder into the device's \Temp, runs
    // \Windows\wceload.exe on it and waits for it. The installer's messages (its log) go to
    // *messages; on failure the Result's error holds its error lines. The copy in \Temp is
    // removed afterwards.
    Result install(const std::string& hostPackage, std::vector<std::string>* messages = nullptr);
    // Runs the installer's removal of the package called name.
    Result uninstall(const std::string& name, std::vector<std::string>* messages = nullptr);

    // The device's files by CE path, confined to its file system (no "..", links, drives or
    // network paths). push into an existing folder keeps the host file's name; pull into a host
    // folder keeps the device file's; list names a folder's entries, or a file itself; remove
    // takes a file or an empty folder.
    Result push(const std::string& hostFile, const std::u16string& cePath);
    Result pull(const std::u16string& cePath, const std::string& hostFile);
    Result list(const std::u16string& cePath, std::vector<FileEntry>* entries);
    Result remove(const std::u16string& cePath);

    // The registry, by full key path ("HKEY_CURRENT_USER\Software\X").
    Result regSet(const std::u16string& key, const std::u16string& name, uint32_t type,
                  const std::vector<uint8_t>& data);
    Result regQuery(const std::u16string& key, const std::u16string& name, uint32_t* type,
                    std::vector<uint8_t>* data);
    Result regDelete(const std::u16string& key, const std::u16string* name);
    Result regExport(std::string* text);

    Result power(const proto::PowerRecord& power);
    Result setLocale(bool clock24);
    // Turns the screen to 0, 90, 180 or 270 degrees from the way the device boots, and returns
    // once the device has settled with every window laid out for the new shape.
    Result rotate(int degrees);
    Result setTime(int64_t utcMs, int zoneMinutes);
    Result setSysColor(int index, uint32_t colorref);
    Result clipboardSet(const std::u16string& text);
    Result clipboardGet(std::u16string* text);

private:
    std::vector<uint8_t> traceIn_;   // trace packets read and not yet taken
    Result openKey(const std::u16string& path, bool create, uint32_t* key);
    Result installCabinet(const std::string& hostCabinet, std::vector<std::string>* messages);
    Result runInstaller(const std::u16string& args, std::vector<std::string>* messages);

    proto::Channel channel_;
    std::string dir_;
    bool virtualTime_ = false;
    uint32_t settleTimeoutMs_ = kSettleWallMs;
    DeviceInfo info_;
};

// "0x1A", "26" → value; false if not a number.
inline bool ParseNumber(const std::string& text, long long* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(text.c_str(), &end, 0);
    if (errno || *end) return false;
    *value = v;
    return true;
}

}  // namespace control
