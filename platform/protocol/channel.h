// A blocking connection to the device server, used by device threads and control clients alike.
#pragma once

#include "protocol.h"

#include <deque>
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
        ++calls_;
        out_.out.resize(kHeaderSize);
        out_.put(request);
        if (!sendPacket(static_cast<u16>(Req::op))) return false;
        if (!readPacket()) return false;
        if (!Decode(in_.data(), in_.size(), reply)) { close(); return false; }
        return true;
    }

    // Flags of the last reply (kIncomingHint).
    u16 lastFlags() const { return lastFlags_; }
    // How many requests the channel has made.
    u64 calls() const { return calls_; }

    // Pushed packets (kPushed): they may come before any reply and are kept, oldest first, until
    // taken. waitPushed waits up to timeoutMs (-1: for ever) for one to be kept; false when none
    // came (or the channel closed: see connected()).
    bool hasPushed() const { return !pushed_.empty(); }
    template <class R> bool takePushed(R& record)
    {
        if (pushed_.empty()) return false;
        const bool ok = Decode(pushed_.front().data(), pushed_.front().size(), record);
        pushed_.pop_front();
        if (!ok) close();
        return ok;
    }
    bool waitPushed(int timeoutMs);

    // Moves the bytes received and not yet taken to out: for a client that reads what comes
    // unasked (the trace's lines) from the socket itself after a call.
    void takeBuffered(std::vector<uint8_t>& out)
    {
        out.insert(out.end(), rx_.begin() + long(rxUsed_), rx_.end());
        rx_.clear();
        rxUsed_ = 0;
    }

private:
    bool sendPacket(u16 op);   // sends out_, whose first kHeaderSize bytes it fills in
    bool readPacket();         // the next reply into in_, keeping pushed packets on the way
    // Takes one whole packet from rx_ if there is one: a reply into in_ (true), a pushed one to
    // pushed_. Returns false when there is no whole packet, or it is malformed (closed).
    bool takePacket(bool& reply);
    bool receive();            // appends what the socket brings to rx_ (blocking)

    int fd_ = -1;
    u16 lastFlags_ = 0;
    u64 calls_ = 0;
    std::vector<uint8_t> in_;
    std::vector<uint8_t> rx_;   // bytes received and not yet taken
    size_t rxUsed_ = 0;
    std::deque<std::vector<uint8_t>> pushed_;
    Writer out_;
};

}  // namespace proto
