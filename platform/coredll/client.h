// The client library's link to the device server, and the process and thread state the areas
// (kernel, user, gdi, shell) share. Not an SDK header: device programs never include it.
#pragma once

#include <windows.h>

#include "channel.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace coredll {

// What the server told the process when its first thread connected.
struct ProcessInfo {
    bool ready = false;
    DWORD pid = 0;
    bool virtualTime = false;
    int screenWidth = 240, screenHeight = 320, dpi = 96, bitsPerPixel = 32;
    DWORD osMajor = 5, osMinor = 2, osBuild = 0;
    std::u16string imageName;
    std::u16string commandLine;
    std::string fsRoot;
    std::string framebuffer;
};
const ProcessInfo& Process();

// The server's status page: the generation of what clients may keep (window records, input
// state, colours) and the device clock. Generation 0 means nothing may be kept.
uint64_t Generation();
DWORD DeviceTick();
// The device clock in ms since boot, without the wrap of a tick count.
int64_t DeviceNow();
// The status page itself, for the areas that read their records from it; null without one.
const proto::StatusPage* View();

// Copies a seqlocked record of the status page (one whose first member is its sequence number)
// once no write of it is under way. False only if a write never seems to end (the server died
// in it): the caller then asks the server.
template <class R> bool ReadRecord(const R& slot, R& out)
{
    for (int tries = 0; tries < (1 << 20); ++tries) {
        uint32_t before = __atomic_load_n(&slot.seq, __ATOMIC_ACQUIRE);
        if (before & 1) continue;
        std::memcpy(static_cast<void*>(&out), static_cast<const void*>(&slot), sizeof(R));
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&slot.seq, __ATOMIC_RELAXED) == before) return true;
    }
    return false;
}

// The calling thread's connection, opened on first use. Every API call that talks to the
// server goes through Call; a failed call means the server is gone and the process ends.
proto::Channel& Channel();
DWORD CurrentThreadId();

[[noreturn]] void ServerGone();
// The process is ending through exit(): keep the main thread's connection for the static
// destructors.
void BeginProcessExit();

template <class Req> typename Req::Reply Call(const Req& request)
{
    typename Req::Reply reply{};
    if (!Channel().call(request, reply)) ServerGone();
    return reply;
}

// Handles on the wire are 32-bit.
inline uint32_t Wire(const void* handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle)); }
template <class H> H FromWire(uint32_t value) { return reinterpret_cast<H>(uintptr_t(value)); }

// ---- windows of this process -----------------------------------------------------------------

struct WindowClass {
    std::u16string name;
    WNDCLASSW wc{};
    std::u16string menuName;
};

struct LocalWindow {
    WNDPROC proc = nullptr;
    const WindowClass* cls = nullptr;
    DWORD tid = 0;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;   // cbWndExtra bytes
    bool destroyed = false;
};

// Registered classes and created windows of this process. The lock is never held while a
// window procedure runs.
std::mutex& WindowLock();
LocalWindow* FindLocalWindow(HWND hwnd);   // call with the lock held
bool IsOwnThreadWindow(HWND hwnd, WNDPROC* proc = nullptr);
const WindowClass* FindClass(LPCWSTR name);

// Calls the window procedure of a window of this process.
LRESULT CallLocalWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// A window has gone (its WM_DESTROY has run): forget it.
void ForgetLocalWindow(HWND hwnd);

// Delivers the messages other threads (or the server) sent to this thread, while it waits in a
// call that Win32 makes synchronous (activation, sizing, focus changes).
void DrainSentMessages();
// Handles one sent message and answers it. With resume set, the answer continues the caller's
// own pending send and its next event is returned; with next given, the answer goes on with that
// GetMessage and its event is returned.
proto::Event HandleIncoming(const proto::SentRecord& sent, bool resume,
                            const proto::GetMessage* next = nullptr);

