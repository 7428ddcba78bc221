/*
 * Exchanges length-prefixed packets with the server over a Unix stream socket. A request is sent
 * whole; received bytes then gather in rx_, where takePacket cuts them into replies for in_ and
 * pushed packets for the pushed_ queue. The wait for a reply and the wait for a pushed packet both
 * run on that one step, reading more only when no whole packet is left. A failed send or receive
 * closes the socket, as does an oversized length, so fd_ also tells the loops when to stop.
 */
#include "channel.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace proto {

Channel::~Channel() { close(); }

bool Channel::connect(const std::string& socketPath)
{
    close();
    sockaddr_un addr{};
    // A path as long as sun_path is refused too, because the copy below includes the terminating
    // zero.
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
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished peer
        // an error here instead of a SIGPIPE that could end the process.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool Channel::sendPacket(u16 op)
{
    std::vector<uint8_t>& packet = out_.out;
    // The buffer must already hold the header's 8 bytes, as call() arranges, or the unsigned
    // subtraction would wrap.
    if (fd_ < 0 || packet.size() - kHeaderSize > kMaxPacket) return false;
    u32 len = static_cast<u32>(packet.size() - kHeaderSize);
    u16 flags = 0;
    std::memcpy(packet.data(), &len, 4);   // the machine is little-endian, as the wire is
    std::memcpy(packet.data() + 4, &op, 2);
    std::memcpy(packet.data() + 6, &flags, 2);
    if (!WriteAll(fd_, packet.data(), packet.size())) { close(); return false; }
    return true;
}

bool Channel::receive()
{
    if (rxUsed_ > 0) {   // what was taken goes; what is left moves to the front
        rx_.erase(rx_.begin(), rx_.begin() + long(rxUsed_));
        rxUsed_ = 0;
    }
    const size_t have = rx_.size();
    // Offers recv at least 4096 free bytes, or all the capacity takePacket reserved for a large
    // packet. The size is cut back afterwards to what really arrived.
    rx_.resize(std::max<size_t>(have + 4096, rx_.capacity()));
    for (;;) {
        ssize_t r = ::recv(fd_, rx_.data() + have, rx_.size() - have, 0);
        if (r < 0 && errno == EINTR) continue;
        // Zero means the peer closed its end; bytes received earlier stay in rx_.
        if (r <= 0) { rx_.resize(have); close(); return false; }
        rx_.resize(have + size_t(r));
        return true;
    }
}

bool Channel::takePacket(bool& reply)
{
    const size_t avail = rx_.size() - rxUsed_;
    if (avail < kHeaderSize) return false;
    const uint8_t* p = rx_.data() + rxUsed_;
    u32 len;
    u16 flags;
    std::memcpy(&len, p, 4);
    std::memcpy(&flags, p + 6, 2);
    // The length is checked before it is used to reserve memory. After a bad one the start of the
    // next packet is unknown, so the connection cannot go on.
    if (len > kMaxPacket) { close(); return false; }
    if (avail < kHeaderSize + len) {
        if (rx_.capacity() < rxUsed_ + kHeaderSize + len) rx_.reserve(rxUsed_ + kHeaderSize + len);
        return false;
    }
    reply = !(flags & kPushed);
    if (reply) {
        lastFlags_ = flags;
        in_.assign(p + kHeaderSize, p + kHeaderSize + len);
    } else {
        pushed_.emplace_back(p + kHeaderSize, p + kHeaderSize + len);
    }
    // Only the index moves; receive() drops the used bytes later, in one erase for several
    // packets.
    rxUsed_ += kHeaderSize + len;
    return true;
}

bool Channel::readPacket()
{
    // One recv usually brings the whole reply; only large replies need more.
    for (;;) {
        if (fd_ < 0) return false;
        bool reply = false;
        if (takePacket(reply)) {
            if (reply) return true;
            continue;
        }
        // takePacket returns false both for an incomplete packet and for a malformed one; fd_
        // tells them apart.
        if (fd_ < 0 || !receive()) return false;
    }
}

bool Channel::waitPushed(int timeoutMs)
{
    for (;;) {
        // The queue is looked at before fd_, so packets kept before a close can still be taken.
        if (!pushed_.empty()) return true;
        if (fd_ < 0) return false;
        bool reply = false;
        if (takePacket(reply)) {
            if (reply) { close(); return false; }   // a reply no request asked for
            continue;
        }
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        if (!receive()) return false;
        timeoutMs = -1;   // the rest of a packet that began is on its way
    }
}

}  // namespace proto
