// Messages: posting, sending (with marshalling across processes), the queue and dispatch.
#include "../client.h"
#include "controls/controls.h"
#include "copydata.h"

#include <algorithm>
#include <cstring>

namespace coredll {

namespace {

constexpr UINT kMaxTextMessage = 32768;

// Pointer data of the messages Win32 marshals between processes.
bool Marshal(UINT msg, WPARAM wp, LPARAM lp, proto::Bytes& data, bool& ok)
{
    ok = true;
    switch (msg) {
    case WM_COPYDATA:
        ok = EncodeCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp), data);
        return true;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lp);
        if (!text) return true;
        size_t n = 0;
        while (text[n] && n < kMaxTextMessage) ++n;
        data.resize(2 + n * 2);
        data[0] = 1;   // not a null pointer
        std::memcpy(data.data() + 2, text, n * 2);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// Runs the window procedure for a message another thread sent, rebuilding pointer data in this
// process, and answers it.
proto::Event HandleIncoming(const proto::SentRecord& sent, bool resume, const proto::GetMessage* next)
{
    HWND hwnd = FromWire<HWND>(sent.hwnd);
    UINT msg = sent.message;
    WPARAM wp = WPARAM(sent.wParam);
    LPARAM lp = LPARAM(sent.lParam);
    LRESULT result = 0;
    proto::Bytes reply;
    bool local = IsOwnThreadWindow(hwnd);
    if (local && (msg == WM_SETFOCUS || (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE)))
        ForgetKeyMessages();   // keys pressed meanwhile went to another thread
    if (local) {
        switch (msg) {
        case kWmSysShowWindow:
            result = ShowWindow(hwnd, int(wp));
            break;
        case kWmSysSetWindowPos:
            result = SetWindowPos(hwnd, FromWire<HWND>(uint32_t(uint64_t(lp))),
                                  UnpackWindowPos(wp, 0), UnpackWindowPos(wp, 1),
                                  UnpackWindowPos(wp, 2), UnpackWindowPos(wp, 3),
                                  UINT(uint64_t(lp) >> 32));
            break;
        case kWmSysSetWindowLong:
            result = LRESULT(uint32_t(SetWindowLongW(hwnd, int(wp), LONG(lp))));
            break;
        case WM_COPYDATA: {
            COPYDATASTRUCT cds{};
            std::vector<uint8_t> copy;
            if (!DecodeCopyData(sent.data, &cds, copy)) break;
            result = CallLocalWindow(hwnd, msg, wp, LPARAM(&cds));
            break;
        }
        case WM_SETTEXT: {
            std::u16string text;
            bool isNull = sent.data.size() < 2;
            if (!isNull) {
                size_t n = (sent.data.size() - 2) / 2;
                text.resize(n);
                std::memcpy(text.data(), sent.data.data() + 2, n * 2);
            }
            result = CallLocalWindow(hwnd, msg, wp, isNull ? 0 : LPARAM(text.c_str()));
            break;
        }
        case WM_GETTEXT: {
            UINT size = UINT(std::min<WPARAM>(wp, kMaxTextMessage));
            std::u16string buffer(size + 1, u'\0');
            result = size ? CallLocalWindow(hwnd, msg, size, LPARAM(buffer.data())) : 0;
            size_t n = 0;
            while (n < size && buffer[n]) ++n;
            reply.resize(n * 2);
            std::memcpy(reply.data(), buffer.data(), n * 2);
            break;
        }
        default:
            result = CallLocalWindow(hwnd, msg, wp, lp);
        }
        // Destroyed from outside (with another thread's window); a WM_DESTROY some program sent
        // destroys nothing.
        if (msg == WM_DESTROY && sent.fromServer) ForgetLocalWindow(hwnd);
        if (msg == WM_ACTIVATE && sent.fromServer)
            ui::MenuBarFollowsActivation(hwnd, LOWORD(wp) != WA_INACTIVE);
    }
    if (sent.id == 0 && !resume && !next) return proto::Event{};
    proto::ReplySent r;
    r.id = sent.id;   // 0 for a notification: nothing to answer, but the wait goes on
    r.result = uint64_t(result);
    r.data = std::move(reply);
    r.resume = resume;
    if (next) {
        r.thenGet = 1;
        r.get = *next;
    }
    return Call(r);
}

void DrainSentMessages()
{
    // The reply to the call that may have caused the messages says whether any wait.
    if (!(Channel().lastFlags() & proto::kIncomingHint)) return;
    proto::GetMessage g;
    g.flags = proto::kPeekRemove | proto::kPeekSentOnly;
    proto::Event e = Call(g);
    while (e.kind == proto::EventKind::Incoming) e = HandleIncoming(e.sent, false, &g);
}

namespace {

// Sends through the server and waits, serving messages sent to this thread meanwhile.
LRESULT SendRemote(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                   bool& ok)
{
    ok = false;
    proto::Send s;
    s.hwnd = Wire(hwnd);
    s.message = msg;
    s.wParam = uint64_t(wp);
    s.lParam = uint64_t(lp);
    s.flags = flags;
    s.timeout = timeout;
    bool marshalOk = true;
    Marshal(msg, wp, lp, s.data, marshalOk);
    if (!marshalOk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    proto::Event e = Call(s);
    while (e.kind == proto::EventKind::Incoming) e = HandleIncoming(e.sent, true);
    switch (e.kind) {
    case proto::EventKind::Done:
        ok = true;
        if (msg == WM_GETTEXT && lp && wp) {
            auto* out = reinterpret_cast<LPWSTR>(lp);
            size_t n = std::min<size_t>(e.data.size() / 2, size_t(wp) - 1);
            std::memcpy(out, e.data.data(), n * 2);
            out[n] = 0;
            return LRESULT(n);
        }
        return LRESULT(e.value);
    case proto::EventKind::Timeout:
        SetLastError(ERROR_TIMEOUT);
        return 0;
    default:
        SetLastError(DWORD(e.value ? e.value : ERROR_INVALID_WINDOW_HANDLE));
        return 0;
    }
}

thread_local MSG t_lastMessage;

void FillMsg(MSG* m, const proto::MessageRecord& r)
{
    m->hwnd = FromWire<HWND>(r.hwnd);
    m->message = r.message;
    m->wParam = WPARAM(r.wParam);
    m->lParam = LPARAM(r.lParam);
    m->time = r.time;
    m->pt.x = r.x;
    m->pt.y = r.y;
}

// Characters made by TranslateMessage that the thread has not taken yet, oldest first.
thread_local std::vector<MSG> t_translated;

bool TakeTranslated(MSG* m, HWND hwnd, UINT minMsg, UINT maxMsg, uint32_t flags)
{
    if (t_translated.empty()) return false;
    if ((minMsg || maxMsg) && (WM_CHAR < minMsg || WM_CHAR > maxMsg)) return false;
    for (size_t i = 0; i < t_translated.size(); ++i) {
        const MSG& c = t_translated[i];
        if (hwnd && c.hwnd != hwnd && !IsChild(hwnd, c.hwnd)) continue;
        t_lastMessage = c;
        if (flags & proto::kPeekRemove) t_translated.erase(t_translated.begin() + long(i));
        if (m) *m = t_lastMessage;
        return true;
    }
    return false;
}

// The thread's standing GetMessage (kPeekIdle): it found the queue in the server empty and
// stands while the thread makes no request (the channel's count of requests is `calls` still).
// Meanwhile the queue is known to be empty until an answer is pushed.
struct Standing {
    bool known = false;
    uint64_t calls = 0;
};
thread_local Standing t_standing;

bool Stands() { return t_standing.known && Channel().calls() == t_standing.calls; }

// A message a pushed answer brought that the GetMessage or PeekMessage of the moment did not
// take (another filter, or no PM_REMOVE): it is older than anything still in the server, so it
// comes first to the next one whose filter it passes.
thread_local bool t_holding = false;
thread_local MSG t_held;

bool Passes(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg)
{
    if (hwnd && m.hwnd != hwnd) return false;
    return (minMsg == 0 && maxMsg == 0) || (m.message >= minMsg && m.message <= maxMsg);
}

// A timer's time-out is approximate on CE (the system tick and the queue decide when WM_TIMER
// comes): in real time, timers of a thread that go off this close together are taken in one
// wakeup, the earlier ones that much late, never early. Virtual time keeps them exact.
constexpr int64_t kTimerSlackMs = 10;

// Waits for the answer to the standing GetMessage until the thread's next timer goes off (in
// virtual time the server answers for the timer too). False when the timer came first.
bool AwaitStanding(int64_t due, proto::Event& e)
{
    int timeout = -1;
    if (due >= 0 && !Process().virtualTime)
        timeout = int(std::clamp<int64_t>(due - DeviceNow(), 0, 1 << 30));
    proto::Channel& channel = Channel();
    if (!channel.waitPushed(timeout)) {
        if (!channel.connected()) ServerGone();
        return false;
    }
    if (!channel.takePushed(e)) ServerGone();
    return true;
}

// Tells whoever watches the trace of a WM_TIMER the thread made itself.
void TraceOwnMessage(const MSG& m)
{
    const proto::StatusPage* view = View();
    if (!view || !__atomic_load_n(&view->tracers, __ATOMIC_ACQUIRE)) return;
    proto::TraceMessage note;
    note.msg.hwnd = Wire(m.hwnd);
    note.msg.message = m.message;
    note.msg.wParam = uint64_t(m.wParam);
    note.msg.lParam = uint64_t(m.lParam);
    note.msg.time = uint32_t(m.time);
    Call(note);
}

void NoteTaken(UINT flags)
{
    if (!(flags & proto::kPeekRemove)) return;
    const UINT taken = t_lastMessage.message;
    if (taken == WM_KEYDOWN || taken == WM_KEYUP || taken == WM_SYSKEYDOWN || taken == WM_SYSKEYUP)
        NoteKeyMessage(taken, t_lastMessage.wParam);
    else if (taken == WM_SETFOCUS ||
             (taken == WM_ACTIVATE && LOWORD(t_lastMessage.wParam) != WA_INACTIVE))
        ForgetKeyMessages();
}

// The queue in the Win32 order: characters TranslateMessage made, then the server's (sent
// messages handled on the way, each answer carrying the next GetMessage with it), then the
// thread's own timers. An unfiltered GetMessage with nothing to take leaves a GetMessage
// standing in the server and waits for its answer on the socket, until its next timer at most;
// a filtered one waits in the server, which ends the wait for the timer.
BOOL Get(MSG* m, HWND hwnd, UINT minMsg, UINT maxMsg, uint32_t flags)
{
    if (TakeTranslated(m, hwnd, minMsg, maxMsg, flags)) return TRUE;
    const bool remove = flags & proto::kPeekRemove;
    const bool waits = flags & proto::kPeekWait;
    const bool filtered = hwnd || minMsg || maxMsg;
    if (t_holding && Passes(t_held, hwnd, minMsg, maxMsg)) {
        t_lastMessage = t_held;
        t_holding = !remove;
        NoteTaken(flags);
        if (m) *m = t_lastMessage;
        return TRUE;
    }
    proto::Channel& channel = Channel();
    for (;;) {
        MSG timer;
        const bool timerWaits = timers::Take(hwnd, minMsg, maxMsg, false, timer);
        // What the server is asked, or what goes on with the answer to a sent message.
        proto::GetMessage g;
        g.hwnd = Wire(hwnd);
        g.filterMin = minMsg;
        g.filterMax = maxMsg;
        g.flags = flags;
        if (timerWaits) g.flags &= ~proto::kPeekWait;   // the timer is the answer if nothing else
        else if (waits && !filtered) g.flags = (flags & ~proto::kPeekWait) | proto::kPeekIdle;
        if (g.flags & (proto::kPeekWait | proto::kPeekIdle))
            g.timerDue = timers::NextDue(hwnd, minMsg, maxMsg);

        proto::Event e;
        bool pushed = false;
        // An answer may have come while the thread did something else.
        if (Stands() && !channel.waitPushed(0) && !channel.connected()) ServerGone();
        if (channel.hasPushed()) {
            if (!channel.takePushed(e)) ServerGone();
            pushed = true;
        } else if (Stands()) {
            // The queue in the server is empty: no need to ask it.
            if (timerWaits) break;
            if (!waits) return FALSE;
            if (!filtered) {
                if (!AwaitStanding(timers::NextWake(kTimerSlackMs), e)) continue;   // a timer
                pushed = true;
            }
        }
        t_standing.known = false;
        bool asked = !pushed;   // e answers g, as asked now
        if (asked) e = Call(g);
        while (e.kind == proto::EventKind::Incoming) {
            e = HandleIncoming(e.sent, false, &g);
            asked = true;
        }
        if (e.kind == proto::EventKind::Message) {
            FillMsg(&t_lastMessage, e.msg);
            // A pushed answer was taken from the queue for whatever GetMessage came next.
            if (!asked && (!remove || !Passes(t_lastMessage, hwnd, minMsg, maxMsg))) {
                t_held = t_lastMessage;
                t_holding = true;
                if (!Passes(t_held, hwnd, minMsg, maxMsg)) continue;
            }
            NoteTaken(flags);
            if (m) *m = t_lastMessage;
            return TRUE;
        }
        if (e.kind != proto::EventKind::Timeout) return FALSE;
        if (asked && (g.flags & proto::kPeekIdle)) {
            t_standing.known = true;   // nothing there, and the GetMessage stands from now on
            t_standing.calls = channel.calls();
            continue;
        }
        if (!asked) continue;   // virtual time: the server answered for the timer
        if (timerWaits) break;
        if (!waits) return FALSE;   // PeekMessage found nothing
        // The wait ended for a timer: it is taken on the next pass.
    }
    timers::Take(hwnd, minMsg, maxMsg, remove, t_lastMessage);
    if (remove) TraceOwnMessage(t_lastMessage);
    if (m) *m = t_lastMessage;
    return TRUE;
}

// PostMessageW and PostThreadMessageW: p names the window or the thread; the rest is alike.
BOOL Post(proto::Post p, UINT msg, WPARAM wp, LPARAM lp)
{
    p.message = msg;
    p.wParam = uint64_t(wp);
    p.lParam = uint64_t(lp);
    proto::Status r = Call(p);
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void QueueTranslatedChar(const MSG& msg)
{
    t_translated.push_back(msg);
}

}  // namespace coredll

using namespace coredll;

extern "C" {

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (IsOwnThreadWindow(hwnd)) return CallLocalWindow(hwnd, msg, wp, lp);
    bool ok;
    return SendRemote(hwnd, msg, wp, lp, 0, proto::kInfinite, ok);
}

LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags,
                                   UINT timeout, PDWORD_PTR result)
{
    if (IsOwnThreadWindow(hwnd)) {
        LRESULT r = CallLocalWindow(hwnd, msg, wp, lp);
        if (result) *result = DWORD_PTR(r);
        return TRUE;
    }
    bool ok;
    uint32_t f = (flags & SMTO_ABORTIFHUNG) ? proto::kSendAbortIfHung : 0;
    LRESULT r = SendRemote(hwnd, msg, wp, lp, f, timeout, ok);
    if (result) *result = ok ? DWORD_PTR(r) : 0;
    return ok ? TRUE : FALSE;
}

BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (IsOwnThreadWindow(hwnd)) {
        CallLocalWindow(hwnd, msg, wp, lp);
        return TRUE;
    }
    bool ok;
    SendRemote(hwnd, msg, wp, lp, proto::kSendNotify, proto::kInfinite, ok);
    return ok;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COPYDATA || msg == WM_SETTEXT || msg == WM_GETTEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);   // pointers cannot wait in a queue
        return FALSE;
    }
    proto::Post p;
    p.hwnd = Wire(hwnd);
    return Post(p, msg, wp, lp);
}

