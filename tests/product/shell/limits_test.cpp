// The device's limits: a program or a client of the socket that takes all it can of something
// is refused or cut off, and the device stays usable while it is hit. Each test makes the
// hostile load, then checks that a program still starts and the smart button still closes it.
#include "dknob_device.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace product;

namespace {

const uint32_t kWmClose = 0x0010;
const std::u16string kHog = u"\\Tests\\hog.exe";
const std::u16string kHogReport = u"HKEY_CURRENT_USER\\Software\\Hog";

class DeviceLimits : public testing::Test {
protected:
    void SetUp() override
    {
        d.storeSettings({0, 0, 400, 1, 2, 0});
        dknob = d.start();
        OverlayWindow button = d.overlay().button;
        buttonX = (button.rect.left + button.rect.right) / 2;
        buttonY = (button.rect.top + button.rect.bottom) / 2;
    }

    // A program starts and shows its window, and a tap on the smart button closes it.
    void expectStillUsable()
    {
        ASSERT_TRUE(d.device.isRunning(dknob)) << "the product is gone";
        uint32_t notes = d.device.run(u"\\Windows\\notes.exe");
        d.device.advance(500ms);
        ASSERT_NE(d.device.findWindow(u"NotesWindow"), 0u);
        ASSERT_EQ(d.device.foregroundTitle(), u"Notes");
        d.device.tap(buttonX, buttonY);
        d.device.advance(1000ms);
        EXPECT_FALSE(d.device.isRunning(notes)) << "the smart button did not close the program";
    }

    int connect()
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = d.device.dir() + "/run/ppc.sock";
        std::strcpy(addr.sun_path, path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // The server's host pid, from the credentials of a connection to it.
    pid_t serverPid()
    {
        int fd = connect();
        ucred peer{};
        socklen_t size = sizeof peer;
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size);
        close(fd);
        return peer.pid;
    }

