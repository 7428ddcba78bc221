/*
 * Gives tests a throwaway device: a temporary folder holding a device image, a server booted on it
 * and a control connection through which the test acts. Failed requests become Failure exceptions
 * that name the device's folder, so a test can call one step after another without looking at
 * results. The flag up_ records whether there is a connected server to stop, and shutdown,
 * restart, saveImage and the final clean-up go by it. To save set-up time, PreparedImage names a
 * place for an image stamped with what it was built from; saveImage fills it, and later devices
 * start as copies of it.
 */
#include "harness.h"

#include "base/text.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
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
    // An empty TMPDIR counts as unset.
    const char* tmp = getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    struct statvfs st;
    constexpr unsigned long long kRoom = 512ull << 20;
    // f_bavail counts the blocks an unprivileged user may take: 131072 blocks of 4096 bytes are
    // 512 MiB, just enough.
    if (access("/dev/shm", W_OK | X_OK) == 0 && statvfs("/dev/shm", &st) == 0 &&
        (unsigned long long)st.f_bavail * st.f_frsize >= kRoom)
        return "/dev/shm";
    return "/tmp";
}

}  // namespace

// An empty image name makes a fresh device instead of copying one.
TestDevice::TestDevice(const std::string& profile, bool virtualTime)
    : TestDevice(profile, virtualTime, "")
{
}

TestDevice::TestDevice(const std::string& profile, bool virtualTime, const std::string& image)
    : profile_(profile), virtualTime_(virtualTime)
{
    std::string pattern = TestDeviceParent() + "/ppc-test-XXXXXX";
    // mkdtemp writes the unique name into pattern itself. The device goes into a subfolder of it
    // that does not exist yet, and discard later removes the folder around it.
    if (!mkdtemp(pattern.data())) throw Failure("cannot make a temporary device folder");
    dir_ = pattern + "/device";
    try {
        make(image);
        boot();
    } catch (...) {
        // No destructor runs for an object that was never made.
        discard();
        throw;
    }
}

// Fills dir_ either from a kept image or with a newly created device. The image path returns
// early, so the test programs are not copied again; they come with the image if it had them.
void TestDevice::make(const std::string& image)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!image.empty()) {
        fs::copy(image, dir_, fs::copy_options::recursive, ec);
        if (ec) throw Failure("cannot copy the device image " + image + ": " + ec.message());
        // saveImage leaves the run folder out of an image, so it is made anew, open to its owner
        // alone because the server's socket goes there.
        fs::create_directory(dir_ + "/run", ec);
        chmod((dir_ + "/run").c_str(), 0700);
        return;
    }
    check(control::CreateDevice(dir_, profile_), "create");
    // The tests' own device programs go into \Tests of this image only.
    if (fs::is_directory(PPC_TEST_FILES, ec))
        fs::copy(PPC_TEST_FILES, dir_ + "/fs",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

TestDevice::~TestDevice() { discard(); }

// Used for the first start and for later ones, on whatever dir_ holds at the time. The device
// starts at kStartClock instead of the host's time.
void TestDevice::boot()
{
    // A boot that failed half way may have left its server running: it goes too.
    control::Result booted = control::BootDevice(dir_, virtualTime_, 20000, kStartClock);
    if (!booted.ok) {
        // device_ is not connected at this point, so a connection of its own is used to stop the
        // half-started server.
        control::Device half;
        if (half.connect(dir_).ok) half.shutdown();
    }
    check(booted, "boot");
    check(device_.connect(dir_), "connect");
    // Set last, so that shutdown and discard send a request only when there is a connection for
    // it.
    up_ = true;
}

// Called from the destructor and from the constructor's handler, so it must not throw, and errors
// are dropped. The server is stopped before its files are removed.
void TestDevice::discard() noexcept
{
    if (up_) device_.shutdown();
    up_ = false;
    std::error_code ec;
    // The variable keeps the folder whatever its value, even an empty one.
    if (!getenv("PPC_KEEP_TEST_DEVICES"))
        std::filesystem::remove_all(std::filesystem::path(dir_).parent_path(), ec);
}

void TestDevice::check(const control::Result& r, const char* what)
{
    if (!r.ok) throw Failure(std::string(what) + ": " + r.error + " (device " + dir_ + ")");
}

// Returns once the device has settled after the start; the program may still be running then.
// start does not wait for that.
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

// The count must not be negative: -1 ms would turn into 4294967295 ms in the cast.
void TestDevice::advance(std::chrono::milliseconds ms) { check(device_.advance(uint32_t(ms.count())), "advance"); }
void TestDevice::settle() { check(device_.settle(), "settle"); }
void TestDevice::tap(int x, int y) { check(device_.tap(x, y), "tap"); }
void TestDevice::hold(int x, int y, std::chrono::milliseconds ms)
{
    check(device_.hold(x, y, uint32_t(ms.count())), "hold");
}
// down, move and up are the parts of a drag. Each settles before it returns, so the device has
// dealt with one before the next is sent.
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

// A pid the device does not know counts as not running, the same as an exited one.
bool TestDevice::isRunning(uint32_t pid)
{
    auto p = device_.process(pid);
    return p && p->state != proto::kProcessExited;
}

// No value means that the process is still running or that the device does not know it; isRunning
// tells the two apart.
std::optional<uint32_t> TestDevice::exitCode(uint32_t pid)
{
    auto p = device_.process(pid);
    if (!p || p->state != proto::kProcessExited) return std::nullopt;
    return p->exitCode;
}

// Here the device's pid is used as a pid of the host. The pidfd is opened before the signal is
// sent, because afterwards the process could be gone and its number free for another.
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
    // Waits up to 20 s of wall time, so a signal the process ignores ends in a Failure.
    int ready = poll(&p, 1, 20000);
    close(fd);
    if (ready != 1) throw Failure("process " + std::to_string(pid) + " did not end on a signal");
}

