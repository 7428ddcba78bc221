// The trace's listeners: the connections that asked for `ppc trace`, with what each wants to
// see. Only the trace module changes them; nothing is put in words while there are none.
#pragma once

#include "describe.h"
#include "protocol.h"

#include <string>
#include <vector>

namespace gwes {

using namespace proto;

struct Connection;
struct Thread;

class TraceTaps {
public:
    bool empty() const { return taps_.empty(); }
    size_t count() const { return taps_.size(); }
    // The connection hears, from now on, the requests and replies of the process pid (0: of
    // every client) about the window hwnd (0: about anything), and with messages, the messages
    // delivered.
    void add(Connection* c, u32 pid, u32 hwnd, bool messages);
    void drop(Connection* c);
    // A request of c, or the reply to it, with its decoded fields; at device time now.
    void line(Connection* c, bool request, u16 op, const proto::Describer& fields, int64_t now);
    // A message delivered to t.
    void message(Thread* t, const Event& e, int64_t now);

private:
    struct Tap {
        Connection* connection = nullptr;
        u32 pid = 0, hwnd = 0;
        bool messages = false;
        u64 dropped = 0;                // lines not sent while its output was full
    };
    static void send(Tap& tap, const std::string& line);

    std::vector<Tap> taps_;
};

}  // namespace gwes
