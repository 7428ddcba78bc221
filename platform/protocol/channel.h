// A blocking connection to the device server, used by device threads and control clients alike.
#pragma once

#include "protocol.h"

#include <string>

namespace proto {

class Channel {
public:
    Channel() = default;
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool connect(const std::string& socketPath);
    void close();
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Sends one request and reads its reply. False when the server is gone or the reply does not
    // decode; the channel is then closed.
    template <class Req> bool call(const Req& request, typename Req::Reply& reply)
    {
        // The packet is built in a buffer the channel keeps, so a call allocates nothing.
        out_.out.resize(kHeaderSize);
        out_.put(request);
        if (!sendPacket(static_cast<u16>(Req::op))) return false;
        if (!readPacket()) return false;
        if (!Decode(in_.data(), in_.size(), reply)) { close(); return false; }
        return true;
    }

    // Flags of the last reply (kIncomingHint).
    u16 lastFlags() const { return lastFlags_; }

private:
    bool sendPacket(u16 op);   // sends out_, whose first kHeaderSize bytes it fills in
    bool readPacket();

    int fd_ = -1;
    u16 lastFlags_ = 0;
    std::vector<uint8_t> in_;
    Writer out_;
};

}  // namespace proto
