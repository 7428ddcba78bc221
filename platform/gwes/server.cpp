// The event loop: the listening socket, client connections, child process exits and the clock.
#include "server.h"
#include "registry/registry.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gwes {

// Runs the whole server from one epoll loop. start sets up paths, clock, display, status view and
// registry, and opens the socket last; run then boots the shell and repeats turn until shutdown is
// requested. A turn first finishes work that is already possible, then sleeps until the nearest
// deadline or event, then hands events to the connection and process handlers. Device time, now,
// is kept apart from wallMs, which times saves, stalls and wall deadlines.
Server* g_server = nullptr;


// Monotonic milliseconds, not the time of day, so setting the host's clock does not disturb
// deadlines. 12 s and 345678901 ns give 12345.
int64_t Server::wallMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Server::updateClock()
{
    // In virtual time now is left alone here.
    if (!virtualTime) now = wallMs() - monoBase;
}

void Server::log(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "gwes[%lld]: ", static_cast<long long>(now));
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
}

bool Server::start(std::string& error)
{
    fsRoot = deviceDir + "/fs";
    socketPath = deviceDir + "/run/ppc.sock";
    framebufferPath = deviceDir + "/run/framebuffer";
    mkdir((deviceDir + "/run").c_str(), 0700);

    if (!display.load(deviceDir + "/device.conf", error)) return false;
    // Taken before view.open, which is given it.
    monoBase = wallMs();
    time_t t = time(nullptr);
    utcBase = startUtcMs >= 0 ? startUtcMs : int64_t(t) * 1000;
    if (startZoneMinutes) {
        zoneMinutes = *startZoneMinutes;
    } else {
        struct tm local;
        localtime_r(&t, &local);
        // tm_gmtoff is in seconds east of UTC: 3600 gives 60, and -12600 gives -210.
        zoneMinutes = int(local.tm_gmtoff / 60);
    }

    if (!view.open(deviceDir + "/run/status", virtualTime, monoBase, error)) return false;
    view.publishScreen(display);
    view.ready();

    ensureDisplay();   // the framebuffer exists before any window shows

    std::string regError;
    // A registry that fails to load is logged but does not stop the start.
    if (!loadRegistry(regError)) log("%s", regError.c_str());

    // Otherwise writing to a client that has hung up would end the server; now the write just
    // fails.
    signal(SIGPIPE, SIG_IGN);
    return connections.listen(socketPath, error);
}

bool Server::eventsPending() const { return connections.eventsPending(); }

void Server::run()
{
    bootShell();
    while (!power.shuttingDown()) turn(-1);
    // Shut down: every device process ends, the registry is saved.
    for (auto& [pid, p] : processes.all())
        if (p->state != ProcessState::Exited) kill(int(pid), SIGKILL);
    // Forced, because no later turn will come to write changes the schedule is holding back.
    saveRegistry(true);
    for (auto& c : connections) flush(c.get());
    unlink(socketPath.c_str());
}

void Server::turn(int maxWaitMs)
{
    epoll_event events[64];
    updateClock();
    checkWaits();
    stepClock();
    if (processes.pruneDue()) pruneEndedProcesses();
    if (power.takeReset()) {
        softReset();
        return;
    }
    for (size_t i = 0; i < connections.size(); ++i) {
        Connection* c = connections[i];
        // Bytes already read into c->in raise no new epoll event, so requests left waiting there
        // are taken up here.
        if (c->fd >= 0 && !c->blocked && !c->backedUp() && c->in.size() >= kHeaderSize)
            processInput(c);
    }
    const int64_t stallDue = dropStalledConnections();
    for (auto& c : connections) {
        flush(c.get());
        if (c->closing && c->out.empty()) dropConnection(c.get());
    }
    connections.sweep();
    saveRegistry(false);

    int timeout = -1;
    if (!virtualTime) {
        int64_t d = nextDeadline();
        // At most a second and never negative: a deadline 5000 ms away gives 1000, a past one 0.
        if (d >= 0) timeout = int(std::max<int64_t>(0, std::min<int64_t>(d - now, 1000)));
    }
    for (auto& c : connections) {
        if (c->advanceTarget >= 0 && !virtualTime) {
            int left = int(std::max<int64_t>(0, c->advanceTarget - now));
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (c->wallDeadline >= 0) {
            // Measured against wallMs, not now, so it also runs out in virtual time.
            int64_t left = std::max<int64_t>(0, c->wallDeadline - wallMs());
            timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));
        }
    }
    if (const int64_t due = registry.saveDue(wallMs()); due >= 0)
        timeout = timeout < 0 ? int(due) : std::min(timeout, int(due));
    if (stallDue >= 0) timeout = timeout < 0 ? int(stallDue) : std::min(timeout, int(stallDue));
    // Paused at the descriptor limit, accepting resumes once a connection closed, and now and
    // then anyway: a descriptor may free without one (a process's, a registry save's file).
    if (const int64_t left = connections.resumeAcceptingIfDue(wallMs()); left >= 0)
        timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));

    if (maxWaitMs >= 0) timeout = timeout < 0 ? maxWaitMs : std::min(timeout, maxWaitMs);
    int n = connections.wait(events, 64, timeout);
    // An interrupted wait is no failure: n is -1, the event loop below is skipped and the next
    // turn goes on.
    if (n < 0 && errno != EINTR) { power.requestShutdown(); return; }
    // Time passed during the wait, and the handlers below read now.
    updateClock();
    for (int i = 0; i < n; ++i) {
        uint64_t tag = events[i].data.u64;
        if (tag == kTagListen) {
            acceptClient();
        } else if (tag & kTagPidBase) {
            Process* p = findProcess(u32(tag - kTagPidBase));
            if (p) onProcessExit(p, -1);
        } else {
            auto* c = reinterpret_cast<Connection*>(tag);
            // An earlier event of the same batch may have dropped this connection, so the pointer
            // is looked up before it is used.
            if (!connections.contains(c)) continue;
            if (events[i].events & EPOLLOUT) onWritable(c);
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) onReadable(c);
        }
    }
}

Server::~Server()
{
    for (auto& [pid, p] : processes.all())
        if (p->pidfd >= 0) close(p->pidfd);
}

}  // namespace gwes