// The limit is device time; a device clock that stands still for 20 s of wall time also ends the
// wait with a Failure.
uint32_t TestDevice::waitExit(uint32_t pid, std::chrono::milliseconds limit)
{
    uint32_t code = 0;
    check(device_.waitExit(pid, &code, uint32_t(limit.count())), "wait for exit");
    return code;
}

control::WindowList TestDevice::windows()
{
    // A list that is not ok is empty for want of an answer, so it must not pass for a device
    // without windows.
    control::WindowList list = device_.windows();
    if (!list.ok) throw Failure("windows: lost the connection to the device (device " + dir_ + ")");
    return list;
}

// Gives 0 when nothing matches; a null title accepts any title. The list is fetched anew at every
// call.
uint32_t TestDevice::findWindow(std::u16string_view className, const std::u16string* title)
{
    control::WindowList list = windows();
    const control::WindowInfo* w = list.find(className, title);
    return w ? w->record.hwnd : 0;
}

uint32_t TestDevice::foreground() { return windows().foreground; }

std::u16string TestDevice::foregroundTitle()
{
    // The foreground handle and its title come from one list, so they belong to the same moment.
    // No foreground window gives the same empty text as one without a title.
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
    // Four bytes a pixel are needed; this check keeps the loop below inside the data.
    if (r.data.size() < s.pixels.size() * 4) throw Failure("short screenshot (device " + dir_ + ")");
    // The first byte lands in the low bits and the fourth is dropped: 10 20 30 40 (hex) becomes
    // 0x302010.
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = uint32_t(r.data[4 * i]) | uint32_t(r.data[4 * i + 1]) << 8 |
                      uint32_t(r.data[4 * i + 2]) << 16;
    return s;
}

// For a window that must exist: an unknown handle throws, where findWindow would give 0.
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
    // Type 4 is REG_DWORD. A missing value, another type and a wrong size all come back as no
    // value.
    if (!device_.regQuery(key, name, &type, &data).ok || type != 4 || data.size() != 4) return std::nullopt;
    // The low byte comes first: 78 56 34 12 gives 0x12345678. The top byte is widened before the
    // shift, since 0x80 or more shifted by 24 does not fit a signed int.
    return data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
}

std::optional<std::u16string> TestDevice::regString(const std::u16string& key, const std::u16string& name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // Types 1 and 2 are REG_SZ and REG_EXPAND_SZ; variables in the latter are not expanded here.
    if (!device_.regQuery(key, name, &type, &data).ok || (type != 1 && type != 2)) return std::nullopt;
    std::u16string s;
    // Reads UTF-16 units, low byte first, up to the first zero. A missing terminator does no harm,
    // and an odd last byte is left out.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

// Gives the raw bytes of a value of any type, without checking that it is binary.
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
    // The data includes the two-byte terminator: "Hi" is stored as 48 00 69 00 00 00.
    std::vector<uint8_t> data;
    for (char16_t c : value) { data.push_back(uint8_t(c)); data.push_back(uint8_t(c >> 8)); }
    data.push_back(0);
    data.push_back(0);
    check(device_.regSet(key, name, 1, data), "reg set");
}

void TestDevice::shutdown()
{
    // Stopping a stopped device does nothing. If the request fails, up_ stays true and discard
    // tries once more.
    if (!up_) return;
    check(device_.shutdown(), "shutdown");
    up_ = false;
}

// The folder stays the same, so the device starts again on the files the last run left.
void TestDevice::restart()
{
    shutdown();
    boot();
}

