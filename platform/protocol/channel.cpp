#include "channel.h"

#include <cerrno>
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

bool Channel::sendPacket(u16 op, const std::vector<uint8_t>& body)
{
    if (fd_ < 0 || body.size() > kMaxPacket) return false;
    out_.resize(kHeaderSize + body.size());
    u32 len = static_cast<u32>(body.size());
    std::memcpy(out_.data(), &len, 4);   // the machine is little-endian, as the wire is
    std::memcpy(out_.data() + 4, &op, 2);
    u16 flags = 0;
    std::memcpy(out_.data() + 6, &flags, 2);
    if (!body.empty()) std::memcpy(out_.data() + kHeaderSize, body.data(), body.size());
    if (!WriteAll(fd_, out_.data(), out_.size())) { close(); return false; }
    return true;
}

bool Channel::readPacket()
{
    uint8_t header[kHeaderSize];
    if (fd_ < 0 || !ReadAll(fd_, header, kHeaderSize)) { close(); return false; }
    u32 len;
    std::memcpy(&len, header, 4);
    std::memcpy(&lastFlags_, header + 6, 2);
    if (len > kMaxPacket) { close(); return false; }
    in_.resize(len);
    if (len && !ReadAll(fd_, in_.data(), len)) { close(); return false; }
    return true;
}

}  // namespace proto
