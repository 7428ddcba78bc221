// Client connections: framing, the greeting, and dispatch of each request to its handler. Nothing
// a client sends is trusted: a packet that is too large, does not decode or names an unknown
// operation ends that connection, and never the server.
#include "server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace gwes {

// ---- the table ----------------------------------------------------------------------------------

ConnectionTable::~ConnectionTable()
{
    for (auto& c : connections_)
        if (c->fd >= 0) ::close(c->fd);
    if (listenFd_ >= 0) ::close(listenFd_);
    if (epollFd_ >= 0) ::close(epollFd_);
}

bool ConnectionTable::listen(const std::string& path, std::string& error)
{
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
        error = "device directory path too long for a socket: " + path;
        return false;
    }
    strcpy(addr.sun_path, path.c_str());
    unlink(path.c_str());
    mode_t old = umask(0077);   // the socket is the device's only door: owner only
    int rc = bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    umask(old);
    if (rc != 0 || ::listen(listenFd_, 64) != 0) {
        error = "cannot listen on " + path + ": " + strerror(errno);
        return false;
    }
    chmod(path.c_str(), 0600);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTagListen;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    return true;
}

bool ConnectionTable::eventsPending() const
{
    pollfd p{epollFd_, POLLIN, 0};   // an epoll descriptor is readable while events wait in it
    return poll(&p, 1, 0) > 0;
}

int ConnectionTable::wait(epoll_event* events, int max, int timeoutMs)
{
    return epoll_wait(epollFd_, events, max, timeoutMs);
}

bool ConnectionTable::contains(const Connection* c) const
{
    for (auto& k : connections_)
        if (k.get() == c) return true;
    return false;
}

Connection* ConnectionTable::accept(int64_t wall, int& error)
{
    error = 0;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) error = errno;
        return nullptr;
    }
    if (acceptLimitReported_) {
        acceptLimitReported_ = false;
        acceptResumed_ = true;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->openedWall = c->lastInputWall = wall;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = reinterpret_cast<uint64_t>(c.get());
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    connections_.push_back(std::move(c));
    return connections_.back().get();
}

bool ConnectionTable::pauseAccepting(int64_t retryWall)
{
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
    acceptPaused_ = true;
    descriptorFreed_ = false;
    acceptRetryWall_ = retryWall;
    const bool first = !acceptLimitReported_;
    acceptLimitReported_ = true;
    return first;
}

bool ConnectionTable::takeAcceptResumed()
{
    const bool resumed = acceptResumed_;
    acceptResumed_ = false;
    return resumed;
}

int64_t ConnectionTable::resumeAcceptingIfDue(int64_t wall)
{
    if (!acceptPaused_) return -1;
    const int64_t left = std::max<int64_t>(0, acceptRetryWall_ - wall);
    if (!descriptorFreed_ && left > 0) return left;
    acceptPaused_ = false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTagListen;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    return -1;
}

void ConnectionTable::watch(Connection* c)
{
    if (c->fd < 0) return;
    const bool reading = !c->backedUp();
    const bool writing = c->pendingOutput() > 0;
    if (reading == c->reading && writing == c->writing) return;
    c->reading = reading;
    c->writing = writing;
    epoll_event ev{};
    ev.events = (reading ? EPOLLIN : 0u) | (writing ? EPOLLOUT : 0u);
    ev.data.u64 = reinterpret_cast<uint64_t>(c);
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c->fd, &ev);
}

void ConnectionTable::close(Connection* c)
{
    if (c->fd < 0) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    c->fd = -1;
    descriptorFreed_ = true;
}

void ConnectionTable::sweep()
{
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) { return c->fd < 0; });
}

void ConnectionTable::watchProcess(int pidfd, u32 pid)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTagPidBase | pid;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, pidfd, &ev);
}

void ConnectionTable::forgetProcess(int pidfd)
{
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, pidfd, nullptr);
    descriptorFreed_ = true;   // the process module closes it
}

// ---- the server's side ------------------------------------------------------------------------

void Server::acceptClient()
{
    for (;;) {
        int error = 0;
        const bool accepted = connections.accept(wallMs(), error);
        if (connections.takeAcceptResumed()) log("accepting new clients again");
        if (accepted) continue;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            // Out of descriptors: new clients wait in the backlog until a descriptor frees.
            if (connections.pauseAccepting(wallMs() + 1000))
                log("out of file descriptors (%s) with %zu clients connected: new clients "
                    "wait until one closes", strerror(error), connections.size());
        }
        return;
    }
}

