// The device clock, quiescence and the control clients' Advance and Settle.
//
// In virtual time the clock moves only when a control client asks, and only from one deadline to
// the next while every device thread waits with nothing to deliver (quiescence), so that a
// scenario runs the same way, in the same order, every time. The deadlines are those of the
// threads' waits; a thread's timers are its own (the client library's), and a thread that waits
// for its next one names it in its wait.
#include "server.h"

#include "base/text.h"

namespace gwes {

static constexpr int64_t kMaxWallLimitMs = 600000;   // the longest a control client may wait

int64_t Server::nextDeadline() const
{
    int64_t best = -1;
    auto consider = [&best](int64_t d) {
        if (d >= 0 && (best < 0 || d < best)) best = d;
    };
    for (const auto& [tid, t] : processes.threads()) {
        if (t->wait.kind == WaitKind::None) continue;
        if (t->wait.kind == WaitKind::Send && !t->outgoing.empty())
            consider(t->outgoing.back()->deadline);
        else
            consider(t->wait.deadline);
    }
    return best;
}

// Whether every device thread waits with nothing to deliver and no process is on its way in or
// out; otherwise what keeps the device busy, for the log.
bool Server::quiescent(std::string* busy) const
{
    // The reason is put in words only when asked for: this runs on every turn of the loop.
    auto say = [busy](const char* what, u32 id, const char* why, u32 pid = 0) {
        if (busy) {
            *busy = std::string(what) + " " + std::to_string(id);
            if (pid) *busy += " of process " + std::to_string(pid);
            *busy += why;
        }
        return false;
    };
    for (const auto& [pid, p] : processes.all()) {
        if (p->state == ProcessState::Starting) return say("process", pid, " is starting");
        if (p->state == ProcessState::Running && p->threads.empty())
            return say("process", pid, " is exiting");
        // Its threads still wait in the server until the host reports the end: the clock
        // waits too, so that no wait on the process times out while it is already ending.
        if (p->state == ProcessState::Running && p->killed)
            return say("process", pid, " is being ended");
    }
    for (const auto& c : connections)
        if (c->fd >= 0 && !c->greeted) {
            if (busy) *busy = "a connection has not said hello";
            return false;
        }
    for (const auto& [tid, t] : processes.threads()) {
        const u32 pid = t->process->pid;
        if (!t->connection) return say("thread", tid, " is running", pid);
        if (!t->connection->in.empty()) return say("thread", tid, " has requests waiting", pid);
        if (t->wait.kind == WaitKind::Idle) continue;   // its GetMessage stands
        if (!t->connection->blocked) return say("thread", tid, " is running", pid);
        if (t->wait.kind == WaitKind::None) return say("thread", tid, " waits for nothing", pid);
    }
    return true;
}

// Answers Settle and Advance requests whose conditions hold, stepping the virtual clock.
void Server::stepClock()
{
    for (;;) {
        bool calm = quiescent();
        int64_t wall = wallMs();
        int64_t target = -1;
        for (auto& c : connections) {
            if (c->fd < 0) continue;
            if (c->settling && calm) {
                c->settling = false;
                c->wallDeadline = -1;
                reply(c.get(), Settle::Reply{0, u32(now), {}});
            } else if ((c->settling || c->advanceTarget >= 0) && c->wallDeadline >= 0 &&
                       wall >= c->wallDeadline && (virtualTime || c->settling)) {
                c->settling = false;
                c->advanceTarget = -1;
                c->wallDeadline = -1;
                std::string busy;
                quiescent(&busy);
                log("the device did not settle within %lld ms: %s", (long long)c->wallLimit,
                    busy.c_str());
                reply(c.get(), Advance::Reply{kErrBusy, u32(now), base::Utf8ToUtf16(busy)});
            }
            if (c->advanceTarget >= 0 && (target < 0 || c->advanceTarget < target))
                target = c->advanceTarget;
        }
        if (target < 0) return;
        if (!virtualTime) {
            for (auto& c : connections)
                if (c->advanceTarget >= 0 && now >= c->advanceTarget) {
                    c->advanceTarget = -1;
                    c->wallDeadline = -1;
                    reply(c.get(), Advance::Reply{0, u32(now), {}});
                }
            return;
        }
        // News the loop has not taken yet (a request, a new client, a process's end) comes
        // first: a program killed before an Advance has ended before the clock moves.
        if (!calm || eventsPending()) return;
        for (auto& c : connections)
            if (c->advanceTarget >= 0) c->wallDeadline = wall + c->wallLimit;
        int64_t d = nextDeadline();
        if (d >= 0 && d <= target) {
            if (d > now) now = d;
            publishClock();
            checkWaits();
            continue;   // whatever woke must settle before the clock moves again
        }
        now = std::max(now, target);
        publishClock();
        for (auto& c : connections)
            if (c->advanceTarget >= 0 && c->advanceTarget <= now) {
                c->advanceTarget = -1;
                c->wallDeadline = -1;
                reply(c.get(), Advance::Reply{0, u32(now), {}});
            }
    }
}

// ---- requests ---------------------------------------------------------------------------------

void Server::onGetTime(Connection* c, GetTime& req)
{
    GetTime::Reply r;
    r.tick = u32(now);
    r.utcMs = utcBase + now;
    r.zoneMinutes = zoneMinutes;
    reply(c, r);
}

void Server::onAdvance(Connection* c, Advance& req)
{
    block(c, u16(Op::Advance));
    c->advanceTarget = now + req.ms;
    c->wallLimit = std::min<int64_t>(req.wallTimeoutMs, kMaxWallLimitMs);
    c->wallDeadline = virtualTime ? wallMs() + c->wallLimit : -1;
    stepClock();
}

void Server::onSettle(Connection* c, Settle& req)
{
    block(c, u16(Op::Settle));
    c->settling = true;
    c->wallLimit = std::min<int64_t>(req.wallTimeoutMs, kMaxWallLimitMs);
    c->wallDeadline = wallMs() + c->wallLimit;
    stepClock();
}

// A changed clock reaches every top-level window at once, before anything posted to them.
void Server::setWallClock(int64_t utcMs)
{
    utcBase = utcMs - now;
    view.stale();
    for (Window* w : windows.topLevel()) notify(w, kWmTimeChange, 0, 0);
}

// Any instant from 1601 to 30827, as a SYSTEMTIME can say it, and the time zones there are;
// beyond them the clock's sums would overflow.
static bool ValidUtc(int64_t utcMs) { return utcMs >= -11644473600000LL && utcMs <= 910692730085477LL; }
static bool ValidZone(int32_t minutes) { return minutes >= -14 * 60 && minutes <= 14 * 60; }

void Server::onSetTime(Connection* c, SetTime& req)
{
    Status r;
    if (!ValidUtc(req.utcMs) || !ValidZone(req.zoneMinutes)) {
        r.error = kErrInvalidParameter;
    } else {
        zoneMinutes = req.zoneMinutes;
        setWallClock(req.utcMs);
    }
    reply(c, r);
}

void Server::onSetClock(Connection* c, SetClock& req)
{
    Status r;
    if (!ValidUtc(req.utcMs)) r.error = kErrInvalidParameter;
    else setWallClock(req.utcMs);
    reply(c, r);
}

void Server::onLocale(Connection* c, Locale& req) { reply(c, Locale::Reply{u8(clock24)}); }

void Server::onSetLocale(Connection* c, SetLocale& req)
{
    clock24 = req.clock24;
    view.stale();
    for (Window* w : windows.topLevel()) notify(w, kWmSettingChange, 0, 0);
    reply(c, Status{});
}

}  // namespace gwes
