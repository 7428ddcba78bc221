/*
 * Creates a device directory on disk, boots a server process for it, and drives that server
 * through requests on the socket run/ppc.sock. Device::connect does the greeting and keeps the
 * connection that the later calls share, together with screen details copied from the reply.
 * Operations that change the device mostly send one request, turn its error into a Result, and
 * then call settle, so the caller finds the effects already in place. BootDevice uses the same
 * Device class to learn when the desktop is up. Tracing is different: after startTrace the lines
 * arrive unasked, and nextTraceLine takes them from a separate buffer.
 */
#include "control.h"

#include "base/text.h"
#include "registry/default_registry.h"
#include "registry/registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <fstream>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace control {

namespace {

// readlink does not terminate its result, so one byte of the buffer is held back for the zero. If
// the link cannot be read, the current directory stands in.
std::string SelfDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return fs::path(buf).parent_path().string();
}

// CreateDevice accepts exactly these names, compared with case, and writes the chosen one
// unchanged into device.conf.
const char* kProfiles[] = {"wm6",           "wm6-vga",       "wm6-square",
                           "wm6-square-vga", "wm6-landscape", "wm6-landscape-vga",
                           "wm6-16",        "wm5",           "ppc2003"};

}  // namespace

std::string DeviceFilesDir()
{
    if (const char* env = getenv("PPC_DEVICE_FILES")) return env;
    return PPC_DEVICE_FILES;
}

// The environment comes first, then an executable gwes next to the running program, then the path
// fixed at build time. Only the middle candidate is tested with access; a wrong path from either
// of the others shows up when BootDevice fails to start the server.
std::string ServerBinary()
{
    if (const char* env = getenv("PPC_GWES")) return env;
    std::string beside = SelfDir() + "/gwes";
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return PPC_GWES_BINARY;
}