int64_t Server::dropStalledConnections()
{
    const int64_t wall = wallMs();
    int64_t next = -1;
    auto due = [&](int64_t at) { next = next < 0 ? at - wall : std::min(next, at - wall); };
    // Handling what a client has sent may add connections: by index, not by iterator.
    for (size_t i = 0; i < connections.size(); ++i) {
        Connection* c = connections[i];
        if (c->fd < 0) continue;
        // Before a drop, what the client has sent and the loop has not read yet is heard: a
        // client is dropped for its own silence, never for the server's lateness.
        if (!c->greeted && wall - c->openedWall >= display.profile().greetingTimeoutMs) onReadable(c);
        if (c->fd < 0) continue;
        if (!c->greeted) {
            if (wall - c->openedWall >= display.profile().greetingTimeoutMs) {
                log("dropping a client that did not greet within %lld ms",
                    static_cast<long long>(display.profile().greetingTimeoutMs));
                dropConnection(c);
                continue;
            }
            due(c->openedWall + display.profile().greetingTimeoutMs);
        }
        const bool halfway = !c->in.empty() && !c->blocked && !c->backedUp();
        if (halfway && wall - c->lastInputWall >= display.profile().stalledPacketMs) onReadable(c);
        if (c->fd >= 0 && !c->in.empty() && !c->blocked && !c->backedUp()) {
            if (wall - c->lastInputWall >= display.profile().stalledPacketMs) {
                log("dropping a client that stopped halfway through a packet");
                dropConnection(c);
                continue;
            }
            due(c->lastInputWall + display.profile().stalledPacketMs);
        }
    }
    return next < 0 ? -1 : std::max<int64_t>(next, 0);
}

void Server::dropConnection(Connection* c)
{
    if (c->fd < 0) return;
    if (!tracers.empty()) {
        tracers.drop(c);
        publishTracers();
    }
    connections.close(c);
    if (c->thread) {
        Thread* t = c->thread;
        c->thread = nullptr;
        detachThread(t);
    }
}

