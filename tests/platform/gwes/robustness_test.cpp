// The server never trusts a client: garbage, truncated and oversized requests end that
// connection, never the server.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace harness;

namespace {

int Connect(const std::string& dir)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/run/ppc.sock";
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The server's host pid, from the credentials of a connection to it.
pid_t ServerPid(const std::string& dir)
{
    int fd = Connect(dir);
    if (fd < 0) return -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    const int rc = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size);
    close(fd);
    return rc == 0 ? peer.pid : -1;
}

// Whether the process has ended (a zombie counts: nothing reaps the daemonized server here).
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state)) return true;
    return state == "Z" || state == "X";
}

std::vector<uint8_t> Packet(uint16_t op, const std::vector<uint8_t>& body, uint32_t length)
{
    std::vector<uint8_t> p(8 + body.size(), 0);
    std::memcpy(p.data(), &length, 4);
    std::memcpy(p.data() + 4, &op, 2);
    std::copy(body.begin(), body.end(), p.begin() + 8);
    return p;
}

}  // namespace

TEST(Robustness, GarbageTruncatedAndOversizedRequestsLeaveTheServerRunning)
{
    TestDevice device;
    std::mt19937 rng(1234);
    proto::Hello hello;
    std::vector<uint8_t> helloBody = proto::Encode(hello);
    std::vector<std::vector<uint8_t>> attacks;
    attacks.push_back(Packet(1, helloBody, uint32_t(helloBody.size()) - 3));     // short
    attacks.push_back(Packet(1, helloBody, 0xFFFFFFFF));                         // oversized
    attacks.push_back(Packet(9999, {}, 0));                                      // unknown op
    attacks.push_back(Packet(40, {1, 2, 3}, 3));                                 // before Hello
    std::vector<uint8_t> withHello = Packet(1, helloBody, uint32_t(helloBody.size()));
    for (uint16_t op : {10, 40, 43, 71, 73, 100, 102, 120, 140, 200, 203}) {
        std::vector<uint8_t> body(rng() % 64);
        for (auto& b : body) b = uint8_t(rng());
        std::vector<uint8_t> p = withHello;
        auto bad = Packet(op, body, uint32_t(body.size()));
        p.insert(p.end(), bad.begin(), bad.end());
        attacks.push_back(p);
    }
    for (int i = 0; i < 50; ++i) {   // pure noise
        std::vector<uint8_t> noise(rng() % 512);
        for (auto& b : noise) b = uint8_t(rng());
        attacks.push_back(noise);
    }
    for (const auto& attack : attacks) {
        int fd = Connect(device.dir());
        ASSERT_GE(fd, 0);
        (void)!write(fd, attack.data(), attack.size());
        close(fd);
    }
    // Still serving, with the shell alive.
    device.settle();
    EXPECT_EQ(device.foregroundTitle(), u"Desktop");
    EXPECT_NE(device.findWindow(u"HHTaskBar"), 0u);
}

TEST(Robustness, AClientDyingWithARequestHalfSentIsForgotten)
{
    TestDevice device;
    for (int i = 0; i < 20; ++i) {
        int fd = Connect(device.dir());
        proto::Hello hello;
        auto body = proto::Encode(hello);
        auto p = Packet(1, body, uint32_t(body.size()));
        (void)!write(fd, p.data(), p.size() / 2 + i % 3);
        close(fd);
    }
    device.settle();
    EXPECT_NE(device.findWindow(u"HHTaskBar"), 0u);
}

TEST(Robustness, ThousandsOfHostileRequestsFromADeviceThreadLeaveTheDeviceWorking)
{
    TestDevice device;
    for (const char16_t* seed : {u"1", u"2", u"3"}) {
        uint32_t chaos = device.run(u"\\Tests\\chaos.exe", seed);
        EXPECT_EQ(device.waitExit(chaos, 60000ms), 0u) << "seed " << std::u16string(seed).size();
    }
    // The device still works: a program starts, shows its window and quits on Ctrl+Q.
    uint32_t notes = device.run(u"\\Windows\\notes.exe");
    EXPECT_TRUE(device.isRunning(notes));
    EXPECT_NE(device.findWindow(u"NotesWindow"), 0u);
    device.post(device.findWindow(u"NotesWindow"), 0x0010 /* WM_CLOSE */);
    EXPECT_EQ(device.waitExit(notes), 0u);
}

TEST(Robustness, AWmDestroySentByAProgramDestroysNothing)
{
    TestDevice device;
    EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\probe.exe", u"notifydestroy")), 0u);
    // The taskbar still paints what it is asked to (a window its program forgot would be
    // asked forever, and the device would never settle) and answers a tap.
    device.settle();
    device.tap(120, 160);
    device.settle();
    EXPECT_NE(device.findWindow(u"HHTaskBar"), 0u);
}

// A server killed with SIGKILL while programs write the registry leaves a file the next boot
// reads: every save writes a new file and puts it in place whole.
TEST(Robustness, KillingTheServerDuringRegistryWritesLeavesARegistryTheNextBootReads)
{
    char pattern[] = "/tmp/ppc-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/device";
    ASSERT_TRUE(control::CreateDevice(dir, "wm6").ok);
    std::mt19937 rng(7);
    int written = 0;
    for (int round = 0; round < 6; ++round) {
        control::Result boot = control::BootDevice(dir, false);
        ASSERT_TRUE(boot.ok) << "round " << round << ": " << boot.error;
        control::Device device;
        ASSERT_TRUE(device.connect(dir).ok);
        const pid_t server = ServerPid(dir);
        ASSERT_GT(server, 0);
        // Values big enough that each save takes a while, written until the server is gone.
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const std::vector<uint8_t> blob(100000, uint8_t(round));
            for (int i = 0; !stop; ++i, ++written) {
                const std::u16string name = u"v" + std::u16string(1, char16_t(u'a' + i % 26));
                if (!device.regSet(u"HKEY_CURRENT_USER\\Software\\Burst", name, 3, blob).ok) break;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + rng() % 200));
        kill(server, SIGKILL);
        stop = true;
        writer.join();
        for (int i = 0; i < 500 && !Ended(server); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(Ended(server));
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find("registry.reg.bad"), std::string::npos)
                << "round " << round << ": " << entry.path();
    }
    EXPECT_GT(written, 0);
    // The last boot reads what the saves left: the defaults of a new device are still there.
    ASSERT_TRUE(control::BootDevice(dir, false).ok);
    control::Device device;
    ASSERT_TRUE(device.connect(dir).ok);
    std::string text;
    ASSERT_TRUE(device.regExport(&text).ok);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\ControlPanel\\Owner]"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Burst]"), std::string::npos);
    device.shutdown();
    std::filesystem::remove_all(pattern);
}
