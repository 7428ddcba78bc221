#include "harness.h"

#include "base/text.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace harness {

namespace {

// Where test devices go: $TMPDIR when set, else the host's shared-memory file system when it
// has room, else /tmp. A device is a few megabytes of files made and removed again at every
// test, and on a disk file system that churn (inode allocation, journal, fsync of the registry)
// costs more than the test itself.
std::string TestDeviceParent()
{
    const char* tmp = getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    struct statvfs st;
    constexpr unsigned long long kRoom = 512ull << 20;
    if (access("/dev/shm", W_OK | X_OK) == 0 && statvfs("/dev/shm", &st) == 0 &&
        (unsigned long long)st.f_bavail * st.f_frsize >= kRoom)
        return "/dev/shm";
    return "/tmp";
}

}  // namespace

TestDevice::TestDevice(const std::string& profile, bool virtualTime)
    : profile_(profile), virtualTime_(virtualTime)
{
    std::string pattern = TestDeviceParent() + "/ppc-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw Failure("cannot make a temporary device folder");
    dir_ = pattern + "/device";
    try {
        check(control::CreateDevice(dir_, profile), "create");
        // The tests' own device programs go into \Tests of this image only.
        std::error_code ec;
        if (std::filesystem::is_directory(PPC_TEST_FILES, ec))
            std::filesystem::copy(PPC_TEST_FILES, dir_ + "/fs",
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing, ec);
        boot();
    } catch (...) {
        // No destructor runs for an object that was never made.
        discard();
        throw;
    }
}

TestDevice::~TestDevice() { discard(); }

void TestDevice::boot()
{
    // A boot that failed half way may have left its server running: it goes too.
    control::Result booted = control::BootDevice(dir_, virtualTime_, 20000, kStartClock);
    if (!booted.ok) {
        control::Device half;
        if (half.connect(dir_).ok) half.shutdown();
    }
    check(booted, "boot");
    check(device_.connect(dir_), "connect");
    up_ = true;
}

void TestDevice::discard() noexcept
{
    if (up_) device_.shutdown();
    up_ = false;
    std::error_code ec;
    if (!getenv("PPC_KEEP_TEST_DEVICES"))
        std::filesystem::remove_all(std::filesystem::path(dir_).parent_path(), ec);
}

void TestDevice::check(const control::Result& r, const char* what)
{
    if (!r.ok) throw Failure(std::string(what) + ": " + r.error + " (device " + dir_ + ")");
}

uint32_t TestDevice::run(const std::u16string& image, const std::u16string& args)
{
    uint32_t pid = 0;
    check(device_.run(image, args, &pid), "run");
    return pid;
}

uint32_t TestDevice::start(const std::u16string& image, const std::u16string& args)
{
    uint32_t pid = 0;
    check(device_.start(image, args, &pid), "start");
    return pid;
}

void TestDevice::advance(std::chrono::milliseconds ms) { check(device_.advance(uint32_t(ms.count())), "advance"); }
void TestDevice::settle() { check(device_.settle(), "settle"); }
void TestDevice::tap(int x, int y) { check(device_.tap(x, y), "tap"); }
void TestDevice::hold(int x, int y, std::chrono::milliseconds ms)
{
    check(device_.hold(x, y, uint32_t(ms.count())), "hold");
}
void TestDevice::down(int x, int y) { check(device_.stylus(proto::StylusAction::Down, x, y), "down"); }
void TestDevice::move(int x, int y) { check(device_.stylus(proto::StylusAction::Move, x, y), "move"); }
void TestDevice::up(int x, int y) { check(device_.stylus(proto::StylusAction::Up, x, y), "up"); }
void TestDevice::key(uint8_t vk, bool isDown) { check(device_.key(vk, isDown), "key"); }
void TestDevice::keyPress(uint8_t vk) { check(device_.keyPress(vk), "key"); }
void TestDevice::type(const std::u16string& text) { check(device_.type(text), "type"); }
void TestDevice::post(uint32_t hwnd, uint32_t message, uint64_t wParam, uint64_t lParam)
{
    check(device_.post(hwnd, message, wParam, lParam), "post");
}