// The server's record of a window: from the status page, or asked for when the page cannot tell.
// ReadWindow's text and class name are cut at the page's limits (their lengths are whole);
// QueryWindow's are whole. Both set the last error when there is no such window.
bool ReadWindow(HWND hwnd, proto::ViewWindow& record);
bool QueryWindow(HWND hwnd, proto::WindowRecord& record);
// The window's client origin in its parent's client coordinates (the screen's for a top-level
// window), as WM_MOVE reports it.
bool ClientOrigin(HWND hwnd, POINT& origin);
// SetWindowPos (show -1) and ShowWindow (show the command) on a window of the calling thread.
bool MoveOwnWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags, int show,
                   bool* wasVisible);

// A thread that changes another thread's window asks that thread to make the change, as Win32
// does, so the window's procedure gets its messages from its own thread. These never reach a
// window procedure.
constexpr UINT kWmSysShowWindow = 0x80000001;     // wParam: the ShowWindow command
constexpr UINT kWmSysSetWindowPos = proto::kWmSysSetWindowPos;   // the server sends it too
constexpr UINT kWmSysSetWindowLong = 0x80000003;  // wParam: GWL_STYLE or GWL_EXSTYLE; lParam: value
inline WPARAM PackWindowPos(int x, int y, int cx, int cy)
{
    auto w16 = [](int v) { return uint64_t(uint16_t(int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v))); };
    return WPARAM(w16(x) | (w16(y) << 16) | (w16(cx) << 32) | (w16(cy) << 48));
}
inline int UnpackWindowPos(WPARAM packed, int field) { return int16_t(uint16_t(uint64_t(packed) >> (16 * field))); }

// The children of a window (parent 0: the top-level windows) in z-order, front first, as the
// status page shows them at one moment. False if the page cannot tell: the caller asks the
// server. error is set when the parent is no window.
struct WindowWalk {
    uint32_t count = 0;
    uint32_t error = 0;
    uint32_t windows[proto::kViewWindows];
};
bool WalkWindows(HWND parent, WindowWalk& walk, bool withDestroying = false);
// A walk buffer of the calling thread, for the time the lease is held (walks nest when a
// callback walks again).
class WalkLease {
public:
    WalkLease();
    ~WalkLease();
    WalkLease(const WalkLease&) = delete;
    WalkLease& operator=(const WalkLease&) = delete;
    WindowWalk& operator*() const { return *walk_; }
    WindowWalk* operator->() const { return walk_; }

private:
    WindowWalk* walk_;
    bool owned_;
};

// The calling thread's timers (SetTimer). Each goes off every period; a timer that went off has
// its WM_TIMER waiting until the thread takes it, one however late the thread is. WM_TIMER comes
// after everything else of the queue.
namespace timers {
// The timer of this thread with a WM_TIMER waiting for a GetMessage with this filter (the oldest
// set first), as a message; with remove set it is taken. False if none.
bool Take(HWND hwnd, UINT minMsg, UINT maxMsg, bool remove, MSG& msg);
// When the next timer within the filter goes off, in device ms; -1 none.
int64_t NextDue(HWND hwnd, UINT minMsg, UINT maxMsg);
// When a thread that sleeps until its timers go off wakes: at the next one, or at the last of
// those that go off within slackMs after it, so that timers close together cost one wakeup.
int64_t NextWake(int64_t slackMs);
// The window is gone, and its timers with it.
void DropWindow(HWND hwnd);
}  // namespace timers

// The thread's key state, as GetKeyState reports it, follows the key messages the thread takes
// from its queue rather than the keys themselves: keys injected in a burst are seen one by one
// with the modifiers of their time. Activation from outside starts it again from the keyboard.
void NoteKeyMessage(UINT msg, WPARAM vk);
void ForgetKeyMessages();
// The character TranslateMessage makes of a key is the next message the thread takes, ahead of
// whatever is queued behind the key, as in Win32.
void QueueTranslatedChar(const MSG& msg);

// Converts between device text and the wire.
inline std::u16string ToText(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
// Copies text into a caller's buffer of size chars (terminated, cut to fit); returns the length
// copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int size);

}  // namespace coredll
