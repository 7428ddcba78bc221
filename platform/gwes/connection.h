// Client connections and the loop's descriptors: the epoll set, the listening socket and every
// client's connection in the order they came. Only the connection module changes the table;
// others walk the connections, and hand it what the loop must watch.
#pragma once

#include "protocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct epoll_event;

namespace gwes {

using namespace proto;

struct Thread;

// Tags that tell epoll events apart: connections are found by pointer, these are small numbers.
constexpr uint64_t kTagListen = 1;
constexpr uint64_t kTagPidBase = 1ull << 63;   // + pid; user pointers never set bit 63

// What a connection may hold before the server stops reading from it: replies its client has not
// taken (each request makes at most one reply, so this bounds what waits unsent), and before the
// greeting, the one small packet a greeting is.
constexpr size_t kMaxPendingOutput = 1u << 20;
constexpr size_t kMaxGreetingPacket = 4096;

struct Connection {
    int fd = -1;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    size_t outSent = 0;
    size_t lastReply = SIZE_MAX;    // where the last reply's header starts in out
    int64_t openedWall = 0;         // wall ms it was accepted
    int64_t lastInputWall = 0;      // wall ms bytes last came
    bool reading = true;            // epoll listens for its requests
    bool writing = false;           // epoll listens for room to send
    size_t pendingOutput() const { return out.size() - outSent; }
    bool backedUp() const { return pendingOutput() >= kMaxPendingOutput; }
    // A device thread's connection: linked and unlinked by the process module as the thread
    // attaches and ends.
    Thread* thread = nullptr;
    bool control = false;           // a control client's connection
    bool greeted = false;
    bool blocked = false;           // a blocking request is pending; read no further requests
    bool closing = false;           // drop once the last reply is sent
    bool traced = false;            // the trace module's: its last request was shown to tracers
    bool pushing = false;           // what is answered now is a standing GetMessage (kPushed)
    u16 pendingOp = 0;
    // control waits (the clock's)
    int64_t advanceTarget = -1;
    int64_t wallDeadline = -1;
    int64_t wallLimit = 0;          // how long the device may stay busy before the wait fails
    bool settling = false;
};

// Queues one packet for the connection (its header, then the body) without sending it.
void AppendPacket(Connection* c, u16 op, u16 flags, const std::vector<uint8_t>& body);

class ConnectionTable {
public:
    using List = std::vector<std::unique_ptr<Connection>>;

    ConnectionTable() = default;
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;
    ~ConnectionTable();   // closes every descriptor it holds

    // Makes the epoll set and listens on the socket at path, for its owner alone.
    bool listen(const std::string& path, std::string& error);
    // Whether events wait in the epoll set.
    bool eventsPending() const;
    // Waits up to timeoutMs (-1: as long as it takes) for events; returns epoll_wait's count.
    int wait(epoll_event* events, int max, int timeoutMs);

    // The connections in the order they came, closed ones too until sweep(). Handling a request
    // may add one: walk them by index where requests are handled.
    List::const_iterator begin() const { return connections_.begin(); }
    List::const_iterator end() const { return connections_.end(); }
    size_t size() const { return connections_.size(); }
    Connection* operator[](size_t i) const { return connections_[i].get(); }
    bool contains(const Connection* c) const;

    // Takes the next waiting client, at wall ms now; null when none waits, with errno's reason
    // when accepting failed.
    Connection* accept(int64_t wall, int& error);
    // Stops listening for new clients (at the descriptor limit the listening socket would stay
    // readable and the loop spin) until a descriptor frees or retryWall passes. True the first
    // time since accepting last worked: that is when to say so.
    bool pauseAccepting(int64_t retryWall);
    // True once after accept worked again following a pause that was reported.
    bool takeAcceptResumed();
    // Listens again if a descriptor freed or the retry is due; returns the wall ms until the
    // retry while still paused, -1 otherwise.
    int64_t resumeAcceptingIfDue(int64_t wall);
    void descriptorFreed() { descriptorFreed_ = true; }

    // Sets what epoll listens for on c: its requests unless its replies are backed up, and room
    // to send while replies wait.
    void watch(Connection* c);
    // Closes c's socket; its record stays until sweep().
    void close(Connection* c);
    // Forgets the closed connections.
    void sweep();

    // A process's pidfd, heard when the process ends, and no longer.
    void watchProcess(int pidfd, u32 pid);
    void forgetProcess(int pidfd);

    // A fresh id for a message sent to a thread, by which its reply finds it.
    u64 newSentId() { return nextSentId_++; }
    // Where a reply is encoded: a buffer kept so that answering allocates nothing once it grew.
    Writer& replyBuffer() { return replyBuffer_; }

private:
    int epollFd_ = -1, listenFd_ = -1;
    bool acceptPaused_ = false;
    bool acceptLimitReported_ = false;
    bool acceptResumed_ = false;
    bool descriptorFreed_ = false;   // since accepting paused
    int64_t acceptRetryWall_ = 0;
    List connections_;
    u64 nextSentId_ = 1;
    Writer replyBuffer_;
};

}  // namespace gwes