void Server::onReadable(Connection* c)
{
    uint8_t buf[65536];
    while (!c->backedUp()) {   // a client that does not take its replies is not heard
        ssize_t n = recv(c->fd, buf, sizeof(buf), 0);
        if (n > 0) {
            c->in.insert(c->in.end(), buf, buf + n);
            c->lastInputWall = wallMs();
            // A client is synchronous: more than one packet's worth while it waits is abuse, and
            // before its greeting a client has no business sending more than a greeting.
            const size_t limit = c->greeted ? kMaxPacket : kMaxGreetingPacket;
            if (c->in.size() > limit + 2 * kHeaderSize) { dropConnection(c); return; }
            if (size_t(n) < sizeof(buf)) break;   // drained: no need to hear EAGAIN
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        dropConnection(c);   // end of stream or error
        return;
    }
    // What the input caused is sent by the loop's flush before it waits again, and the flush
    // sets the connection's interest then: set now, it would ask for EPOLLOUT for replies that
    // are about to go anyway, and take it back at once.
    processInput(c);
}

void Server::processInput(Connection* c)
{
    // Handle whole packets while no blocking request is pending on this connection and its
    // replies are being taken.
    size_t used = 0;
    while (c->fd >= 0 && !c->blocked && !c->backedUp() && c->in.size() - used >= kHeaderSize) {
        u32 len;
        u16 op;
        std::memcpy(&len, c->in.data() + used, 4);
        std::memcpy(&op, c->in.data() + used + 4, 2);
        if (len > (c->greeted ? kMaxPacket : kMaxGreetingPacket)) { dropConnection(c); return; }
        if (c->in.size() - used < kHeaderSize + len) break;
        const uint8_t* body = c->in.data() + used + kHeaderSize;
        used += kHeaderSize + len;
        handlePacket(c, op, body, len);
    }
    if (c->fd >= 0) c->in.erase(c->in.begin(), c->in.begin() + long(used));
}

void Server::replyRaw(Connection* c, u16 op, const std::vector<uint8_t>& body)
{
    if (c->fd < 0) return;
    c->blocked = false;
    u16 flags = c->pushing ? kPushed : 0;
    if (c->thread && !c->thread->incoming.empty()) flags |= kIncomingHint;
    c->lastReply = c->out.size();
    AppendPacket(c, op, flags, body);
    if (c->thread) c->thread->wait = ThreadWait{};
}

void AppendPacket(Connection* c, u16 op, u16 flags, const std::vector<uint8_t>& body)
{
    const u32 len = u32(body.size());
    uint8_t header[kHeaderSize];
    std::memcpy(header, &len, 4);
    std::memcpy(header + 4, &op, 2);
    std::memcpy(header + 6, &flags, 2);
    c->out.insert(c->out.end(), header, header + kHeaderSize);
    c->out.insert(c->out.end(), body.begin(), body.end());
}

void Server::flush(Connection* c)
{
    // What a reply tells of may be read in the status page as soon as the reply is heard.
    view.publish(*this);
    // The client drains sent messages after a call only when told some wait: what the request
    // caused is queued by now, so the last reply says so if it has not gone yet.
    if (c->thread && !c->thread->incoming.empty() && c->lastReply != SIZE_MAX &&
        c->lastReply >= c->outSent && c->lastReply + kHeaderSize <= c->out.size())
        c->out[c->lastReply + 6] |= uint8_t(kIncomingHint);
    while (c->fd >= 0 && c->outSent < c->out.size()) {
        ssize_t n = send(c->fd, c->out.data() + c->outSent, c->out.size() - c->outSent,
                         MSG_NOSIGNAL);
        if (n > 0) { c->outSent += size_t(n); continue; }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        dropConnection(c);
        return;
    }
    if (c->fd < 0) return;
    if (c->outSent == c->out.size()) {
        c->out.clear();
        c->outSent = 0;
        c->lastReply = SIZE_MAX;
    } else if (c->outSent >= kMaxPendingOutput) {
        c->out.erase(c->out.begin(), c->out.begin() + long(c->outSent));   // keep what is unsent
        c->lastReply = c->lastReply != SIZE_MAX && c->lastReply >= c->outSent
                           ? c->lastReply - c->outSent : SIZE_MAX;
        c->outSent = 0;
    }
    connections.watch(c);
}

void Server::onWritable(Connection* c)
{
    flush(c);
}

namespace {

// Decodes the body as request R and hands it to its handler.
template <class R> bool Dispatch(Server* s, Connection* c, const uint8_t* body, size_t size,
                                 void (Server::*handler)(Connection*, R&))
{
    R req;
    if (!Decode(body, size, req)) return false;
    if (!s->tracers.empty()) s->traceRecord(c, true, u16(R::op), req);
    (s->*handler)(c, req);
    return true;
}

}  // namespace

void Server::handlePacket(Connection* c, u16 op, const uint8_t* body, size_t size)
{
    c->pendingOp = op;
    Op o = static_cast<Op>(op);
    if (!c->greeted && o != Op::Hello) { dropConnection(c); return; }
    const RequestInfo* info = FindRequest(op);
    if (!info) { dropConnection(c); return; }   // no such request
    if (info->caller == Caller::Control && !c->control) { dropConnection(c); return; }
    // A request withdraws the thread's standing GetMessage: it runs again.
    if (c->thread && c->thread->wait.kind == WaitKind::Idle) c->thread->wait = ThreadWait{};
    // What clients keep from the status page changes only through these; the change is counted
    // before the reply goes out.
    if (info->effect == Effect::Kept) view.changed();
    bool ok = false;
    switch (o) {
#define GWES_OP(Name, number, who, effect) \
    case Op::Name: ok = Dispatch(this, c, body, size, &Server::on##Name); break;
    PROTO_REQUESTS(GWES_OP)
#undef GWES_OP
    }
    if (!ok) dropConnection(c);   // unknown operation or a request that does not decode
}

void Server::onHello(Connection* c, Hello& req)
{
    Hello::Reply r;
    if (c->greeted || req.version != kVersion) {
        r.error = kErrInvalidParameter;
        reply(c, r);
        c->closing = true;
        return;
    }
    c->greeted = true;
    r.screenWidth = u32(display.width());
    r.screenHeight = u32(display.height());
    r.dpi = u32(display.profile().dpi);
    r.bitsPerPixel = u32(display.profile().bitsPerPixel);
    r.osMajor = u32(display.profile().osMajor);
    r.osMinor = u32(display.profile().osMinor);
    r.osBuild = u32(display.profile().osBuild);
    r.virtualTime = virtualTime;
    r.fsRoot = fsRoot;
    r.framebuffer = framebufferPath;
    r.statusPage = view.path();
    if (req.token == kControlToken) {
        c->control = true;
    } else {
        u32 error = 0;
        Thread* t = attachThread(c, req, error);
        if (!t) {
            r.error = error;
            reply(c, r);
            c->greeted = false;
            return;
        }
        r.pid = t->process->pid;
        r.tid = t->tid;
        r.imageName = t->process->image;
        r.commandLine = t->process->commandLine;
    }
    reply(c, r);
}

}  // namespace gwes
