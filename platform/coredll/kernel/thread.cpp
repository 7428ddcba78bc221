// Threads, critical sections and thread-local storage.
#include "../client.h"

#include <atomic>
#include <condition_variable>
#include <climits>
#include <pthread.h>

using namespace coredll;

namespace {

// What a new thread needs, and what it hands back to its creator once the device knows it.
struct ThreadStart {
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    std::mutex lock;
    std::condition_variable known;
    bool ready = false;
    DWORD tid = 0;
    uint32_t handle = 0;
    DWORD error = 0;
};

void* RunThread(void* argument)
{
    auto* s = static_cast<ThreadStart*>(argument);
    const LPTHREAD_START_ROUTINE start = s->start;
    const LPVOID parameter = s->parameter;
    // The greeting happens here, so that the device counts the thread before its creator goes
    // on; the handle is the thread's own, asked for before it can end.
    const DWORD tid = CurrentThreadId();
    const proto::ThreadHandle::Reply r = Call(proto::ThreadHandle{});
    {
        std::lock_guard guard(s->lock);
        s->tid = tid;
        s->handle = r.handle;
        s->error = r.error;
        s->ready = true;
        s->known.notify_one();
    }   // s belongs to the creator again from here
    if (r.error) return nullptr;
    const DWORD code = start(parameter);
    Call(proto::ExitThread{code});
    return nullptr;
}

// A critical section is a count of the threads that want it and an auto-reset event the
// waiting ones sleep on: the uncontended path never asks the server, and a contended wait is a
// wait the server knows of, so virtual time stays exact while a thread waits for another.
// LockCount counts the threads inside or waiting; Reserved[0] holds the owner's recursion.
std::atomic_ref<unsigned int> Wanting(LPCRITICAL_SECTION cs)
{
    return std::atomic_ref(cs->LockCount);
}
std::atomic_ref<HANDLE> Owner(LPCRITICAL_SECTION cs) { return std::atomic_ref(cs->OwnerThread); }

HANDLE Me() { return reinterpret_cast<HANDLE>(uintptr_t(GetCurrentThreadId())); }

void TakeOwnership(LPCRITICAL_SECTION cs, HANDLE me)
{
    Owner(cs).store(me, std::memory_order_relaxed);
    cs->Reserved[0] = 1;
}

// Slots are process-wide; each thread's values carry the slot's generation, so that a slot
// freed and given out again reads NULL in every thread until it is set.
std::mutex g_tlsLock;
bool g_tlsUsed[TLS_MINIMUM_AVAILABLE];
std::atomic<DWORD> g_tlsGeneration[TLS_MINIMUM_AVAILABLE];

struct TlsValue {
    DWORD generation = 0;
    LPVOID value = nullptr;
};
thread_local TlsValue t_tls[TLS_MINIMUM_AVAILABLE];

bool ValidSlot(DWORD index)
{
    if (index < TLS_MINIMUM_AVAILABLE) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD tid)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    Channel();   // the process is greeted before its second thread is
    ThreadStart s;
    s.start = start;
    s.parameter = parameter;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // As on CE, the size counts only as a reservation; otherwise the stack is the default one.
    // The client library runs on it too, so it is never made smaller than 256 KiB.
    if ((flags & STACK_SIZE_PARAM_IS_A_RESERVATION) && stack > 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stack, 256 * 1024));
    pthread_t thread;
    const int rc = pthread_create(&thread, &attributes, RunThread, &s);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock guard(s.lock);
    s.known.wait(guard, [&] { return s.ready; });
    if (s.error) {
        SetLastError(s.error);
        return nullptr;
    }
    if (tid) *tid = s.tid;
    return FromWire<HANDLE>(s.handle);
}

void WINAPI ExitThread(DWORD code)
{
    if (CurrentThreadId() == GetCurrentProcessId()) ExitProcess(code);
    Call(proto::ExitThread{code});
    pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD code)
{
    if (!code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == GetCurrentThread()) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    const proto::ThreadInfo::Reply r = Call(proto::ThreadInfo{Wire(thread)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    *code = r.running ? STILL_ACTIVE : r.exitCode;
    return TRUE;
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    *cs = CRITICAL_SECTION{};
    cs->hCrit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    if (cs->hCrit) CloseHandle(cs->hCrit);
    *cs = CRITICAL_SECTION{};
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    const HANDLE me = Me();
    if (Owner(cs).load(std::memory_order_relaxed) == me) {
        ++cs->Reserved[0];
        return;
    }
    if (Wanting(cs).fetch_add(1, std::memory_order_acquire) != 0) {
        // Another thread is inside: it sets the event once for each thread it lets in. What it
        // wrote inside is visible here through the server's round trip (its SetEvent, our
        // wait's answer), not through an atomic this thread reads.
        std::atomic_ref(cs->dwContentions).fetch_add(1, std::memory_order_relaxed);
        WaitForSingleObject(cs->hCrit, INFINITE);
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    TakeOwnership(cs, me);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    const HANDLE me = Me();
    if (Owner(cs).load(std::memory_order_relaxed) == me) {
        ++cs->Reserved[0];
        return TRUE;
    }
    unsigned int expected = 0;
    if (!Wanting(cs).compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return FALSE;
    TakeOwnership(cs, me);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    if (Owner(cs).load(std::memory_order_relaxed) != Me()) return;   // not ours to leave
    if (--cs->Reserved[0] > 0) return;
    Owner(cs).store(nullptr, std::memory_order_relaxed);
    if (Wanting(cs).fetch_sub(1, std::memory_order_release) > 1) SetEvent(cs->hCrit);
}

DWORD WINAPI TlsAlloc(void)
{
    std::lock_guard lock(g_tlsLock);
    for (DWORD i = 0; i < TLS_MINIMUM_AVAILABLE; ++i) {
        if (g_tlsUsed[i]) continue;
        g_tlsUsed[i] = true;
        g_tlsGeneration[i].fetch_add(1, std::memory_order_relaxed);
        return i;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI TlsFree(DWORD index)
{
    if (!ValidSlot(index)) return FALSE;
    std::lock_guard lock(g_tlsLock);
    if (!g_tlsUsed[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_tlsUsed[index] = false;
    return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD index)
{
    if (!ValidSlot(index)) return nullptr;
    SetLastError(ERROR_SUCCESS);   // a NULL value is then told apart from an error
    const TlsValue& v = t_tls[index];
    return v.generation == g_tlsGeneration[index].load(std::memory_order_relaxed) ? v.value
                                                                                 : nullptr;
}

BOOL WINAPI TlsSetValue(DWORD index, LPVOID value)
{
    if (!ValidSlot(index)) return FALSE;
    t_tls[index] = {g_tlsGeneration[index].load(std::memory_order_relaxed), value};
    return TRUE;
}

}  // extern "C"