Result CreateDevice(const std::string& dir, const std::string& profile)
{
    bool known = false;
    std::string names;
    for (const char* p : kProfiles) {
        known |= profile == p;
        names += (names.empty() ? "" : ", ") + std::string(p);
    }
    if (!known) return Result::Fail("unknown profile '" + profile + "' (" + names + ")");
    std::error_code ec;
    if (fs::exists(dir + "/device.conf", ec))
        return Result::Fail(dir + " already holds a device");
    std::string files = DeviceFilesDir();
    if (!fs::is_directory(files + "/Windows", ec))
        return Result::Fail("no device files in " + files + " (build the project first)");
    fs::create_directories(dir + "/fs", ec);
    if (ec) return Result::Fail("cannot create " + dir + ": " + ec.message());
    fs::copy(files, dir + "/fs", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return Result::Fail("cannot copy the device files: " + ec.message());
    // create_directories does not object to a directory that exists, so folders already brought in
    // by the copy are left as they are.
    for (const char* sub : {"/fs/Windows/StartUp", "/fs/Windows/Start Menu/Programs", "/fs/Windows/AppMgr",
                            "/fs/My Documents", "/fs/Program Files", "/fs/Temp", "/run"})
        fs::create_directories(dir + sub, ec);
    // The run directory holds the socket and the server log, so only the owner may enter it.
    chmod((dir + "/run").c_str(), 0700);
    std::ofstream conf(dir + "/device.conf");
    conf << "profile=" << profile << "\n";
    std::ofstream reg(dir + "/registry.reg");
    reg << reg::kDefaultRegistry;   // what a Pocket PC out of the box has
    if (!conf || !reg) return Result::Fail("cannot write the device configuration in " + dir);
    return {};
}

// The test is a real connection, not the presence of the socket file, because a server that died
// can leave its file behind. The probing channel lives only for this call.
bool DeviceRunning(const std::string& dir)
{
    proto::Channel ch;
    return ch.connect(dir + "/run/ppc.sock");
}

// One wall-clock deadline covers both the wait for the socket and the wait for the desktop. A
// failure in either wait does not stop the server that was launched, so it may still be running
// afterwards, and a further boot would then be refused.
Result BootDevice(const std::string& dir, bool virtualTime, int wallTimeoutMs,
                  const std::optional<StartClock>& clock)
{
    if (access((dir + "/device.conf").c_str(), R_OK) != 0)
        return Result::Fail(dir + " is not a device (ppc create " + dir + ")");
    if (DeviceRunning(dir)) return Result::Fail("the device in " + dir + " is already running");
    std::string server = ServerBinary();
    std::string log = dir + "/run/server.log";
    // The number strings are built before the fork and have names because argv keeps only pointers
    // into them; they must live until execv.
    const std::string clockMs = clock ? std::to_string(clock->utcMs) : "";
    const std::string zone = clock ? std::to_string(clock->zoneMinutes) : "";
    fs::create_directories(dir + "/run");
    pid_t pid = fork();
    if (pid < 0) return Result::Fail(std::string("fork: ") + strerror(errno));
    if (pid == 0) {
        // The server outlives the command that booted it.
        setsid();
        // The second fork lets the middle process exit at once. The server is then no child of
        // this command, which need not reap it later, and since it does not lead the new session
        // it will not pick up a controlling terminal.
        if (fork() > 0) _exit(0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Input reads as empty, and both outputs are appended to the log, so the output of earlier
        // boots is kept. The error messages below point to this log.
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<const char*> argv{server.c_str(), dir.c_str()};
        if (virtualTime) argv.push_back("--virtual-time");
        if (clock) {
            argv.insert(argv.end(), {"--clock", clockMs.c_str(), "--zone", zone.c_str()});
        }
        argv.push_back(nullptr);
        execv(server.c_str(), const_cast<char**>(argv.data()));
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the parent, which would otherwise run or be flushed twice. The parent
        // does not see the 127; it notices the failure when the deadline passes.
        _exit(127);
    }
    int status;
    // This collects the short-lived middle process, not the server.
    waitpid(pid, &status, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallTimeoutMs);
    auto left = [&deadline] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The floor of 1 matters once the deadline has passed: 5 ms too late gives -5, which as an
        // unsigned number would be a wait of 4294967291 ms.
        return uint32_t(std::max<int64_t>(1, ms.count()));
    };
    Device device;
    // The server listens a few milliseconds after it starts.
    while (!device.connect(dir).ok) {
        // The deadline is looked at after a failed try, so at least one connection is attempted
        // even with a timeout of zero.
        if (std::chrono::steady_clock::now() > deadline)
            return Result::Fail("the device server did not start; see " + log);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Up means the shell has registered its desktop and everything has settled. The server
    // starts the shell before it answers any request, and a starting process keeps the device
    // from settling, so a settle waits for the shell; a shell that is still on its way to its
    // desktop when the device is calm is looked at again.
    for (;;) {
        if (Result r = device.settle(left()); !r.ok) return r;
        proto::InputState::Reply st;
        if (!device.call(proto::InputState{}, st)) return Result::Fail("the device server stopped; see " + log);
        if (st.desktop) return {};
        if (std::chrono::steady_clock::now() > deadline)
            return Result::Fail("the shell did not come up; see " + log);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- Device ---------------------------------------------------------------------------------

const WindowInfo* WindowList::find(uint32_t hwnd) const
{
    for (const auto& w : windows)
        if (w.record.hwnd == hwnd) return &w;
    return nullptr;
}

// The class name is compared without regard to case, the title exactly. A null title accepts any
// title. The first match in list order wins, and the pointer is good only while the list is alive
// and unchanged.
const WindowInfo* WindowList::find(std::u16string_view className, const std::u16string* title) const
{
    for (const auto& w : windows)
        if (base::EqualsNoCase(w.record.className, className) && (!title || w.record.text == *title))
            return &w;
    return nullptr;
}

// A connection counts only once the greeting is answered without error; otherwise the channel is
// closed again. The screen details are a copy from this moment, and rotate refreshes the width and
// height. dir_ is kept because shutdown probes the same socket again.
Result Device::connect(const std::string& dir)
{
    dir_ = dir;
    if (!channel_.connect(dir + "/run/ppc.sock"))
        return Result::Fail("no device running in " + dir + " (ppc boot " + dir + ")");
    proto::Hello hello;
    proto::Hello::Reply r;
    if (!channel_.call(hello, r) || r.error) {
        channel_.close();
        return Result::Fail("the device in " + dir + " refused the connection");
    }
    virtualTime_ = r.virtualTime;
    info_ = DeviceInfo{r.screenWidth, r.screenHeight, r.bitsPerPixel, r.dpi,
                       r.framebuffer, r.fsRoot, r.statusPage};
    return {};
}

static Result Lost() { return Result::Fail("lost the connection to the device"); }

// The send result is tested first, because without a reply the error field tells nothing.
static Result Check(bool sent, uint32_t error, const char* what)
{
    if (!sent) return Lost();
    if (error) return Result::Fail(std::string(what) + " failed (error " + std::to_string(error) + ")");
    return {};
}

// Picks the largest unit that divides evenly, with minutes starting at two: 120000 gives "2
// minutes", 60000 gives "60 s", 1500 gives "1500 ms" and 0 gives "0 ms".
std::string Span(uint32_t ms)
{
    if (ms % 60000 == 0 && ms >= 120000) return std::to_string(ms / 60000) + " minutes";
    if (ms % 1000 == 0 && ms > 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

static Result Busy(const proto::Advance::Reply& r, uint32_t wallTimeoutMs)
{
    return Result::Fail("the device did not settle within " + Span(wallTimeoutMs) + " of wall time: " +
                        (r.busy.empty() ? std::string("a program is busy") : base::Utf16ToUtf8(r.busy)));
}

// ms is device time and wallTimeoutMs is real time. An error in the reply is reported as a device
// that stayed busy, with the server's reason if it sent one.
Result Device::advance(uint32_t ms, uint32_t wallTimeoutMs)
{
    proto::Advance::Reply r;
    if (!call(proto::Advance{ms, wallTimeoutMs}, r)) return Lost();
    if (r.error) return Busy(r, wallTimeoutMs);
    return {};
}

Result Device::settle(uint32_t wallTimeoutMs)
{
    proto::Settle::Reply r;
    if (!call(proto::Settle{wallTimeoutMs}, r)) return Lost();
    if (r.error) return Busy(r, wallTimeoutMs);
    return {};
}

// A stylus that cannot come down there: the point lies outside the screen as it is turned now.
static Result OffScreen(int x, int y)
{
    return Result::Fail("the point " + std::to_string(x) + "," + std::to_string(y) +
                        " is outside the screen");
}

// An error in the reply is read as a point off the screen, and in that case there is nothing to
// settle.
Result Device::stylus(proto::StylusAction action, int x, int y)
{
    proto::Status r;
    if (!call(proto::Stylus{action, x, y}, r)) return Lost();
    if (r.error) return OffScreen(x, y);
    return settle();
}

// The stylus is always lifted again: a device too busy to settle after the Down still gets the
// Up, and the first failure is what the caller hears.
Result Device::tap(int x, int y)
{
    proto::Status r;
    if (!call(proto::Stylus{proto::StylusAction::Down, x, y}, r)) return Lost();
    if (r.error) return OffScreen(x, y);
    Result settled = settle();
    Result up = stylus(proto::StylusAction::Up, x, y);
    return settled.ok ? up : settled;
}

// Works like tap, with ms of device time passing between Down and Up. If the device does not
// settle after the Down, the waiting is skipped, but the Up is still sent and the earlier failure
// is returned.
Result Device::hold(int x, int y, uint32_t ms)
{
    proto::Status r;
    if (!call(proto::Stylus{proto::StylusAction::Down, x, y}, r)) return Lost();
    if (r.error) return OffScreen(x, y);
    Result held = settle();
    if (held.ok) held = advance(ms);
    Result up = stylus(proto::StylusAction::Up, x, y);
    return held.ok ? up : held;
}

Result Device::key(uint8_t vk, bool down)
{
    proto::Empty r;
    // The last field tells press from release: 0 for down, 2 for up.
    if (!call(proto::KeyEvent{vk, 0, down ? 0u : 2u}, r)) return Lost();
    return settle();
}

Result Device::keyPress(uint8_t vk)
{
    if (Result r = key(vk, true); !r.ok) return r;
    return key(vk, false);
}

Result Device::type(const std::u16string& text)
{
    proto::Status r;
    if (!call(proto::Type{text}, r)) return Lost();
    return settle();
}

// pid is filled in by start, so it is valid even when the settle afterwards fails.
Result Device::run(const std::u16string& image, const std::u16string& args, uint32_t* pid)
{
    if (Result r = start(image, args, pid); !r.ok) return r;
    return settle();
}

// Returns as soon as the process is created, without settling. On failure pid is left untouched.
Result Device::start(const std::u16string& image, const std::u16string& args, uint32_t* pid)
{
    proto::CreateProcess::Reply r;
    if (!call(proto::CreateProcess{image, args}, r)) return Lost();
    if (r.error) {
        std::string why = r.error == 2 || r.error == 3 ? "not found"
                        : r.error == 193 ? "not an executable of the device"
                        : r.error == 5 || r.error == 123 ? "not allowed" : "error " + std::to_string(r.error);
        return Result::Fail("cannot run " + base::Utf16ToUtf8(image) + ": " + why);
    }
    proto::Status s;
    // The reply carries open handles to the process and its thread. They are given back at once
    // because the rest of this class finds processes by pid, and the outcome of closing them does
    // not affect the start.
    call(proto::CloseHandle{r.process}, s);
    call(proto::CloseHandle{r.thread}, s);
    if (pid) *pid = r.pid;
    return {};
}

// Fetches the whole list for each lookup. Since processes() returns an empty list when the call
// fails, a lost connection also looks like a missing process here.
std::optional<proto::ProcessRecord> Device::process(uint32_t pid)
{
    for (auto& p : processes())
        if (p.pid == pid) return p;
    return std::nullopt;
}

std::vector<proto::ProcessRecord> Device::processes()
{
    proto::ListProcesses::Reply r;
    call(proto::ListProcesses{}, r);
    return r.processes;
}

// Polls the process between short advances of the device clock, under two limits: deviceMs of
// device time, and heldMs of wall time during which the clock does not move. The exit test comes
// before both, so a process that ended during the last step still counts as exited.
Result Device::waitExit(uint32_t pid, uint32_t* exitCode, const WaitLimits& limits)
{
    using Wall = std::chrono::steady_clock;
    proto::GetTime::Reply time;
    if (!call(proto::GetTime{}, time)) return Lost();
    const uint32_t startTick = time.tick;
    uint32_t tick = startTick;
    auto heldSince = Wall::now();
    std::string busy;
    for (;;) {
        auto p = process(pid);
        if (!p) return Result::Fail("no process " + std::to_string(pid));
        if (p->state == proto::kProcessExited) {
            if (exitCode) *exitCode = p->exitCode;
            return {};
        }
        const std::string still = "process " + std::to_string(pid) + " is still running";
        // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const uint32_t waited = tick - startTick;
        if (waited >= limits.deviceMs)
            return Result::Fail(still + " after " + Span(limits.deviceMs) + " of device time");
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Wall::now() - heldSince);
        if (held.count() >= limits.heldMs)
            return Result::Fail(still + ": the device clock stood still for " + Span(limits.heldMs) +
                                " of wall time (" + busy + ")");
        // In real time a step sleeps on the device clock; in virtual time it runs the device
        // while it is quiescent, and a busy program holds the clock where it is.
        proto::Advance::Reply r;
        // The last step is cut to what remains. With deviceMs at 250 and a clock that follows each
        // request exactly, the steps are 100, 100 and 50.
        const uint32_t step = std::min<uint32_t>(100, limits.deviceMs - waited);
        // A single step may not outlast the remaining held time. The check above guarantees that
        // held is below heldMs, so the subtraction stays positive.
        const uint32_t stepWall = std::max<uint32_t>(1, std::min<uint32_t>(limits.stepWallMs,
                                                                        limits.heldMs - held.count()));
        if (!call(proto::Advance{step, stepWall}, r)) return Lost();
        // Any movement of the clock restarts the wall limit, so a slow device that still makes
        // progress is not given up on.
        if (r.tick != tick) {
            tick = r.tick;
            heldSince = Wall::now();
        }
        // A busy device is no failure here; the loop goes on, and the reason is kept for the
        // message about the clock standing still.
        if (r.error) busy = r.busy.empty() ? "a program is busy" : base::Utf16ToUtf8(r.busy);
    }
}

WindowList Device::windows()
{
    // Page by page, until the list is whole.
    WindowList list;
    proto::ListWindows::Reply r;
    // Each request names the number of windows already received as its starting point. An empty
    // page ends the loop even when total has not been reached, which keeps it from asking forever.
    do {
        const size_t start = list.windows.size();
        if (!call(proto::ListWindows{uint32_t(start)}, r)) return WindowList{};
        // depth and modules run parallel to windows. Where either is shorter, the window gets
        // depth 0 or an empty module name.
        for (size_t i = 0; i < r.windows.size(); ++i)
            list.windows.push_back(WindowInfo{r.windows[i], i < r.depth.size() ? r.depth[i] : 0,
                                              i < r.modules.size() ? r.modules[i] : u""});
        // Foreground, focus and the other single handles come from the first page only, so they
        // all describe the same moment.
        if (start == 0) {
            list.foreground = r.foreground;
            list.focus = r.focus;
            list.capture = r.capture;
            list.active = r.active;
            list.desktop = r.desktop;
        }
    } while (!r.windows.empty() && list.windows.size() < r.total);
    // Set only after the last page; a failed call returns a fresh list instead of the part
    // gathered so far.
    list.ok = true;
    return list;
}

Result Device::post(uint32_t hwnd, uint32_t message, uint64_t wParam, uint64_t lParam)
{
    proto::Status r;
    bool sent = call(proto::Post{hwnd, 0, message, wParam, lParam}, r);
    if (Result c = Check(sent, r.error, "post"); !c.ok) return c;
    return settle();
}

Result Device::shutdown()
{
    proto::Status r;
    if (!call(proto::Shutdown{}, r)) return Lost();
    // The server is gone when its socket no longer answers. Its end closes this connection
    // too, which wakes the wait between two looks.
    for (int i = 0; i < 500 && DeviceRunning(dir_); ++i) {
        pollfd p{channel_.fd(), POLLIN, 0};
        // On a quiet connection each turn waits up to 10 ms in poll, about 5 s over 500 turns.
        // Once the connection has ended, poll returns at once, and the 1 ms sleep keeps the loop
        // from spinning. Without a descriptor the sleep takes the place of poll.
        if (p.fd < 0 || poll(&p, 1, 10) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(p.fd < 0 ? 10 : 1));
    }
    channel_.close();
    return {};
}

// Gives one spelling for a key: trailing backslashes go, and the root is replaced by the name that
// RootName returns. A path with an unknown root comes back with only the backslashes removed.
std::u16string CanonicalKeyName(std::u16string path)
{
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    reg::Root root;
    // rest is a view into path, so path must not change until the result is built.
    std::u16string_view rest;
    if (!reg::Registry::SplitFullPath(path, &root, &rest)) return path;
    std::u16string full(reg::Registry::RootName(root));
    return rest.empty() ? full : full + u'\\' + std::u16string(rest);
}

// On success the caller owns the handle and must send RegClose for it; on failure *key is not
// written.
Result Device::openKey(const std::u16string& path, bool create, uint32_t* key)
{
    reg::Root root;
    std::u16string_view rest;
    if (!reg::Registry::SplitFullPath(path, &root, &rest))
        return Result::Fail("unknown registry root in " + base::Utf16ToUtf8(path));
    proto::RegOpen::Reply reply;
    // Root keys need no opening: their handles are consecutive numbers from kRootKeyBase, in the
    // order of reg::Root.
    const uint32_t handle = proto::kRootKeyBase + static_cast<uint32_t>(root);
    if (!call(proto::RegOpen{handle, std::u16string(rest), uint8_t(create ? 1 : 0)}, reply))
        return Lost();
    if (reply.error == 2) return Result::Fail("no key " + base::Utf16ToUtf8(path));
    if (reply.error) return Result::Fail("cannot open " + base::Utf16ToUtf8(path));
    *key = reply.key;
    return {};
}

// The key is created if it does not exist.
Result Device::regSet(const std::u16string& key, const std::u16string& name, uint32_t type,
                      const std::vector<uint8_t>& data)
{
    uint32_t h = 0;
    if (Result r = openKey(key, true, &h); !r.ok) return r;
    proto::Status s, c;
    bool sent = call(proto::RegSetValue{h, name, type, data}, s);
    // The handle is closed before the result is examined, so a refused value does not leave the
    // key open.
    call(proto::RegClose{h}, c);
    if (Result r = Check(sent, s.error, "setting the value"); !r.ok) return r;
    return settle();
}

// type and data may each be null when not wanted, and neither is written on failure. Reading
// changes nothing, so there is no settle.
Result Device::regQuery(const std::u16string& key, const std::u16string& name, uint32_t* type,
                        std::vector<uint8_t>* data)
{
    uint32_t h = 0;
    if (Result r = openKey(key, false, &h); !r.ok) return r;
    proto::RegQueryValue::Reply q;
    proto::Status c;
    bool sent = call(proto::RegQueryValue{h, name, 1u << 20}, q);
    call(proto::RegClose{h}, c);
    if (!sent) return Lost();
    if (q.error == 2) return Result::Fail("no value " + base::Utf16ToUtf8(name));
    if (q.error) return Result::Fail("cannot read the value (error " + std::to_string(q.error) + ")");
    if (type) *type = q.type;
    if (data) *data = q.data;
    return {};
}

// With a name, that value is deleted; with a null name, the key itself.
Result Device::regDelete(const std::u16string& key, const std::u16string* name)
{
    proto::Status s, c;
    if (name) {
        uint32_t h = 0;
        if (Result r = openKey(key, false, &h); !r.ok) return r;
        bool sent = call(proto::RegDeleteValue{h, *name}, s);
        call(proto::RegClose{h}, c);
        if (Result r = Check(sent, s.error, "deleting the value"); !r.ok) return r;
        return settle();
    }
    // A key is deleted through its parent: for R\A\B the code opens R\A and deletes B. A path
    // without a backslash has no parent and is refused.
    size_t slash = key.find_last_of(u'\\');
    if (slash == std::u16string::npos) return Result::Fail("a root key cannot be deleted");
    uint32_t h = 0;
    if (Result r = openKey(key.substr(0, slash), false, &h); !r.ok) return r;
    bool sent = call(proto::RegDeleteKey{h, key.substr(slash + 1)}, s);
    call(proto::RegClose{h}, c);
    if (Result r = Check(sent, s.error, "deleting the key"); !r.ok) return r;
    return settle();
}

Result Device::regExport(std::string* text)
{
    // Page by page; a change between pages starts the text again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string whole;
        proto::RegExport::Reply r;
        uint64_t changes = 0;
        bool changed = false;
        do {
            // The offset is the length gathered so far. If a text of 100 bytes arrives as 60 and
            // 40, the requests carry 0 and 60.
            if (!call(proto::RegExport{whole.size()}, r)) return Lost();
            // The change count of the first page is the reference. A later page with a different
            // count belongs to another state of the registry, and joining the two would give a
            // text that never existed.
            if (whole.empty()) changes = r.changes;
            if (r.changes != changes) { changed = true; break; }
            whole += r.text;
        } while (!r.text.empty() && whole.size() < r.total);
        if (changed) continue;
        // Catches the case where an empty page ended the loop early. *text is written only after
        // this check, so a failed export leaves it alone.
        if (whole.size() != r.total) return Result::Fail("the registry export came back short");
        *text = std::move(whole);
        return {};
    }
    return Result::Fail("the registry kept changing while it was exported");
}

Result Device::power(const proto::PowerRecord& power)
{
    proto::Status r;
    if (!call(proto::SetPower{power}, r)) return Lost();
    return settle();
}

Result Device::startTrace(uint32_t pid, uint32_t hwnd, bool messages)
{
    proto::Status r;
    if (!call(proto::Trace{pid, hwnd, uint8_t(messages ? 1 : 0)}, r)) return Lost();
    if (r.error) return Result::Fail("the device refused the trace");
    // nextTraceLine reads the socket directly. Bytes left in the channel's buffer would be lost to
    // it, and it could begin in the middle of a packet.
    channel_.takeBuffered(traceIn_);   // lines that came with the reply
    return Result{};
}

// Returns buffered lines before touching the socket. A negative timeout waits without limit, and
// zero yields only what is already buffered. A timeout leaves the channel open, while a malformed
// packet or an ended stream closes it.
bool Device::nextTraceLine(std::string& line, int timeoutMs)
{
    // The lines come unasked and back to back, so they are read into a buffer of their own.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (traceIn_.size() >= proto::kHeaderSize) {
            uint32_t len;
            uint16_t op;
            // The header starts with a 4-byte length and a 2-byte operation. The length counts
            // only the bytes after the header.
            std::memcpy(&len, traceIn_.data(), 4);
            std::memcpy(&op, traceIn_.data() + 4, 2);
            // Checked before waiting for the body, since a bad length would keep the buffer
            // growing for a packet that never completes.
            if (len > proto::kMaxPacket || op != uint16_t(proto::Op::Trace)) {
                channel_.close();
                return false;
            }
            if (traceIn_.size() >= proto::kHeaderSize + len) {
                proto::TraceLine record;
                bool ok = proto::Decode(traceIn_.data() + proto::kHeaderSize, len, record);
                // Removes exactly one packet, and only after decoding, which reads from this
                // buffer. Following packets stay for the next call.
                traceIn_.erase(traceIn_.begin(), traceIn_.begin() + proto::kHeaderSize + len);
                if (!ok) { channel_.close(); return false; }
                line = std::move(record.line);
                return true;
            }
        }
        if (!channel_.connected()) return false;
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            wait = int(left.count());
        }
        pollfd p{channel_.fd(), POLLIN, 0};
        int ready = poll(&p, 1, wait);
        // An interrupted wait starts again with the time recalculated from the fixed deadline, so
        // signals do not lengthen it.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        uint8_t buf[65536];
        ssize_t n = recv(channel_.fd(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { channel_.close(); return false; }
        // A read may bring part of a packet or several at once; the loop goes back to see whether
        // the first is complete.
        traceIn_.insert(traceIn_.end(), buf, buf + n);
    }
}

Result Device::setLocale(bool clock24)
{
    proto::Status r;
    if (!call(proto::SetLocale{uint8_t(clock24 ? 1 : 0)}, r)) return Lost();
    return settle();
}

Result Device::rotate(int degrees)
{
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
        return Result::Fail("the screen turns to 0, 90, 180 or 270 degrees");
    proto::Orientation req;
    req.set = 1;
    // The request counts quarter turns, so 270 degrees is sent as 3.
    req.orientation = uint32_t(degrees / 90);
    proto::Orientation::Reply r;
    if (!call(req, r)) return Lost();
    if (r.error) return Result::Fail("the screen cannot turn");
    // The new size is taken from the reply, so info_ keeps matching the screen as the device
    // reports it.
    info_.width = uint32_t(r.width);
    info_.height = uint32_t(r.height);
    return settle();
}

Result Device::setTime(int64_t utcMs, int zoneMinutes)
{
    proto::Status r;
    if (!call(proto::SetTime{utcMs, zoneMinutes}, r)) return Lost();
    return settle();
}

Result Device::setSysColor(int index, uint32_t colorref)
{
    proto::Status r;
    // The request takes matching lists of indexes and colours; here each holds one entry.
    bool sent = call(proto::SetSysColors{{uint32_t(index)}, {colorref}}, r);
    if (Result c = Check(sent, r.error, "setting the colour"); !c.ok) return c;
    return settle();
}

// The order is Open, Empty, Set, Close. The first failing step skips the ones after it, but Close
// is sent regardless so the clipboard is not left open.
Result Device::clipboardSet(const std::u16string& text)
{
    proto::Clipboard::Reply r;
    auto act = [&](proto::ClipAction a, proto::Bytes data = {}) {
        // Set uses format 13, the same one clipboardGet asks for; the other actions pass 0.
        return call(proto::Clipboard{a, 0, a == proto::ClipAction::Set ? 13u : 0u, std::move(data)}, r) &&
               r.error == 0;
    };
    // Two extra zero bytes end the text, which is where clipboardGet stops. "ab" takes 6 bytes.
    proto::Bytes data(text.size() * 2 + 2, 0);
    std::memcpy(data.data(), text.data(), text.size() * 2);
    bool ok = act(proto::ClipAction::Open);
    ok = ok && act(proto::ClipAction::Empty) && act(proto::ClipAction::Set, data);
    act(proto::ClipAction::Close);
    if (!ok) return Result::Fail("the clipboard is in use by a program");
    return {};
}

Result Device::clipboardGet(std::u16string* text)
{
    proto::Clipboard::Reply r;
    if (!call(proto::Clipboard{proto::ClipAction::Get, 0, 13, {}}, r)) return Lost();
    text->clear();
    // An error in the reply counts as success with an empty text; only a lost connection is a
    // failure.
    if (r.error) return {};   // empty clipboard
    // Characters are put together low byte first. A single byte left at the end is ignored, so 3
    // bytes give at most one character.
    for (size_t i = 0; i + 1 < r.data.size(); i += 2) {
        char16_t c = char16_t(r.data[i] | (r.data[i + 1] << 8));
        if (!c) break;
        text->push_back(c);
    }
    return {};
}

}  // namespace control