    long serverRssKb()
    {
        std::ifstream status("/proc/" + std::to_string(serverPid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

    std::string serverLog()
    {
        std::ifstream log(d.device.dir() + "/run/server.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }

    DknobDevice d;
    uint32_t dknob = 0;
    int buttonX = 0, buttonY = 0;
};

std::vector<uint8_t> Packet(uint16_t op, const std::vector<uint8_t>& body, uint32_t length)
{
    std::vector<uint8_t> p(8 + body.size(), 0);
    std::memcpy(p.data(), &length, 4);
    std::memcpy(p.data() + 4, &op, 2);
    std::copy(body.begin(), body.end(), p.begin() + 8);
    return p;
}

std::vector<uint8_t> ControlHello()
{
    const std::vector<uint8_t> body = proto::Encode(proto::Hello{});
    return Packet(uint16_t(proto::Op::Hello), body, uint32_t(body.size()));
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Whether the server has closed fd: it reads the end of the stream (after any replies).
bool ClosedByServer(int fd)
{
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}

// Whether the server still holds fd open: what it has sent is read, and then nothing more
// waits and the stream has not ended.
bool OpenOnTheServersSide(int fd)
{
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace

// Screenshots asked for in a pipeline whose replies are never read: the server stops reading
// that client once a megabyte of replies waits, instead of keeping every reply.
TEST_F(DeviceLimits, RepliesAClientDoesNotTakeStopItsRequestsBeingRead)
{
    const long before = serverRssKb();
    int fd = connect();
    ASSERT_TRUE(WriteAll(fd, ControlHello()));
    proto::Screenshot shot;
    shot.format = proto::kScreenshotRaw;
    const std::vector<uint8_t> body = proto::Encode(shot);
    std::vector<uint8_t> requests;
    for (int i = 0; i < 3000; ++i) {   // 27 KB of requests, 900 MB of replies
        auto p = Packet(uint16_t(proto::Op::Screenshot), body, uint32_t(body.size()));
        requests.insert(requests.end(), p.begin(), p.end());
    }
    size_t sent = 0;
    while (sent < requests.size()) {   // until the server stops reading
        ssize_t n = send(fd, requests.data() + sent, requests.size() - sent,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += size_t(n);
    }
    d.device.settle();
    EXPECT_LT(serverRssKb() - before, 64 * 1024) << "the server kept the replies";
    expectStillUsable();
    close(fd);
}

// Before its greeting a client may send a greeting and no more: a large half-sent packet ends
// the connection at once instead of holding its buffer.
TEST_F(DeviceLimits, AClientThatHasNotGreetedCannotHoldMemory)
{
    const long before = serverRssKb();
    std::vector<int> clients;
    const std::vector<uint8_t> header = Packet(uint16_t(proto::Op::Hello), {}, 16u << 20);
    const std::vector<uint8_t> chunk(1 << 20, 0);
    for (int i = 0; i < 32; ++i) {
        int fd = connect();
        ASSERT_GE(fd, 0);
        WriteAll(fd, header);
        WriteAll(fd, chunk);   // stops short when the server hangs up
        clients.push_back(fd);
    }
    for (int fd : clients) {
        EXPECT_TRUE(ClosedByServer(fd));
        close(fd);
    }
    EXPECT_LT(serverRssKb() - before, 16 * 1024);
    expectStillUsable();
}

// A client that connects and never greets, and one that greets and stops halfway through a
// packet, are dropped once the device's connection timeouts have passed (set short here; by
// default 10 s and 30 s of wall time), and each drop is logged. A client that greeted and only
// waits between requests stays, as do the programs' own connections.
TEST_F(DeviceLimits, ClientsThatDoNotGreetOrStopHalfwayThroughAPacketAreDropped)
{
    std::ofstream(d.device.dir() + "/device.conf", std::ios::app)
        << "greeting_timeout_ms=300\nstalled_packet_ms=300\n";
    d.device.restart();
    d.device.advance(1000ms);   // the StartUp folder may start the product again
    if (d.running(kDknob).empty()) d.start();
    ASSERT_EQ(d.running(kDknob).size(), 1u);
    dknob = d.running(kDknob)[0];

    const int silent = connect();
    const int halfway = connect();
    const int idle = connect();
    ASSERT_TRUE(silent >= 0 && halfway >= 0 && idle >= 0);
    ASSERT_TRUE(WriteAll(halfway, ControlHello()));
    ASSERT_TRUE(WriteAll(idle, ControlHello()));
    std::vector<uint8_t> part = Packet(uint16_t(proto::Op::Screenshot), {}, 64);
    part.resize(part.size() + 10, 0);   // 10 of the 64 bytes the header announces
    ASSERT_TRUE(WriteAll(halfway, part));

    // Each wait ends when the server hangs up, a few tenths of a second from now.
    EXPECT_TRUE(ClosedByServer(silent));
    EXPECT_TRUE(ClosedByServer(halfway));
    EXPECT_TRUE(OpenOnTheServersSide(idle)) << "a client that greeted was dropped";
    const std::string log = serverLog();
    EXPECT_NE(log.find("dropping a client that did not greet within 300 ms"), std::string::npos);
    EXPECT_NE(log.find("dropping a client that stopped halfway through a packet"),
              std::string::npos);
    for (int fd : {silent, halfway, idle}) close(fd);
    expectStillUsable();
}

// At the descriptor limit the server stops accepting, says so in the device log, and serves
// the clients it has; once descriptors free, new clients get in.
TEST_F(DeviceLimits, AtTheDescriptorLimitTheServerWaitsForOneToFree)
{
    const pid_t server = serverPid();
    rlimit old{};
    ASSERT_EQ(prlimit(server, RLIMIT_NOFILE, nullptr, &old), 0);
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(server) + "/fd"))
        (void)entry, ++open;
    rlimit low{rlim_t(open + 16), old.rlim_max};
    ASSERT_EQ(prlimit(server, RLIMIT_NOFILE, &low, nullptr), 0);

    std::vector<int> clients;
    for (int i = 0; i < 40; ++i) {   // more than the server can take, fewer than its backlog
        int fd = connect();
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, ControlHello()));
        clients.push_back(fd);
    }
    d.device.settle();   // the server is not spinning: it still answers
    EXPECT_NE(serverLog().find("out of file descriptors"), std::string::npos);

    for (int fd : clients) close(fd);
    ASSERT_EQ(prlimit(server, RLIMIT_NOFILE, &old, nullptr), 0);
    d.device.settle();
    expectStillUsable();
}

// A program greeting the device under thread ids it does not have (the ids the next programs
// will get) is refused, and the next programs start.
TEST_F(DeviceLimits, AGreetingUnderAnotherThreadsIdIsRefused)
{
    d.device.run(kHog, u"squat");
    EXPECT_EQ(d.device.regDword(kHogReport, u"Squatted"), 0u);
    expectStillUsable();
}

// A program closing every handle value it can guess closes none of another's: the product's
// single-instance mutex still keeps a second copy from starting.
TEST_F(DeviceLimits, AProgramCannotCloseAnotherProgramsHandles)
{
    EXPECT_EQ(d.device.waitExit(d.device.run(kHog, u"closeothers")), 0u);
    EXPECT_EQ(d.device.regDword(kHogReport, u"Closed"), 0u);
    d.device.run(kDknob);
    d.device.advance(1000ms);
    EXPECT_EQ(d.running(kDknob), std::vector<uint32_t>{dknob});
    EXPECT_EQ(d.overlay().windows, 3u);
    expectStillUsable();
}

// A burst of registry writes on a large registry (7 MB of text): saving goes on while the
// writes do, each save whole (how far apart saves come is the schedule's, tested on its own),
// every write is answered, and a clean shutdown saves the last write, which the next boot reads
// with everything else.
TEST_F(DeviceLimits, ALargeRegistryIsSavedThroughAWriteBurstAndWholeAtShutdown)
{
    EXPECT_EQ(d.device.waitExit(d.device.run(kHog, u"values 2 1024")), 0u);
    ASSERT_EQ(d.device.regDword(kHogReport, u"Values"), 2u);

    // Each save ends with the new file renamed over the old one.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, d.device.dir().c_str(), IN_MOVED_TO), 0);
    auto savesSeen = [&] {
        int saves = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
                saves += e->len && std::strcmp(e->name, "registry.reg") == 0;
                p += sizeof(inotify_event) + e->len;
            }
        return saves;
    };

    // Writes until three saves have come during them: two whole gaps between saves.
    using Clock = std::chrono::steady_clock;
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Burst";
    const Clock::time_point start = Clock::now();
    int saves = 0;
    uint32_t writes = 0;
    while (saves < 3 && Clock::now() - start < 60s) {
        d.device.regSetDword(key, u"Last", ++writes);
        saves += savesSeen();
    }
    close(watch);
    EXPECT_GE(saves, 3) << "the registry was not saved during the burst";

    d.device.restart();
    EXPECT_EQ(d.device.regDword(key, u"Last"), writes);
    EXPECT_TRUE(d.device.regBinary(u"HKEY_CURRENT_USER\\Software\\HogValues", u"v1"));
    d.device.advance(1000ms);   // the StartUp folder may start the product again
    if (d.running(kDknob).empty()) d.start();
    ASSERT_EQ(d.running(kDknob).size(), 1u);
    dknob = d.running(kDknob)[0];
    expectStillUsable();
}

// A program may make 2,000 windows and no more (ERROR_NOT_ENOUGH_MEMORY); with three such
// programs the device holds more top-level windows than one reply of a list carries, and
// EnumWindows and the window list still carry every one of them.
TEST_F(DeviceLimits, EachProgramHasAWindowQuotaAndListsCarryEveryWindow)
{
    const size_t before = d.device.windows().windows.size();
    d.device.run(kHog, u"windows 2050");
    EXPECT_EQ(d.device.regDword(kHogReport, u"Windows"), 2000u);
    EXPECT_EQ(d.device.regDword(kHogReport, u"WindowsError"), 8u);
    for (int i = 0; i < 2; ++i) d.device.run(kHog, u"windows 2000");
    EXPECT_EQ(d.device.regDword(kHogReport, u"WindowsError"), 0u);
    const size_t listed = d.device.windows().windows.size();
    EXPECT_EQ(listed, before + 6000);
    // The last program's EnumWindows saw its own and everyone else's top-level windows.
    const uint32_t enumerated = *d.device.regDword(kHogReport, u"Enumerated");
    EXPECT_GT(enumerated, 6000u);
    EXPECT_LE(enumerated, listed);
    expectStillUsable();
}

// A program writing megabyte values until the device refuses gets ERROR_NOT_ENOUGH_MEMORY; the
// registry it leaves behind is saved and read whole by the next boot.
TEST_F(DeviceLimits, TheRegistryRefusesWritesPastItsCapAndTheNextBootKeepsIt)
{
    EXPECT_EQ(d.device.waitExit(d.device.run(kHog, u"values 82 1024")), 0u);
    const uint32_t written = *d.device.regDword(kHogReport, u"Values");
    EXPECT_LT(written, 82u);
    EXPECT_GT(written, 4u);
    EXPECT_EQ(d.device.regDword(kHogReport, u"ValuesError"), 8u);
    d.device.restart();
    std::u16string last = u"v";
    for (char c : std::to_string(written - 1)) last += char16_t(c);
    EXPECT_TRUE(d.device.regBinary(u"HKEY_CURRENT_USER\\Software\\HogValues", last));
    EXPECT_TRUE(d.device.regString(u"HKEY_CURRENT_USER\\ControlPanel\\Owner", u"Name"));
    // The export of all of it is larger than one reply: it comes whole, in pages.
    std::string text;
    ASSERT_TRUE(d.device.control().regExport(&text).ok);
    EXPECT_GT(text.size(), size_t(16) << 20);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\HogValues]"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\ControlPanel\\Owner]"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(d.device.dir()))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos);
    d.device.advance(1000ms);   // the StartUp folder may start the product again
    if (d.running(kDknob).empty()) d.start();
    ASSERT_EQ(d.running(kDknob).size(), 1u);
    dknob = d.running(kDknob)[0];
    expectStillUsable();
}

// The shell ends under the product: the product's windows go with the system taskbar, so it
// ends too, with 0, and its single-instance mutex with it. When the shell runs again the product
// is back in the new taskbar, started by the StartUp folder when it starts automatically and by
// the user otherwise, and its smart button works.
TEST_F(DeviceLimits, WhenTheShellEndsTheProductEndsAndComesBackWithTheNextShell)
{
    namespace fs = std::filesystem;
    const fs::path shortcut =
        fs::path(d.device.dir()) / "fs" / "Windows" / "StartUp" / "Deft Knob.lnk";
    const std::string target = "\"\\Program Files\\Deft Knob\\dknob.exe\"";
    for (bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart ? "started by the StartUp folder" : "started by the user");
        fs::remove(shortcut);
        if (autoStart) std::ofstream(shortcut) << target.size() << '#' << target;
        uint32_t shell = 0;
        for (const proto::ProcessRecord& p : d.device.control().processes())
            if (p.image == u"\\Windows\\shell32.exe" && p.state != proto::kProcessExited)
                shell = p.pid;
        ASSERT_NE(shell, 0u);
        const uint32_t oldTaskbar = d.taskbar();

        d.device.kill(shell);
        EXPECT_EQ(d.device.waitExit(dknob), 0u) << "the product outlived its windows";

        d.device.run(u"\\Windows\\shell32.exe");
        d.device.advance(1000ms);
        if (!autoStart) {
            EXPECT_TRUE(d.running(kDknob).empty());
            d.start();
        }
        ASSERT_EQ(d.running(kDknob).size(), 1u);
        dknob = d.running(kDknob)[0];
        const uint32_t taskbar = d.taskbar();
        EXPECT_NE(taskbar, oldTaskbar);
        const Overlay o = d.overlay();
        EXPECT_EQ(o.windows, 3u);
        EXPECT_EQ(o.button.parent, taskbar);
        EXPECT_EQ(o.bar.parent, taskbar);
        EXPECT_TRUE(o.button.visible);
        expectStillUsable();
    }
}
