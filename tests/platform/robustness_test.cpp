// The server never trusts a client: garbage, truncated and oversized requests end that
// connection, never the server.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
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
