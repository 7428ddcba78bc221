// The trace: every request the server takes, every reply it gives and every message it delivers,
// one line each, to the control clients that asked for it (ppc trace). While nobody listens the
// only cost is the check that nobody does.
#include "server.h"
#include "trace.h"

#include <cstdio>

namespace gwes {

namespace {

constexpr size_t kMaxTraceBacklog = 4u << 20;   // bytes waiting for a tracer before lines drop

const char* MessageName(u32 message)
{
    struct Name { u32 message; const char* name; };
    static constexpr Name kNames[] = {
        {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"}, {0x0005, "WM_SIZE"},
        {0x0006, "WM_ACTIVATE"}, {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"},
        {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"}, {0x000C, "WM_SETTEXT"},
        {0x000D, "WM_GETTEXT"}, {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"},
        {0x0010, "WM_CLOSE"}, {0x0012, "WM_QUIT"}, {0x0014, "WM_ERASEBKGND"},
        {0x0015, "WM_SYSCOLORCHANGE"}, {0x0018, "WM_SHOWWINDOW"}, {0x001A, "WM_SETTINGCHANGE"},
        {0x001E, "WM_TIMECHANGE"}, {0x0046, "WM_WINDOWPOSCHANGING"},
        {0x0047, "WM_WINDOWPOSCHANGED"}, {0x004A, "WM_COPYDATA"}, {0x007B, "WM_CONTEXTMENU"},
        {0x007C, "WM_STYLECHANGING"}, {0x007D, "WM_STYLECHANGED"}, {0x007F, "WM_GETICON"},
        {0x0080, "WM_SETICON"}, {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"},
        {0x0102, "WM_CHAR"}, {0x0110, "WM_INITDIALOG"}, {0x0111, "WM_COMMAND"},
        {0x0113, "WM_TIMER"}, {0x0117, "WM_INITMENUPOPUP"}, {0x011F, "WM_MENUSELECT"},
        {0x0200, "WM_MOUSEMOVE"}, {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"},
        {0x0203, "WM_LBUTTONDBLCLK"}, {0x0215, "WM_CAPTURECHANGED"}, {0x0300, "WM_CUT"},
        {0x0301, "WM_COPY"}, {0x0302, "WM_PASTE"}, {0x0303, "WM_CLEAR"},
    };
    for (const Name& n : kNames)
        if (n.message == message) return n.name;
    return nullptr;
}

// Where a delivered message came from, as the queue tells them apart.
const char* MessageSource(const Event& e, u32 message)
{
    if (e.kind == EventKind::Incoming) return e.sent.fromServer || !e.sent.id ? "notify" : "sent";
    if (message == kWmPaint) return "paint";
    if (message == kWmTimer) return "timer";
    if ((message >= 0x0100 && message <= 0x0109) || (message >= 0x0200 && message <= 0x020E))
        return "input";
    return "posted";
}

// Each line goes as a packet of its own, unasked for, with the operation Trace.
void AppendLine(Connection* c, const std::string& line)
{
    Writer body;
    body.put(TraceLine{line});
    AppendPacket(c, u16(Op::Trace), 0, body.out);
}

}  // namespace

void Server::onTrace(Connection* c, Trace& req)
{
    reply(c, Status{});
    tracers.add(c, req.pid, req.hwnd, req.messages != 0);
    publishTracers();
}

// Threads say which WM_TIMER they took only while someone listens.
void Server::publishTracers()
{
    view.publishTracers(u32(tracers.count()));
}

// A message the thread made itself: shown as delivered, without the request that tells of it.
void Server::onTraceMessage(Connection* c, TraceMessage& req)
{
    if (Thread* t = caller(c); t && !tracers.empty()) {
        Event e;
        e.kind = EventKind::Message;
        e.msg = req.msg;
        tracers.message(t, e, now);
    }
    reply(c, Empty{});
}

void TraceTaps::add(Connection* c, u32 pid, u32 hwnd, bool messages)
{
    taps_.push_back(Tap{c, pid, hwnd, messages, 0});
}

void TraceTaps::drop(Connection* c)
{
    std::erase_if(taps_, [c](const Tap& t) { return t.connection == c; });
}

void TraceTaps::send(Tap& tracer, const std::string& line)
{
    Connection* c = tracer.connection;
    if (c->fd < 0) return;
    if (c->out.size() - c->outSent > kMaxTraceBacklog) {   // a tracer that does not keep up
        ++tracer.dropped;
        return;
    }
    if (tracer.dropped) {
        AppendLine(c, "(" + std::to_string(tracer.dropped) + " lines dropped)");
        tracer.dropped = 0;
    }
    AppendLine(c, line);
}

void TraceTaps::line(Connection* c, bool request, u16 op, const proto::Describer& fields,
                     int64_t now)
{
    const u32 pid = c->thread ? c->thread->process->pid : 0;
    if (request) c->traced = false;
    std::string line;
    for (Tap& t : taps_) {
        if (t.connection == c) continue;   // a tracer's own requests are not news
        if (t.pid && t.pid != pid) continue;
        // With a window named, requests about it and their replies.
        if (t.hwnd && (request ? !(fields.hasHwnd && fields.hwnd == t.hwnd) : !c->traced)) continue;
        if (line.empty()) {
            const RequestInfo* info = FindRequest(op);
            char head[96];
            if (c->thread)
                std::snprintf(head, sizeof head, "%8lld pid %u tid %u %c %s", (long long)now, pid,
                              c->thread->tid, request ? '>' : '<', info ? info->name : "?");
            else
                std::snprintf(head, sizeof head, "%8lld control %c %s", (long long)now,
                              request ? '>' : '<', info ? info->name : "?");
            line = head;
            if (!fields.out.empty()) line += ' ' + fields.out;
        }
        if (request && t.hwnd) c->traced = true;
        send(t, line);
    }
}

void TraceTaps::message(Thread* t, const Event& e, int64_t now)
{
    const u32 pid = t->process->pid;
    const u32 hwnd = e.kind == EventKind::Incoming ? e.sent.hwnd : e.msg.hwnd;
    const u32 message = e.kind == EventKind::Incoming ? e.sent.message : e.msg.message;
    const u64 wp = e.kind == EventKind::Incoming ? e.sent.wParam : e.msg.wParam;
    const u64 lp = e.kind == EventKind::Incoming ? e.sent.lParam : e.msg.lParam;
    std::string line;
    for (Tap& tr : taps_) {
        if (!tr.messages || (tr.pid && tr.pid != pid) || (tr.hwnd && tr.hwnd != hwnd)) continue;
        if (line.empty()) {
            char text[200];
            const char* name = MessageName(message);
            char number[16];
            std::snprintf(number, sizeof number, "0x%04x", message);
            std::snprintf(text, sizeof text,
                          "%8lld pid %u tid %u msg 0x%08x %s wp=0x%llx lp=0x%llx %s",
                          (long long)now, pid, t->tid, hwnd, name ? name : number,
                          (unsigned long long)wp, (unsigned long long)lp,
                          MessageSource(e, message));
            line = text;
        }
        send(tr, line);
    }
}

}  // namespace gwes
