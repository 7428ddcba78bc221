// The timers of every thread: when each goes off next, and which have a WM_TIMER waiting. Only
// the timer module changes them; a thread's queue takes the WM_TIMER of the oldest pending one.
#pragma once

#include "protocol.h"

#include <vector>

namespace gwes {

using namespace proto;

struct Thread;

struct Timer {
    Thread* thread = nullptr;
    u32 hwnd = 0;                   // 0: a thread timer
    u64 id = 0;
    u64 proc = 0;
    u32 period = 0;
    int64_t due = 0;
    bool pending = false;           // its WM_TIMER waits in the thread's queue
    u64 seq = 0;                    // the order timers were made in
};

class TimerTable {
public:
    // Sets t's timer (hwnd 0 and id 0: a thread timer with a fresh id) to go off every period ms
    // from now; a timer set again starts over. Returns its id.
    u64 set(Thread* t, u32 hwnd, u64 id, u64 proc, u32 period, int64_t now);
    bool kill(const Thread* t, u32 hwnd, u64 id);
    // The timers due by now have a WM_TIMER waiting; each goes off next a period later (a late
    // thread gets one WM_TIMER, not many).
    void fire(int64_t now);
    // When the next timer without a WM_TIMER waiting goes off (-1: none).
    int64_t nextDue() const;
    // The oldest of t's timers with a WM_TIMER waiting that passes, or null.
    template <class Passes> const Timer* firstPending(const Thread* t, Passes passes) const
    {
        const Timer* best = nullptr;
        for (const Timer& tm : timers_)
            if (tm.thread == t && tm.pending && passes(tm) && (!best || tm.seq < best->seq))
                best = &tm;
        return best;
    }
    // The timer's WM_TIMER left the queue.
    void taken(const Timer* tm);
    void dropThread(const Thread* t);
    void dropWindow(u32 hwnd);

private:
    std::vector<Timer> timers_;
    u64 nextSeq_ = 1;
};

}  // namespace gwes
