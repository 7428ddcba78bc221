// A device program that times dknob's task list refresh where it runs, on the device, and counts
// what each refresh costs: requests to the device server (each request is one packet sent on
// the thread's connection, counted by op) and heap allocations, split into those made by the
// product's own code (the caller lies in this executable, where dknob's code is linked) and all
// of them (the client library's included).
//
// The test posts WM_APP with wParam = the number of refreshes and lParam = 1 to change a window
// before each refresh, so that the client library cannot answer from the window records it
// keeps while nothing changes, or 0 for refreshes of an unchanged device. The results go to
// HKEY_CURRENT_USER\Software\RefreshBench: "Times" (nanoseconds per refresh, 32-bit each),
// "Requests", "ProductAllocations", "Allocations" (totals over the batch), "Op<n>" (requests by
// op), "Listed" and "Windows" (top-level windows the last walk could meet).
#include <windows.h>

#include "settings/AppFlags.h"
#include "shell/AppState.h"
#include "tasks/TaskList.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" char __executable_start[];
extern "C" char etext[];

namespace {

bool g_counting;
uint64_t g_requests, g_allocations, g_productAllocations;
uint32_t g_ops[256];

bool InProduct(const void* caller)
{
    return caller >= static_cast<const void*>(__executable_start) &&
           caller < static_cast<const void*>(etext);
}

void CountAllocation(const void* caller)
{
    if (!g_counting) return;
    ++g_allocations;
    if (InProduct(caller)) ++g_productAllocations;
}

}  // namespace

// ---- what is counted -------------------------------------------------------------------------

extern "C" ssize_t send(int fd, const void* data, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    if (g_counting && size >= 8) {
        ++g_requests;
        uint16_t op;
        memcpy(&op, static_cast<const char*>(data) + 4, 2);
        ++g_ops[op & 0xFF];
    }
    return real(fd, data, size, flags);
}

extern "C" void* malloc(size_t size)
{
    CountAllocation(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    CountAllocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    CountAllocation(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

extern "C" void free(void* p)
{
    __libc_free(p);
}

void* operator new(size_t size)
{
    CountAllocation(__builtin_return_address(0));
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    CountAllocation(__builtin_return_address(0));
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

// The platform's own allocator, for the product: every call of it is the product's.
extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes)
{
    using Alloc = HLOCAL (*)(UINT, SIZE_T);
    static Alloc real = reinterpret_cast<Alloc>(dlsym(RTLD_NEXT, "LocalAlloc"));
    if (g_counting) {
        ++g_allocations;
        ++g_productAllocations;
    }
    return real(flags, bytes);
}

// ---- the benchmark ---------------------------------------------------------------------------

namespace {

HKEY g_report;
HWND g_window;
uint32_t g_times[1000];

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

uint64_t Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void RunBatch(int refreshes, bool changeFirst)
{
    TaskList& tasks = AppState.taskList;
    tasks.Refresh();   // the icons are fetched once, by the first refresh of an entry
    g_requests = g_allocations = g_productAllocations = 0;
    memset(g_ops, 0, sizeof(g_ops));
    if (refreshes > 1000) refreshes = 1000;
    for (int i = 0; i < refreshes; ++i) {
        // A changed window title moves the status page's generation on.
        if (changeFirst) SetWindowTextW(g_window, (i & 1) ? TEXT("a") : TEXT("b"));
        g_counting = true;
        const uint64_t start = Now();
        tasks.Refresh();
        const uint64_t end = Now();
        g_counting = false;
        g_times[i] = uint32_t(end - start);
    }
    RegSetValueExW(g_report, TEXT("Times"), 0, REG_BINARY, reinterpret_cast<BYTE*>(g_times),
                   DWORD(refreshes * sizeof(uint32_t)));
    Report(TEXT("Requests"), DWORD(g_requests));
    Report(TEXT("Allocations"), DWORD(g_allocations));
    Report(TEXT("ProductAllocations"), DWORD(g_productAllocations));
    for (int op = 0; op < 256; ++op) {
        WCHAR name[16];
        wsprintfW(name, TEXT("Op%d"), op);
        if (g_ops[op])
            Report(name, g_ops[op]);
        else
            RegDeleteValueW(g_report, name);
    }
    Report(TEXT("Listed"), DWORD(tasks.Count()));
    DWORD windows = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&windows));
    Report(TEXT("Windows"), windows);
    DWORD done = 0, size = sizeof(done);
    RegQueryValueExW(g_report, TEXT("Done"), nullptr, nullptr, reinterpret_cast<BYTE*>(&done),
                     &size);
    Report(TEXT("Done"), done + 1);
}

LRESULT CALLBACK BenchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) {
        RunBatch(int(wp), lp != 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    AppState.instance = instance;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\RefreshBench"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("RefreshBench");
    RegisterClassW(&wc);
    g_window = CreateWindowExW(0, wc.lpszClassName, TEXT(""), 0, 0, 0, 0, 0, nullptr, nullptr,
                               instance, nullptr);
    if (!g_window) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
