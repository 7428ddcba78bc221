// The device server's own loop on arbitrary client traffic: each input is a small script that
// opens connections (control clients, threads of two real helper processes, clients that never
// greet), writes bytes or whole packets into them, lets the loop turn, reads or ignores the
// replies, closes connections and kills processes. A fresh server runs every input in a device
// directory of its own and is torn down after it, so nothing carries over and nothing leaks.
// Whatever is sent, the server must answer, refuse or drop the connection, never crash, hang,
// read out of bounds or leak.
//
// The script, byte by byte (an exhausted input ends it):
//   0 K        open a connection: K % 4 == 0 a control client (greeted), 1 and 2 a thread of
//              helper process K % 2 (greeted with its real ids), 3 a client that greets itself
//   1 C L B..  write L (one byte) raw bytes B to connection C
//   2 C O L B. write one packet: request O (an index into the protocol's list), a body of L
//              (one byte, or 0xFF: two more bytes) bytes B
//   3 N        turn the loop N % 8 + 1 times
//   4 C        read and drop what connection C has been sent
//   5 C        close connection C
//   6 K        kill helper process K % 2, as a crash would
// Every input ends with the loop turning, every connection closing and the loop turning again,
// so that the server also cleans up after all it was made to hold.
//
// With PPC_FUZZ_SERVER_SEEDS=DIR the fuzzer writes its seed inputs into DIR and exits.
#include "server.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using proto::u16;
using proto::u32;
using proto::u64;

constexpr int kHelpers = 2;
constexpr int kThreadsPerHelper = 2;
constexpr size_t kMaxClients = 8;

// A real process whose threads the server accepts as a device program's: the server checks a
// greeting against the peer's credentials and the process's threads.
struct Helper {
    pid_t pid = -1;
    int pidfd = -1;     // the fuzzer's own, to see it end
    int control = -1;   // asks it to connect to the server
    u32 tids[kThreadsPerHelper] = {};
};
Helper g_helpers[kHelpers];
std::string g_dir;

// ---- the helper processes

// libFuzzer's timers interrupt the fuzzer's blocking calls now and then.
template <class F> auto Retry(F call)
{
    decltype(call()) r;
    while ((r = call()) < 0 && errno == EINTR) {
    }
    return r;
}

int g_tidPipe = -1;

void* IdleThread(void*)
{
    u32 tid = u32(gettid());
    (void)!write(g_tidPipe, &tid, sizeof tid);
    for (;;) pause();
}

bool SendFd(int socket, int fd, u32 status)
{
    msghdr msg{};
    iovec iov{&status, sizeof status};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        msg.msg_control = space;
        msg.msg_controllen = sizeof space;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    return sendmsg(socket, &msg, MSG_NOSIGNAL) == ssize_t(sizeof status);
}

int ReceiveFd(int socket, u32* statusOut = nullptr)
{
    u32 status = 0;
    msghdr msg{};
    iovec iov{&status, sizeof status};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    msg.msg_control = space;
    msg.msg_controllen = sizeof space;
    if (Retry([&] { return recvmsg(socket, &msg, MSG_CMSG_CLOEXEC); }) != ssize_t(sizeof status))
        return -1;
    if (statusOut) *statusOut = status;
    int fd = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

int ConnectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

[[noreturn]] void HelperMain(int control, const std::string& socketPath)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) _exit(1);
    g_tidPipe = pipeFds[1];
    u32 tids[kThreadsPerHelper] = {u32(gettid())};
    for (int i = 1; i < kThreadsPerHelper; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, IdleThread, nullptr) != 0 ||
            read(pipeFds[0], &tids[i], sizeof tids[i]) != ssize_t(sizeof tids[i]))
            _exit(1);
    }
    if (write(control, tids, sizeof tids) != ssize_t(sizeof tids)) _exit(1);
    // Each byte asks for one connection to the server, made by this process.
    char ask;
    while (read(control, &ask, 1) == 1) {
        int fd = ConnectTo(socketPath);
        SendFd(control, fd, fd >= 0 ? 1 : 0);
        if (fd >= 0) close(fd);
    }
    _exit(0);
}

// Helpers come from a small process forked before the fuzzer grows (forking the fuzzer itself
// would copy all it holds each time a helper is killed); it reaps them too.
int g_spawner = -1;

