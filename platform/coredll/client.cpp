// The per-thread connection to the device server and the process's first greeting.
#include "client.h"

#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace coredll {

namespace {

std::mutex g_processLock;
ProcessInfo g_process;

struct ThreadLink {
    proto::Channel channel;
    DWORD tid = 0;
};
thread_local ThreadLink t_link;

void Greet()
{
    const char* socketPath = std::getenv("PPC_SOCKET");
    const char* token = std::getenv("PPC_TOKEN");
    if (!socketPath || !token) {
        static const char msg[] = "coredll: not started by a device (no PPC_SOCKET)\n";
        (void)!write(2, msg, sizeof(msg) - 1);
        _exit(127);
    }
    if (!t_link.channel.connect(socketPath)) ServerGone();
    proto::Hello hello;
    hello.token = std::strtoull(token, nullptr, 10);
    hello.hostPid = uint32_t(getpid());
    hello.hostTid = uint32_t(syscall(SYS_gettid));
    proto::Hello::Reply r;
    if (!t_link.channel.call(hello, r) || r.error) ServerGone();
    t_link.tid = r.tid;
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
        g_process.ready = true;
    }
}

}  // namespace

proto::Channel& Channel()
{
    if (!t_link.channel.connected()) Greet();
    return t_link.channel;
}

DWORD CurrentThreadId()
{
    Channel();
    return t_link.tid;
}

const ProcessInfo& Process()
{
    Channel();
    return g_process;
}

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
