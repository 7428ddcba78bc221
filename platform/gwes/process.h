// Device processes and their threads: the process module's records and its table of them. A
// thread's record also holds what the other modules keep per thread, each part changed by its
// own module alone: the queue module its queues and wait, the window module its focus and active
// window, painting the windows with a WM_PAINT coming.
#pragma once

#include "protocol.h"
#include "queue.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace gwes {

using namespace proto;

struct Connection;
struct KernelObject;
struct Process;
class ProcessTable;

// ---- processes and threads --------------------------------------------------------------------

struct Thread {
    // the process module's
    u32 tid = 0;
    Process* process = nullptr;
    Connection* connection = nullptr;
    std::shared_ptr<KernelObject> object;   // what its handles wait on
    bool exitCodeSet = false;
    u32 exitCode = 0;
    // The windows it made: ProcessTable::windowMade and windowGone keep them.
    const std::set<u32>& windows() const { return windows_; }

    // the queue module's (queue.cpp)
    ThreadWait wait;
    std::deque<MessageRecord> posted;                       // posted messages and input
    std::deque<std::shared_ptr<SentMessage>> incoming;      // sent to this thread, not yet taken
    std::vector<std::shared_ptr<SentMessage>> handling;     // taken, not yet answered
    std::vector<std::shared_ptr<SentMessage>> outgoing;     // sends this thread waits on
    bool quitPending = false;
    i32 quitCode = 0;
    int64_t lastRead = 0;           // device time the thread last asked for messages

    // the window module's (window.cpp)
    u32 focus = 0;                  // the thread's focus window
    u32 active = 0;                 // the thread's active window
    // painting's (paint.cpp): the windows it made with something to paint, oldest first
    std::set<u32> painting;

private:
    friend class ProcessTable;
    std::set<u32> windows_;
};

enum class ProcessState { Starting, Running, Exited };

struct Process {
    u32 pid = 0;
    u64 token = 0;
    Text image;                     // CE path of the executable
    Text commandLine;
    std::string hostImage;
    ProcessState state = ProcessState::Starting;
    bool exitCodeSet = false;
    u32 exitCode = 259;             // STILL_ACTIVE while running
    bool killed = false;            // ended from outside; its end has not been seen yet
    int pidfd = -1;
    std::vector<std::unique_ptr<Thread>> threads;
    int64_t startedWall = 0;
    u64 exitedSeq = 0;              // the order processes ended in
    // Windows its threads made that still exist.
    u32 windowCount() const { return windows_; }

private:
    friend class ProcessTable;
    u32 windows_ = 0;
};

// Records of ended processes kept for their exit codes: every one a handle still refers to,
// and of the others the most recent ones.
constexpr size_t kMaxEndedProcessRecords = 64;

// The processes module's table of processes and their threads, in the order they started and
// ended. Only the process module changes it; others look processes and threads up through it.
class ProcessTable {
public:
    Process* find(u32 pid) const
    {
        auto it = processes_.find(pid);
        return it == processes_.end() ? nullptr : it->second.get();
    }
    Thread* thread(u32 tid) const
    {
        auto it = threads_.find(tid);
        return it == threads_.end() ? nullptr : it->second;
    }
    // Every process by pid, ended ones too while their records are kept.
    const std::map<u32, std::unique_ptr<Process>>& all() const { return processes_; }
    // Every device thread with a connection, by tid.
    const std::unordered_map<u32, Thread*>& threads() const { return threads_; }
    // Pids in the order the processes started.
    const std::vector<u32>& starts() const { return starts_; }

    Process* add(std::unique_ptr<Process> p)
    {
        Process* added = p.get();
        starts_.push_back(added->pid);
        processes_[added->pid] = std::move(p);
        return added;
    }
    void addThread(Thread* t) { threads_[t->tid] = t; }
    void removeThread(u32 tid) { threads_.erase(tid); }
    // t made the window hwnd, counted against its process's windows until windowGone.
    void windowMade(Thread* t, u32 hwnd)
    {
        if (t->windows_.insert(hwnd).second) ++t->process->windows_;
    }
    void windowGone(Thread* t, u32 hwnd)
    {
        if (t->windows_.erase(hwnd) && t->process->windows_ > 0) --t->process->windows_;
    }
    // The process has exited: numbered in the order processes end, and its record pruned later.
    void ended(Process* p)
    {
        p->exitedSeq = nextExitedSeq_++;
        pruneDue_ = true;
    }
    // Whether processes ended since the last prune, which keeps the records of the
    // kMaxEndedProcessRecords that ended last and of those in held (a handle refers to them).
    bool pruneDue() const { return pruneDue_; }
    void prune(const std::set<u32>& held);

private:
    std::map<u32, std::unique_ptr<Process>> processes_;
    std::unordered_map<u32, Thread*> threads_;
    std::vector<u32> starts_;
    u64 nextExitedSeq_ = 1;
    bool pruneDue_ = false;
};

}  // namespace gwes