[[noreturn]] void SpawnerMain(int control)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGCHLD, SIG_IGN);   // ended helpers are reaped at once
    const std::string socketPath = g_dir + "/run/ppc.sock";
    char ask;
    while (read(control, &ask, 1) == 1) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) _exit(1);
        pid_t pid = fork();
        if (pid == 0) {
            close(pair[0]);
            close(control);
            signal(SIGCHLD, SIG_DFL);
            HelperMain(pair[1], socketPath);
        }
        close(pair[1]);
        SendFd(control, pid > 0 ? pair[0] : -1, u32(pid > 0 ? pid : 0));
        close(pair[0]);
    }
    _exit(0);
}

bool StartSpawner()
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(pair[0]);
        SpawnerMain(pair[1]);
    }
    close(pair[1]);
    g_spawner = pair[0];
    return true;
}

bool StartHelper(Helper& h)
{
    char ask = 'n';
    u32 pid = 0;
    if (Retry([&] { return write(g_spawner, &ask, 1); }) != 1 ||
        (h.control = ReceiveFd(g_spawner, &pid)) < 0) {
        std::fprintf(stderr, "the helper spawner does not answer: %s\n", strerror(errno));
        return false;
    }
    h.pid = pid_t(pid);
    h.pidfd = int(syscall(SYS_pidfd_open, h.pid, 0));
    ssize_t got = Retry([&] { return read(h.control, h.tids, sizeof h.tids); });
    if (h.pidfd < 0 || got != ssize_t(sizeof h.tids)) {
        std::fprintf(stderr, "helper %d did not start (pidfd %d, %zd bytes of thread ids): %s\n",
                     h.pid, h.pidfd, got, strerror(errno));
        return false;
    }
    return true;
}

