#include "channel.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace proto {

Channel::~Channel() { close(); }

bool Channel::connect(const std::string& socketPath)
{
    close();
    sockaddr_un addr{};
    if (socketPath.size() >= sizeof(addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void Channel::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

static bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

static bool ReadAll(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool Channel::sendPacket(u16 op)
{
    std::vector<uint8_t>& packet = out_.out;
    if (fd_ < 0 || packet.size() - kHeaderSize > kMaxPacket) return false;
    u32 len = static_cast<u32>(packet.size() - kHeaderSize);
    u16 flags = 0;
    std::memcpy(packet.data(), &len, 4);   // the machine is little-endian, as the wire is
    std::memcpy(packet.data() + 4, &op, 2);
    std::memcpy(packet.data() + 6, &flags, 2);
    if (!WriteAll(fd_, packet.data(), packet.size())) { close(); return false; }
    return true;
}

bool Channel::readPacket()
{
    // One recv usually brings the whole reply; only large replies need more.
    if (fd_ < 0) return false;
    size_t have = 0;
    in_.resize(std::max<size_t>(in_.capacity(), 4096));
    while (have < kHeaderSize) {
        ssize_t r = ::recv(fd_, in_.data() + have, in_.size() - have, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) { close(); return false; }
        have += size_t(r);
    }
    u32 len;
    std::memcpy(&len, in_.data(), 4);
    std::memcpy(&lastFlags_, in_.data() + 6, 2);
    if (len > kMaxPacket || have > kHeaderSize + len) { close(); return false; }
    if (in_.size() < kHeaderSize + len) in_.resize(kHeaderSize + len);
    if (have < kHeaderSize + len &&
        !ReadAll(fd_, in_.data() + have, kHeaderSize + len - have)) {
        close();
        return false;
    }
    in_.erase(in_.begin(), in_.begin() + kHeaderSize);
    in_.resize(len);
    return true;
}

}  // namespace proto
