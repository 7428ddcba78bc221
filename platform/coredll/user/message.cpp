// Messages: posting, sending (with marshalling across processes), the queue and dispatch.
#include "../client.h"
#include "controls/controls.h"
#include "copydata.h"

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

// Sent messages are handled on the way; each answer carries the next GetMessage with it.
BOOL Get(MSG* m, HWND hwnd, UINT minMsg, UINT maxMsg, uint32_t flags)
{
    if (TakeTranslated(m, hwnd, minMsg, maxMsg, flags)) return TRUE;
    proto::GetMessage g;
    g.hwnd = Wire(hwnd);
    g.filterMin = minMsg;
    g.filterMax = maxMsg;
    g.flags = flags;
    proto::Event e = Call(g);
    while (e.kind == proto::EventKind::Incoming) e = HandleIncoming(e.sent, false, &g);
    if (e.kind != proto::EventKind::Message) return FALSE;
    FillMsg(&t_lastMessage, e.msg);
    if (flags & proto::kPeekRemove) {
        const UINT taken = t_lastMessage.message;
        if (taken == WM_KEYDOWN || taken == WM_KEYUP || taken == WM_SYSKEYDOWN ||
            taken == WM_SYSKEYUP)
            NoteKeyMessage(taken, t_lastMessage.wParam);
        else if (taken == WM_SETFOCUS ||
                 (taken == WM_ACTIVATE && LOWORD(t_lastMessage.wParam) != WA_INACTIVE))
            ForgetKeyMessages();
    }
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
