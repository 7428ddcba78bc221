// Preloaded into every process of a benchmark's device (LD_PRELOAD): counts the process's heap
// allocations and the packets it sends (each a request to the device server), and writes both
// to COUNT_DIR/<pid> as "requests allocations" each time the process gets SIGUSR2.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {

std::atomic<unsigned long> g_allocations{0}, g_requests{0};
char g_path[256];

// Writes n in decimal to fd, without the heap (a signal handler).
void PutNumber(int fd, unsigned long n)
{
    char digits[24];
    int i = sizeof digits;
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n);
    (void)!write(fd, digits + i, sizeof digits - size_t(i));
}

void Dump(int)
{
    if (!g_path[0]) return;
    int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    PutNumber(fd, g_requests.load());
    (void)!write(fd, " ", 1);
    PutNumber(fd, g_allocations.load());
    (void)!write(fd, "\n", 1);
    close(fd);
}

__attribute__((constructor)) void Start()
{
    const char* dir = getenv("COUNT_DIR");
    if (!dir || strlen(dir) > 200) return;
    char pid[24];
    int i = sizeof pid;
    pid[--i] = 0;
    for (auto n = static_cast<unsigned long>(getpid()); n || i == 23; n /= 10)
        pid[--i] = char('0' + n % 10);
    strcpy(g_path, dir);
    strcat(g_path, "/");
    strcat(g_path, pid + i);
    struct sigaction sa = {};
    sa.sa_handler = Dump;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &sa, nullptr);
}

}  // namespace

extern "C" {

void* malloc(size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

int posix_memalign(void** out, size_t alignment, size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;   // ENOMEM
    *out = p;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, n);
}

ssize_t send(int fd, const void* data, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    if (size >= 8) g_requests.fetch_add(1, std::memory_order_relaxed);
    return real(fd, data, size, flags);
}

}  // extern "C"
