// The per-thread connection to the device server and the process's first greeting.
#include "client.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace coredll {

namespace {

std::mutex g_processLock;
ProcessInfo g_process;
const proto::StatusPage* g_status = nullptr;

bool g_processExiting = false;

struct ThreadLink {
    proto::Channel channel;
    DWORD tid = 0;
};

// Each thread's link lives on the heap: a thread that ends closes it, but the main thread's link
// stays while the process runs its static destructors, which may still destroy windows.
thread_local ThreadLink* t_link = nullptr;
struct ThreadLinkOwner {
    ~ThreadLinkOwner()
    {
        if (!g_processExiting) {
            delete t_link;
            t_link = nullptr;
        }
    }
};
thread_local ThreadLinkOwner t_linkOwner;

ThreadLink& Link()
{
    if (!t_link) {
        t_link = new ThreadLink;
        (void)&t_linkOwner;   // registers the owner's destructor for this thread
    }
    return *t_link;
}

void Greet()
{
    const char* socketPath = std::getenv("PPC_SOCKET");
    const char* token = std::getenv("PPC_TOKEN");
    if (!socketPath || !token) {
        static const char msg[] = "coredll: not started by a device (no PPC_SOCKET)\n";
        (void)!write(2, msg, sizeof(msg) - 1);
        _exit(127);
    }
    ThreadLink& link = Link();
    if (!link.channel.connect(socketPath)) ServerGone();
    proto::Hello hello;
    hello.token = std::strtoull(token, nullptr, 10);
    hello.hostPid = uint32_t(getpid());
    hello.hostTid = uint32_t(syscall(SYS_gettid));
    proto::Hello::Reply r;
    if (!link.channel.call(hello, r) || r.error) ServerGone();
    link.tid = r.tid;
    std::lock_guard lock(g_processLock);
    if (!g_process.ready) {
        g_process.pid = r.pid;
        g_process.virtualTime = r.virtualTime;
        g_process.screenWidth = int(r.screenWidth);
        g_process.screenHeight = int(r.screenHeight);
        g_process.dpi = int(r.dpi);
        g_process.bitsPerPixel = int(r.bitsPerPixel);
        g_process.osMajor = r.osMajor;
        g_process.osMinor = r.osMinor;
        g_process.osBuild = r.osBuild;
        g_process.imageName = r.imageName;
        g_process.commandLine = r.commandLine;
        g_process.fsRoot = r.fsRoot;
        g_process.framebuffer = r.framebuffer;
        int fd = open(r.statusPage.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            void* page = mmap(nullptr, proto::kStatusPageSize, PROT_READ, MAP_SHARED, fd, 0);
            close(fd);
            auto* status = static_cast<const proto::StatusPage*>(page);
            if (page != MAP_FAILED && __atomic_load_n(&status->magic, __ATOMIC_ACQUIRE) == proto::kStatusMagic)
                g_status = status;
        }
        g_process.ready = true;
    }
}

}  // namespace

uint64_t Generation()
{
    Channel();
    return g_status ? __atomic_load_n(&g_status->generation, __ATOMIC_ACQUIRE) : 0;
}

const proto::StatusPage* View()
{
    Channel();
    return g_status;
}

int64_t DeviceNow()
{
    Channel();
    if (!g_status) return 0;
    if (g_status->virtualTime) return __atomic_load_n(&g_status->tick, __ATOMIC_ACQUIRE);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 - g_status->monoBase;
}

DWORD DeviceTick() { return DWORD(DeviceNow()); }

proto::Channel& Channel()
{
    ThreadLink& link = Link();
    if (!link.channel.connected()) Greet();
    return link.channel;
}

DWORD CurrentThreadId()
{
    Channel();
    return t_link->tid;
}

const ProcessInfo& Process()
{
    Channel();
    // The screen turns while the process runs: its size follows the status page.
    if (g_status) {
        static std::atomic<uint32_t> seen{0};
        uint32_t seq = __atomic_load_n(&g_status->screen.seq, __ATOMIC_ACQUIRE);
        if (seq != seen.load(std::memory_order_acquire)) {
            proto::ViewScreen screen;
            std::lock_guard lock(g_processLock);
            if (ReadRecord(g_status->screen, screen) && screen.width > 0 && screen.height > 0) {
                g_process.screenWidth = screen.width;
                g_process.screenHeight = screen.height;
                seen.store(screen.seq, std::memory_order_release);
            }
        }
    }
    return g_process;
}

void BeginProcessExit() { g_processExiting = true; }

// Without the server there is no device to run on: the process ends, as it would on a device
// that was switched off.
void ServerGone()
{
    _exit(0xFF);
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    int n = int(std::min<size_t>(text.size(), size_t(size - 1)));
    for (int i = 0; i < n; ++i) buffer[i] = text[size_t(i)];
    buffer[n] = 0;
    return n;
}

}  // namespace coredll