// Keeps the device as an image at to, then goes on with a device copied from that image. The
// server is stopped first so that its files do not change during the copy, and connections and
// processes from before are gone afterwards.
void TestDevice::saveImage(const std::string& to)
{
    namespace fs = std::filesystem;
    shutdown();
    std::error_code ec;
    fs::path target(to);
    fs::create_directories(target.parent_path(), ec);
    // The copy is made in the target's own folder so that a rename can put it in place in one
    // step; others see a whole image or none.
    std::string copy = (target.parent_path() / ".new-XXXXXX").string();
    if (!mkdtemp(copy.data())) throw Failure("cannot make a folder beside " + to);
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        if (entry.path().filename() == "run") continue;   // the server's socket and log
        fs::copy(entry.path(), copy / entry.path().filename(), fs::copy_options::recursive, ec);
        if (ec) break;
    }
    if (ec) {
        fs::remove_all(copy);
        throw Failure("cannot keep the device image at " + to + ": " + ec.message());
    }
    // A rename onto an image another process has kept already fails; that one stays.
    if (rename(copy.c_str(), to.c_str()) != 0) fs::remove_all(copy, ec);
    // Whether this rename or another process's won, an image must be there now.
    if (!fs::is_directory(to, ec)) throw Failure("cannot keep the device image at " + to);
    fs::remove_all(dir_, ec);
    make(to);
    boot();
}

namespace {

// FNV-1a: the stamp only has to change when what it covers changes.
void Stamp(uint64_t& h, std::string_view text)
{
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    // The byte 0xff, which UTF-8 text does not contain, ends each text, so "ab" and "c" stamp
    // differently from "a" and "bc".
    h = (h ^ 0xff) * 0x100000001b3ull;
}

// A file's or a folder's files' names, sizes and times of last write.
void StampFiles(uint64_t& h, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    if (fs::is_directory(path, ec)) {
        for (const auto& entry : fs::recursive_directory_iterator(path, ec))
            if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
        // A folder is listed in no fixed order; unsorted, the same files could give another stamp.
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    for (const std::string& file : files) {
        struct stat st;
        Stamp(h, file);
        if (stat(file.c_str(), &st) != 0) {
            // A file that is not there is stamped too, so its appearing later changes the stamp.
            Stamp(h, "missing");
            continue;
        }
        // The contents are not read, so a rebuilt file with the same bytes but a new time also
        // changes the stamp.
        Stamp(h, std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec));
    }
}

}  // namespace

// Gives the path where the image for these inputs belongs, whether or not it exists yet; the
// caller has to look and, if need be, make it. An empty string means that there is no writable
// place for images.
std::string PreparedImage(const std::string& name, const std::string& profile,
                          const std::vector<std::string>& inputs)
{
    namespace fs = std::filesystem;
    uint64_t h = 0xcbf29ce484222325ull;
    Stamp(h, profile);
    StampFiles(h, control::DeviceFilesDir());
    StampFiles(h, PPC_TEST_FILES);
    StampFiles(h, control::ServerBinary());
    std::error_code ec;
    // The running program is stamped as well, so rebuilding the tests makes a new image.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    StampFiles(h, self.string());
    for (const std::string& input : inputs) StampFiles(h, input);
    // Sixteen hexadecimal digits and the terminator.
    char stamp[17];
    snprintf(stamp, sizeof stamp, "%016llx", (unsigned long long)h);
    fs::path files = fs::path(control::DeviceFilesDir()).lexically_normal();
    if (files.filename().empty()) files = files.parent_path();
    // For build/device/ this is build/device-prepared. It lies beside the stamped folder, not in
    // it, because images inside would change the stamp.
    fs::path place = files.parent_path() / (files.filename().string() + "-prepared");
    fs::create_directories(place, ec);
    if (access(place.c_str(), W_OK | X_OK) != 0) return "";
    const std::string program = self.filename().string();
    const std::string kind = name + "-" + program + "-" + profile;
    fs::path image = place / (kind + "-" + stamp);
    if (!fs::exists(image, ec)) {
        // Images an older build of this program made are of no more use. This build's own may
        // have been kept since it was looked for, by a test running beside this one, and other
        // tests may be copying it: it stays.
        for (const auto& entry : fs::directory_iterator(place, ec)) {
            const std::string other = entry.path().filename().string();
            size_t dash = other.rfind('-');
            // The stamp has no dash, so the last dash ends the kind. The lengths must agree as
            // well, or a kind that merely begins like this one would lose its images.
            if (dash != std::string::npos && other.compare(0, dash, kind) == 0 &&
                dash == kind.size() && other != image.filename().string())
                fs::remove_all(entry.path(), ec);
        }
    }
    return image.string();
}

}  // namespace harness
