// Message queues: posted and sent messages, GetMessage and the blocking waits of every thread.
//
// A thread's queue is served in the Win32 order: sent messages first, then posted messages and
// input, then WM_QUIT, then WM_PAINT; the thread's WM_TIMER come last, made by the thread itself.
#include "server.h"

namespace gwes {

static constexpr int64_t kHungAfterMs = 5000;   // SMTO_ABORTIFHUNG: not reading messages this long

void Server::post(Thread* t, const MessageRecord& m)
{
    if (m.message == kWmMouseMove && !t->posted.empty()) {
        MessageRecord& last = t->posted.back();
        if (last.message == kWmMouseMove && last.hwnd == m.hwnd) {   // coalesce stylus moves
            last = m;
            return;
        }
    }
    t->posted.push_back(m);
}

// A message the server sends without waiting for the result (activation, sizing, destruction).
void Server::notify(Window* w, u32 message, u64 wParam, u64 lParam)
{
    if (!w || !w->thread) return;
    auto m = std::make_shared<SentMessage>();
    m->id = 0;
    m->target = w->thread;
    m->record.hwnd = w->hwnd;
    m->record.message = message;
    m->record.wParam = wParam;
    m->record.lParam = lParam;
    m->record.fromServer = 1;
    w->thread->incoming.push_back(std::move(m));
}

static bool InFilter(const proto::GetMessage& g, u32 hwnd, u32 message)
{
    if (g.hwnd && g.hwnd != hwnd) return false;
    if (g.filterMin == 0 && g.filterMax == 0) return true;
    return message >= g.filterMin && message <= g.filterMax;
}

void Server::completeWait(Thread* t, const Event& e)
{
    if (t->connection) reply(t->connection, e);
    t->wait = ThreadWait{};
}

// Takes the next sent message for t, keeping it as "being handled" until it is answered.
static Event IncomingEvent(Thread* t)
{
    auto m = t->incoming.front();
    t->incoming.pop_front();
    Event e;
    e.kind = EventKind::Incoming;
    e.sent = m->record;
    e.sent.id = m->id;
    if (m->id) t->handling.push_back(std::move(m));
    return e;
}

// Answers t's pending wait if it can, by the kind of wait: each kind has its own completion.
bool Server::tryComplete(Thread* t)
{
    if (t->wait.kind == WaitKind::Idle) return completeIdle(t);
    if (!t->connection || !t->connection->blocked) return false;
    switch (t->wait.kind) {
    case WaitKind::None:       return false;
    case WaitKind::GetMessage: return completeGetMessage(t);
    case WaitKind::Send:       return completeSend(t);
    case WaitKind::Sleep:      return completeSleep(t);
    case WaitKind::Objects:    return completeObjects(t);
    case WaitKind::Idle:       return false;
    }
    return false;
}

// GetMessage and PeekMessage: the next message of t's queue within the filter, in the Win32
// order, or (PeekMessage) word that there is none.
bool Server::completeGetMessage(Thread* t)
{
    const proto::GetMessage& g = t->wait.get;
    Event e;
    t->lastRead = now;
    bool remove = g.flags & kPeekRemove;
    if (!t->incoming.empty()) { completeWait(t, IncomingEvent(t)); return true; }
    if (g.flags & kPeekSentOnly) {
        e.kind = EventKind::Timeout;
        completeWait(t, e);
        return true;
    }
    for (auto it = t->posted.begin(); it != t->posted.end(); ++it) {
        if (!InFilter(g, it->hwnd, it->message)) continue;
        e.kind = EventKind::Message;
        e.msg = *it;
        if (remove) t->posted.erase(it);
        completeWait(t, e);
        return true;
    }
    if (t->quitPending) {
        e.kind = EventKind::Message;
        e.msg.message = kWmQuit;
        e.msg.wParam = u64(i64(t->quitCode));
        e.msg.time = u32(now);
        if (remove) t->quitPending = false;
        completeWait(t, e);
        return true;
    }
    for (u32 h : t->painting) {
        Window* win = window(h);
        if (!win || win->destroying) continue;
        if (!InFilter(g, win->hwnd, kWmPaint)) continue;
        e.kind = EventKind::Message;
        e.msg.hwnd = win->hwnd;
        e.msg.message = kWmPaint;
        e.msg.time = u32(now);
        completeWait(t, e);
        return true;
    }
    // Timers are the thread's own: it makes their WM_TIMER once the queue has nothing else.
    if (g.flags & kPeekIdle) {
        // Nothing yet: the GetMessage stands, answered by a push once something comes.
        const proto::GetMessage standing = g;
        e.kind = EventKind::Timeout;
        completeWait(t, e);
        t->wait.kind = WaitKind::Idle;
        t->wait.get = standing;
        // In real time the thread's own wait ends for its timer.
        t->wait.deadline = virtualTime ? standing.timerDue : -1;
        return true;
    }
    if (g.timerDue >= 0 && now >= g.timerDue) {
        e.kind = EventKind::Timeout;   // a timer of the thread's goes off
        completeWait(t, e);
        return true;
    }
    if (!(g.flags & kPeekWait)) {
        e.kind = EventKind::Timeout;   // PeekMessage found nothing
        completeWait(t, e);
        return true;
    }
    return false;
}

// A standing GetMessage is answered, in a pushed packet, once t's queue has something for it or
// (virtual time) its timer's deadline came; the answer is what a GetMessage that removes would
// take then, or Timeout for the timer.
bool Server::completeIdle(Thread* t)
{
    Connection* c = t->connection;
    if (!c || c->fd < 0) return false;
    // Answered as an unfiltered GetMessage that removes and waits until the timer would be.
    const ThreadWait standing = t->wait;
    t->wait.kind = WaitKind::GetMessage;
    t->wait.get.flags = kPeekRemove | kPeekWait;
    t->wait.get.timerDue = standing.deadline;
    const u16 op = c->pendingOp;
    c->pushing = true;
    c->pendingOp = u16(Op::GetMessage);
    const bool answered = completeGetMessage(t);
    c->pushing = false;
    c->pendingOp = op;
    if (!answered) t->wait = standing;
    return answered;
}

// SendMessage: the answer, a failure or the timeout of the message t sent last; meanwhile t
// handles the messages sent to it.
bool Server::completeSend(Thread* t)
{
    Event e;
    if (t->outgoing.empty()) {
        e.kind = EventKind::Failed;
        e.value = kErrInvalidParameter;
        completeWait(t, e);
        return true;
    }
    auto& m = t->outgoing.back();
    if (m->done || m->failed) {
        e.kind = m->done ? EventKind::Done : EventKind::Failed;
        e.value = m->done ? m->result : kErrInvalidWindowHandle;
        e.data = std::move(m->data);
        t->outgoing.pop_back();
        completeWait(t, e);
        return true;
    }
    if (!t->incoming.empty()) { completeWait(t, IncomingEvent(t)); return true; }
    if (m->deadline >= 0 && now >= m->deadline) {
        m->sender = nullptr;   // a late answer goes nowhere
        if (m->target) std::erase(m->target->incoming, m);
        t->outgoing.pop_back();
        e.kind = EventKind::Timeout;
        completeWait(t, e);
        return true;
    }
    return false;
}

void Server::checkWaits()
{
    bool progress = true;
    while (progress) {
        progress = false;
        for (auto& [tid, t] : processes.threads())
            if (tryComplete(t)) progress = true;
    }
}

// t is gone: whoever waits on a message t took or had queued gets a failure.
void Server::failSendsTo(Thread* t)
{
    for (auto& m : t->incoming) { m->failed = true; m->target = nullptr; }
    for (auto& m : t->handling) { m->failed = true; m->target = nullptr; }
    t->incoming.clear();
    t->handling.clear();
}

void Server::failSendsFrom(Thread* t)
{
    for (auto& m : t->outgoing) m->sender = nullptr;
    t->outgoing.clear();
}

// A destroyed window's queued messages go with it (its timers, with the thread that owns it).
void Server::purgeWindow(u32 hwnd)
{
    for (auto& [tid, t] : processes.threads())
        std::erase_if(t->posted, [hwnd](const MessageRecord& m) { return m.hwnd == hwnd; });
}

// ---- requests ---------------------------------------------------------------------------------

static constexpr u32 kBroadcast = 0xFFFF;   // HWND_BROADCAST

void Server::onPost(Connection* c, Post& req)
{
    Status r;
    MessageRecord m{req.hwnd, req.message, req.wParam, req.lParam, u32(now), 0, 0};
    if (req.hwnd == kBroadcast) {
        for (Window* w : windows.topLevel()) {
            MessageRecord each = m;
            each.hwnd = w->hwnd;
            post(w->thread, each);
        }
    } else if (req.hwnd) {
        Window* w = window(req.hwnd);
        if (!w || w->destroying) r.error = kErrInvalidWindowHandle;
        else post(w->thread, m);
    } else {
        Thread* t = req.tid == 0 ? c->thread : processes.thread(req.tid);
        if (!t) r.error = kErrInvalidParameter;
        else post(t, m);
    }
    reply(c, r);
}

void Server::onSend(Connection* c, Send& req)
{
    Event e;
    Thread* t = caller(c);
    Window* w = window(req.hwnd);
    if (!w || w->destroying) {
        e.kind = EventKind::Failed;
        e.value = kErrInvalidWindowHandle;
        reply(c, e);
        return;
    }
    Thread* target = w->thread;
    auto m = std::make_shared<SentMessage>();
    m->target = target;
    m->record = SentRecord{0, req.hwnd, req.message, req.wParam, req.lParam,
                           t ? t->process->pid : 0, std::move(req.data)};
    m->flags = req.flags;
    if ((req.flags & kSendNotify) || !t) {   // control clients only notify
        target->incoming.push_back(std::move(m));
        reply(c, e);
        return;
    }
    bool hung = target->wait.kind != WaitKind::GetMessage && target->wait.kind != WaitKind::Send &&
                target->wait.kind != WaitKind::Idle && now - target->lastRead > kHungAfterMs;
    if ((req.flags & kSendAbortIfHung) && hung) {
        e.kind = EventKind::Timeout;
        reply(c, e);
        return;
    }
    m->id = connections.newSentId();
    m->record.id = m->id;
    m->sender = t;
    target->incoming.push_back(m);
    t->outgoing.push_back(m);
    m->deadline = req.timeout == kInfinite ? -1 : now + req.timeout;
    t->wait.kind = WaitKind::Send;
    t->wait.deadline = m->deadline;
    block(c, u16(Op::Send));
}

void Server::onReplySent(Connection* c, ReplySent& req)
{
    Thread* t = caller(c);
    if (!t) { dropConnection(c); return; }
    if (req.id) {
        for (auto it = t->handling.begin(); it != t->handling.end(); ++it) {
            if ((*it)->id != req.id) continue;
            auto m = *it;
            t->handling.erase(it);
            if (m->sender && !m->done) {
                m->done = true;
                m->result = req.result;
                m->data = std::move(req.data);
            }
            break;
        }
    }
    if (req.thenGet && !req.resume) {
        t->wait.kind = WaitKind::GetMessage;
        t->wait.get = req.get;
        t->wait.deadline = (req.get.flags & kPeekWait) ? req.get.timerDue : -1;
        t->lastRead = now;
        block(c, u16(Op::ReplySent));
        tryComplete(t);
        return;
    }
    if (req.resume && !t->outgoing.empty()) {
        t->wait.kind = WaitKind::Send;
        t->wait.deadline = t->outgoing.back()->deadline;
        block(c, u16(Op::ReplySent));
        tryComplete(t);
        return;
    }
    reply(c, Event{});
}

void Server::onGetMessage(Connection* c, GetMessage& req)
{
    Thread* t = caller(c);
    if (!t) { dropConnection(c); return; }
    t->wait.kind = WaitKind::GetMessage;
    t->wait.get = req;
    t->wait.deadline = (req.flags & kPeekWait) ? req.timerDue : -1;
    t->lastRead = now;
    block(c, u16(Op::GetMessage));
    tryComplete(t);
}

void Server::onPostQuit(Connection* c, PostQuit& req)
{
    if (Thread* t = caller(c)) {
        t->quitPending = true;
        t->quitCode = req.exitCode;
    }
    reply(c, Empty{});
}

}  // namespace gwes