bool Ended(const Helper& h)
{
    pollfd p{h.pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void ForgetHelper(Helper& h)
{
    close(h.pidfd);
    close(h.control);
    h = Helper{};
}

Helper* HelperOf(pid_t pid)
{
    for (Helper& h : g_helpers)
        if (h.pid == pid && pid > 0) return &h;
    return nullptr;
}

// ---- one run of the server

struct Client {
    int fd = -1;
};

struct Run {
    gwes::Server* server = nullptr;
    std::vector<Client> clients;
    bool registered[kHelpers] = {};

    void turn()
    {
        if (!server->power.shuttingDown()) server->turn(0);
    }

    Client* client(uint8_t index)
    {
        if (clients.empty()) return nullptr;
        Client& c = clients[index % clients.size()];
        return c.fd >= 0 ? &c : nullptr;
    }

    // The helper as a process the server started (what spawn() records), once a thread of it
    // connects.
    void registerHelper(int k)
    {
        if (registered[k]) return;
        registered[k] = true;
        Helper& h = g_helpers[k];
        auto p = std::make_unique<gwes::Process>();
        p->pid = u32(h.pid);
        p->token = 0x1000 + u64(k);
        p->image = u"\\Windows\\helper.exe";
        p->commandLine = u"-fuzz";
        p->hostImage = "/helper";
        p->startedWall = server->wallMs();
        p->pidfd = int(syscall(SYS_pidfd_open, h.pid, 0));
        if (p->pidfd >= 0) server->connections.watchProcess(p->pidfd, u32(h.pid));
        server->processes.add(std::move(p));
    }

    void write(Client& c, const uint8_t* data, size_t size)
    {
        for (int tries = 0; size && tries < 64 && c.fd >= 0; ++tries) {
            ssize_t n = Retry([&] { return send(c.fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT); });
            if (n > 0) {
                data += n;
                size -= size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
            drain(c);   // room comes as the server answers and its answers are taken
            turn();
        }
    }

    void packet(Client& c, u16 op, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> bytes(proto::kHeaderSize);
        u32 len = u32(body.size());
        std::memcpy(bytes.data(), &len, 4);
        std::memcpy(bytes.data() + 4, &op, 2);
        bytes.insert(bytes.end(), body.begin(), body.end());
        write(c, bytes.data(), bytes.size());
    }

    void drain(Client& c)
    {
        uint8_t buf[65536];
        while (c.fd >= 0 && Retry([&] { return recv(c.fd, buf, sizeof buf, MSG_DONTWAIT); }) > 0) {
        }
    }

    void open(uint8_t kind)
    {
        if (clients.size() >= kMaxClients) return;
        Client c;
        proto::Hello hello;
        bool greet = true;
        if (kind % 4 == 1 || kind % 4 == 2) {
            const int k = kind % 2, thread = (kind / 4) % kThreadsPerHelper;
            Helper& h = g_helpers[k];
            if (h.pid < 0 || Ended(h)) return;
            registerHelper(k);
            char ask = 'c';
            if (Retry([&] { return ::write(h.control, &ask, 1); }) != 1) return;
            c.fd = ReceiveFd(h.control);
            hello.token = 0x1000 + u64(k);
            hello.hostPid = u32(h.pid);
            hello.hostTid = h.tids[thread];
        } else {
            c.fd = ConnectTo(g_dir + "/run/ppc.sock");
            greet = kind % 4 == 0;
        }
        if (c.fd < 0) return;
        clients.push_back(c);
        turn();   // accepts it
        if (greet) packet(clients.back(), u16(proto::Op::Hello), proto::Encode(hello));
    }

    void close(Client& c)
    {
        ::close(c.fd);
        c.fd = -1;
    }
};

void Script(Run& run, const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto byte = [&](uint8_t* v) {
        if (at >= size) return false;
        *v = data[at++];
        return true;
    };
    uint8_t op, a, b, l;
    while (byte(&op) && !run.server->power.shuttingDown()) {
        switch (op % 7) {
        case 0:
            if (!byte(&a)) return;
            run.open(a);
            break;
        case 1: {
            if (!byte(&a) || !byte(&l)) return;
            size_t n = std::min<size_t>(l, size - at);
            if (Client* c = run.client(a)) run.write(*c, data + at, n);
            at += n;
            break;
        }
        case 2: {
            if (!byte(&a) || !byte(&b) || !byte(&l)) return;
            size_t n = l;
            if (l == 0xFF) {
                uint8_t hi, lo;
                if (!byte(&hi) || !byte(&lo)) return;
                n = size_t(hi) << 8 | lo;
            }
            n = std::min(n, size - at);
            std::vector<uint8_t> body(data + at, data + at + n);
            at += n;
            const auto& info = proto::kRequests[b % std::size(proto::kRequests)];
            if (Client* c = run.client(a)) run.packet(*c, u16(info.op), body);
            break;
        }
        case 3:
            if (!byte(&a)) return;
            for (int i = 0; i <= a % 8; ++i) run.turn();
            break;
        case 4:
            if (!byte(&a)) return;
            if (Client* c = run.client(a)) run.drain(*c);
            break;
        case 5:
            if (!byte(&a)) return;
            if (Client* c = run.client(a)) run.close(*c);
            break;
        case 6: {
            if (!byte(&a)) return;
            Helper& h = g_helpers[a % kHelpers];
            if (h.pid > 0 && !Ended(h)) kill(h.pid, SIGKILL);
            break;
        }
        }
    }
}

// The device directory exists only while an input runs: libFuzzer ends without running atexit
// handlers, and nothing may stay behind in /dev/shm.
void MakeDirectory()
{
    mkdir(g_dir.c_str(), 0700);
    std::error_code ec;
    fs::create_directories(g_dir + "/fs/Windows", ec);
    std::ofstream(g_dir + "/device.conf") << "profile=wm6\n";
}

// ---- seeds

std::vector<uint8_t> g_seed;
void Emit(std::initializer_list<uint8_t> bytes) { g_seed.insert(g_seed.end(), bytes); }
template <class R> void Request(uint8_t client, const R& record)
{
    uint8_t index = 0;
    while (proto::kRequests[index].op != R::op) ++index;
    std::vector<uint8_t> body = proto::Encode(record);
    Emit({2, client, index});
    if (body.size() < 0xFF) {
        Emit({uint8_t(body.size())});
    } else {
        Emit({0xFF, uint8_t(body.size() >> 8), uint8_t(body.size())});
    }
    g_seed.insert(g_seed.end(), body.begin(), body.end());
}

void WriteSeed(const std::string& dir, const char* name)
{
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(g_seed.data()), std::streamsize(g_seed.size()));
    g_seed.clear();
}

void WriteSeeds(const std::string& dir)
{
    fs::create_directories(dir);
    using namespace proto;
    // A control client looks at the device and moves its clock.
    Emit({0, 0});
    Request(0, ListWindows{});
    Request(0, ListProcesses{});
    Request(0, Advance{100, 1000});
    Emit({3, 2, 4, 0});
    WriteSeed(dir, "control");

    // Two threads of one program: a window, a wait for a timer, a message between them, the
    // registry.
    Emit({0, 1, 0, 5});
    CreateWindow w;
    w.className = u"Fuzz";
    w.text = u"Fuzz window";
    w.style = 0x10000000;
    w.width = 100;
    w.height = 80;
    Request(0, w);
    Emit({3, 0});
    Request(1, GetMessage{0, 0, 0, kPeekIdle, 10});
    Request(0, Post{0x10010, 0, 0x0400, 1, 2});
    Request(1, GetMessage{});
    Request(0, GetMessage{});
    Emit({3, 1});
    Request(0, RegOpen{0x80000001, u"Software\\Fuzz", 1});
    Emit({3, 0, 4, 0, 4, 1});
    WriteSeed(dir, "threads");

    // Two programs: one sends to the other's window, which answers; then the first is killed.
    Emit({0, 1, 0, 2});
    Request(0, w);
    Emit({3, 0});
    Request(0, GetMessage{});
    Request(1, Send{0x10010, 0x004A, 0, 0, {1, 2, 3}, 0, 1000});
    Emit({3, 1, 4, 0});
    Request(0, ReplySent{1, 7, {}, 0, 1, GetMessage{}});
    Emit({3, 1, 6, 0, 3, 1});
    WriteSeed(dir, "send");

    // Greetings gone wrong, half a packet, and a client that sends junk.
    Emit({0, 3});
    Request(0, Hello{2, 0, 0, 0});
    Emit({0, 3});
    Emit({1, 1, 4, 0x10, 0, 0, 0});
    Emit({0, 3});
    Request(2, Hello{1, 0x1000, 1, 1});
    Emit({0, 0});
    Request(3, Hello{});
    Emit({1, 3, 8, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00});
    Emit({3, 3});
    WriteSeed(dir, "greetings");

    // A reset and a shutdown with threads still connected.
    Emit({0, 1, 0, 0});
    Request(0, w);
    Request(1, SoftReset{});
    Emit({3, 1});
    Request(1, Shutdown{});
    WriteSeed(dir, "reset");

    // Every request once, as its record's defaults encode it: from a thread that made a window
    // (those a thread may make), and from a control client, ending with the requests that wait. What would end the
    // device or its programs is left to the seeds above.
    auto every = [&](uint8_t client, bool blocking, bool control) {
        ForEachRequest([&]<class R>() {
            const Op op = R::op;
            if (!control && FindRequest(u16(op))->caller == Caller::Control) return;
            if (op == Op::Hello || op == Op::SoftReset || op == Op::Shutdown ||
                op == Op::ExitProcess || op == Op::ExitThread || op == Op::TerminateProcess ||
                op == Op::ReplySent)   // answers nothing here: the connection is dropped
                return;
            const bool waits = op == Op::GetMessage || op == Op::Send || op == Op::Wait ||
                               op == Op::Sleep || op == Op::Advance || op == Op::Settle;
            if (waits == blocking) Request(client, R{});
        });
    };
    Emit({0, 1});
    Request(0, w);
    every(0, false, false);
    Emit({3, 0, 4, 0});
    every(0, true, false);
    Emit({3, 1, 4, 0});
    WriteSeed(dir, "every-request-thread");
    Emit({0, 0});
    every(0, false, true);
    Emit({3, 0, 4, 0});
    every(0, true, true);
    Emit({3, 1, 4, 0});
    WriteSeed(dir, "every-request-control");
}

}  // namespace

// The kill the server sends a helper is waited for, so that the server hears of the end on its
// next turn, as a run of the same input always does.
extern "C" int kill(pid_t pid, int sig)
{
    Helper* h = HelperOf(pid);
    int rc = int(syscall(SYS_kill, pid, sig));
    if (h && rc == 0 && sig == SIGKILL) {
        pollfd p{h->pidfd, POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
    }
    return rc;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("PPC_FUZZ_SERVER_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
    std::string pattern = std::string(base) + "/ppc-fuzz-server-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    g_dir = pattern;
    rmdir(g_dir.c_str());   // made again for each input
    if (!StartSpawner()) std::abort();   // it and the helpers end with the fuzzer
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeDirectory();
    for (Helper& h : g_helpers) {
        if (h.pid > 0 && Ended(h)) ForgetHelper(h);
        if (h.pid < 0 && !StartHelper(h)) std::abort();
    }
    Run run;
    run.server = new gwes::Server;
    gwes::g_server = run.server;
    run.server->deviceDir = g_dir;
    run.server->virtualTime = true;
    run.server->startUtcMs = 1700000000000;
    run.server->startZoneMinutes = 0;
    std::string error;
    if (!run.server->start(error)) {
        std::fprintf(stderr, "the server does not start: %s\n", error.c_str());
        std::abort();
    }
    Script(run, data, size);
    for (int i = 0; i < 4; ++i) run.turn();
    for (Client& c : run.clients)
        if (c.fd >= 0) run.close(c);
    for (int i = 0; i < 4; ++i) run.turn();
    delete run.server;
    gwes::g_server = nullptr;
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
