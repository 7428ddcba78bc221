// Timers: each thread keeps its own and makes their WM_TIMER itself, when its queue has nothing
// else to give, so a timer going off costs the server nothing. The message loop (message.cpp)
// waits for the next one.
#include "../client.h"

#include <algorithm>

namespace coredll {

namespace {

struct Timer {
    HWND hwnd = nullptr;           // null: a thread timer
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    UINT period = 0;
    int64_t due = 0;               // device ms it goes off next
    bool pending = false;          // its WM_TIMER waits to be taken
    uint64_t seq = 0;              // the order timers were set in
};

struct ThreadTimers {
    std::vector<Timer> list;
    uint64_t nextSeq = 1;
};

thread_local ThreadTimers t_timers;

bool InFilter(HWND filter, UINT minMsg, UINT maxMsg, HWND hwnd)
{
    if (filter && filter != hwnd) return false;
    return (minMsg == 0 && maxMsg == 0) || (WM_TIMER >= minMsg && WM_TIMER <= maxMsg);
}

// The timers due by now have a WM_TIMER waiting; each goes off next a period later, or a period
// from now if the thread was later than that.
void Fire(int64_t now)
{
    for (Timer& tm : t_timers.list) {
        if (tm.due > now) continue;
        tm.pending = true;
        tm.due += tm.period;
        if (tm.due <= now) tm.due = now + tm.period;
    }
}

}  // namespace

namespace timers {

bool Take(HWND hwnd, UINT minMsg, UINT maxMsg, bool remove, MSG& msg)
{
    if (t_timers.list.empty()) return false;
    const int64_t now = DeviceNow();
    Fire(now);
    Timer* best = nullptr;
    for (Timer& tm : t_timers.list)
        if (tm.pending && InFilter(hwnd, minMsg, maxMsg, tm.hwnd) && (!best || tm.seq < best->seq))
            best = &tm;
    if (!best) return false;
    // A window destroyed without this thread hearing of it takes its timers along.
    if (best->hwnd && !IsOwnThreadWindow(best->hwnd)) {
        DropWindow(best->hwnd);
        return Take(hwnd, minMsg, maxMsg, remove, msg);
    }
    msg = MSG{};
    msg.hwnd = best->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = WPARAM(best->id);
    msg.lParam = LPARAM(best->proc);
    msg.time = DWORD(now);
    if (remove) best->pending = false;
    return true;
}

int64_t NextDue(HWND hwnd, UINT minMsg, UINT maxMsg)
{
    int64_t next = -1;
    for (const Timer& tm : t_timers.list)
        if (!tm.pending && InFilter(hwnd, minMsg, maxMsg, tm.hwnd) && (next < 0 || tm.due < next))
            next = tm.due;
    return next;
}

int64_t NextWake(int64_t slackMs)
{
    const int64_t first = NextDue(nullptr, 0, 0);
    int64_t wake = first;
    for (const Timer& tm : t_timers.list)
        if (!tm.pending && tm.due > wake && tm.due <= first + slackMs) wake = tm.due;
    return wake;
}

void DropWindow(HWND hwnd)
{
    if (hwnd) std::erase_if(t_timers.list, [hwnd](const Timer& tm) { return tm.hwnd == hwnd; });
}

}  // namespace timers

}  // namespace coredll

using namespace coredll;

extern "C" {

// A window's timer belongs to the window's thread. A thread timer (no window) gets an id of its
// own, which SetTimer returns: on CE the id given is ignored.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc)
{
    if (hwnd && !IsOwnThreadWindow(hwnd)) {
        SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto& list = t_timers.list;
    if (!hwnd) {
        id = 1;
        while (std::any_of(list.begin(), list.end(),
                           [id](const Timer& tm) { return !tm.hwnd && tm.id == id; }))
            ++id;
    }
    const UINT period = std::max<UINT>(ms, 1);
    const int64_t now = DeviceNow();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Timer& tm) { return tm.hwnd == hwnd && tm.id == id; });
    if (it == list.end()) {
        Timer tm;
        tm.hwnd = hwnd;
        tm.id = id;
        tm.seq = t_timers.nextSeq++;
        list.push_back(tm);
        it = list.end() - 1;
    }
    // Set again, a timer starts over.
    it->proc = proc;
    it->period = period;
    it->due = now + period;
    it->pending = false;
    return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    const size_t erased = std::erase_if(t_timers.list, [&](const Timer& tm) {
        return tm.hwnd == hwnd && tm.id == id;
    });
    if (!erased) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
