// The queue module's records: what a thread blocks on, and a message sent from one thread to
// another (or from the server) until it is answered. The queues themselves are the thread's
// (process.h); only the queue module changes them.
#pragma once

#include "protocol.h"

#include <vector>

namespace gwes {

using namespace proto;

struct Thread;

// ---- blocking waits ---------------------------------------------------------------------------

// Idle: the thread's kPeekIdle GetMessage stands (answered by a pushed packet once something
// comes); it counts as waiting until its next request.
enum class WaitKind { None, GetMessage, Send, Sleep, Objects, Idle };

struct ThreadWait {
    WaitKind kind = WaitKind::None;
    proto::GetMessage get;          // GetMessage
    std::vector<u32> handles;       // Objects
    bool waitAll = false;
    int64_t deadline = -1;          // device ms; -1 none
};

// ---- messages ---------------------------------------------------------------------------------

struct SentMessage {
    u64 id = 0;
    Thread* sender = nullptr;       // null for notifications and control clients
    Thread* target = nullptr;
    SentRecord record;
    u32 flags = 0;
    int64_t deadline = -1;
    bool done = false;
    bool failed = false;
    u64 result = 0;
    Bytes data;
};

}  // namespace gwes