bool TestDevice::isRunning(uint32_t pid)
{
    auto p = device_.process(pid);
    return p && p->state != proto::kProcessExited;
}

std::optional<uint32_t> TestDevice::exitCode(uint32_t pid)
{
    auto p = device_.process(pid);
    if (!p || p->state != proto::kProcessExited) return std::nullopt;
    return p->exitCode;
}

void TestDevice::kill(uint32_t pid, int signal)
{
    // A pidfd is readable once the process has ended, whoever its parent is.
    int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) throw Failure("no host process " + std::to_string(pid));
    if (::kill(pid_t(pid), signal) != 0) {
        close(fd);
        throw Failure("cannot signal process " + std::to_string(pid));
    }
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, 20000);
    close(fd);
    if (ready != 1) throw Failure("process " + std::to_string(pid) + " did not end on a signal");
}

uint32_t TestDevice::waitExit(uint32_t pid, std::chrono::milliseconds limit)
{
    uint32_t code = 0;
    check(device_.waitExit(pid, &code, uint32_t(limit.count())), "wait for exit");
    return code;
}

control::WindowList TestDevice::windows()
{
    control::WindowList list = device_.windows();
    if (!list.ok) throw Failure("windows: lost the connection to the device (device " + dir_ + ")");
    return list;
}

uint32_t TestDevice::findWindow(std::u16string_view className, const std::u16string* title)
{
    control::WindowList list = windows();
    const control::WindowInfo* w = list.find(className, title);
    return w ? w->record.hwnd : 0;
}

uint32_t TestDevice::foreground() { return windows().foreground; }

std::u16string TestDevice::foregroundTitle()
{
    control::WindowList list = windows();
    const control::WindowInfo* w = list.find(list.foreground);
    return w ? w->record.text : u"";
}

Screen TestDevice::screen()
{
    proto::Screenshot::Reply r;
    if (!device_.call(proto::Screenshot{proto::kScreenshotRaw}, r) || r.error)
        throw Failure("screenshot failed (device " + dir_ + ")");
    Screen s{int(r.width), int(r.height), {}};
    s.pixels.resize(size_t(s.width) * size_t(s.height));
    if (r.data.size() < s.pixels.size() * 4) throw Failure("short screenshot (device " + dir_ + ")");
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = uint32_t(r.data[4 * i]) | uint32_t(r.data[4 * i + 1]) << 8 |
                      uint32_t(r.data[4 * i + 2]) << 16;
    return s;
}

proto::WindowRecord TestDevice::window(uint32_t hwnd)
{
    control::WindowList list = windows();
    const control::WindowInfo* w = list.find(hwnd);
    if (!w) throw Failure("no window " + std::to_string(hwnd));
    return w->record;
}

std::optional<uint32_t> TestDevice::regDword(const std::u16string& key, const std::u16string& name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!device_.regQuery(key, name, &type, &data).ok || type != 4 || data.size() != 4) return std::nullopt;
    return data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
}

std::optional<std::u16string> TestDevice::regString(const std::u16string& key, const std::u16string& name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!device_.regQuery(key, name, &type, &data).ok || (type != 1 && type != 2)) return std::nullopt;
    std::u16string s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

std::optional<std::vector<uint8_t>> TestDevice::regBinary(const std::u16string& key, const std::u16string& name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!device_.regQuery(key, name, &type, &data).ok) return std::nullopt;
    return data;
}

void TestDevice::regSetDword(const std::u16string& key, const std::u16string& name, uint32_t value)
{
    std::vector<uint8_t> data{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    check(device_.regSet(key, name, 4, data), "reg set");
}

void TestDevice::regSetString(const std::u16string& key, const std::u16string& name, const std::u16string& value)
{
    std::vector<uint8_t> data;
    for (char16_t c : value) { data.push_back(uint8_t(c)); data.push_back(uint8_t(c >> 8)); }
    data.push_back(0);
    data.push_back(0);
    check(device_.regSet(key, name, 1, data), "reg set");
}

void TestDevice::shutdown()
{
    if (!up_) return;
    check(device_.shutdown(), "shutdown");
    up_ = false;
}

void TestDevice::restart()
{
    shutdown();
    boot();
}

}  // namespace harness