BOOL WINAPI PostThreadMessageW(DWORD tid, UINT msg, WPARAM wp, LPARAM lp)
{
    proto::Post p;
    p.tid = tid ? tid : CurrentThreadId();
    return Post(p, msg, wp, lp);
}

void WINAPI PostQuitMessage(int exitCode)
{
    Call(proto::PostQuit{exitCode});
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT minMsg, UINT maxMsg)
{
    if (!msg) { SetLastError(ERROR_INVALID_PARAMETER); return -1; }
    if (!Get(msg, hwnd, minMsg, maxMsg, proto::kPeekRemove | proto::kPeekWait)) return -1;
    return msg->message != WM_QUIT;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeMsg)
{
    return Get(msg, hwnd, minMsg, maxMsg, (removeMsg & PM_REMOVE) ? proto::kPeekRemove : 0);
}

BOOL WINAPI WaitMessage(void)
{
    return Get(nullptr, nullptr, 0, 0, proto::kPeekWait);
}

LRESULT WINAPI DispatchMessageW(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    WNDPROC proc = nullptr;
    if (!IsOwnThreadWindow(msg->hwnd, &proc)) return 0;
    return CallLocalWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetMessagePos(void)
{
    return DWORD(uint16_t(t_lastMessage.pt.x)) | (DWORD(uint16_t(t_lastMessage.pt.y)) << 16);
}

LONG WINAPI GetMessageTime(void) { return LONG(t_lastMessage.time); }

}  // extern "C"
