// Kernel objects: the handle table, named mutexes and events, and waits on them.
#include "server.h"
#include "base/text.h"

namespace gwes {

u32 Server::addHandle(std::shared_ptr<KernelObject> object, u32 ownerPid)
{
    u32 h;
    do {
        h = nextHandle;
        nextHandle += 4;
        if (nextHandle >= 0x3FFFFFF0) nextHandle = 0x100;   // client-local handles live above
    } while (handles.count(h));
    handles[h] = HandleEntry{std::move(object), ownerPid};
    return h;
}

KernelObject* Server::object(u32 handle)
{
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.object.get();
}

// Only the process a handle was given to closes it (handle values are the server's, so one
// program could otherwise close another's mutex by guessing its number).
bool Server::closeHandle(u32 handle, u32 callerPid)
{
    auto it = handles.find(handle);
    if (it == handles.end() || it->second.ownerPid != callerPid) return false;
    handles.erase(it);
    return true;
}

bool Server::objectSignalled(KernelObject* o, Thread* t) const
{
    if (auto* p = o->as<ProcessObject>()) {
        auto it = processes.find(p->pid);
        return it == processes.end() || it->second->state == ProcessState::Exited;
    }
    if (auto* th = o->as<ThreadObject>()) return th->ended;
    if (auto* m = o->as<MutexObject>()) return m->owner == nullptr || m->owner == t;
    if (auto* e = o->as<EventObject>()) return e->signalled;
    return false;   // registry keys
}

// The wait on o was satisfied for t: mutexes become owned, auto-reset events reset.
void Server::acquire(KernelObject* o, Thread* t)
{
    if (auto* m = o->as<MutexObject>()) {
        if (m->owner == t) {
            ++m->recursion;
        } else {
            m->owner = t;
            m->recursion = 1;
        }
    } else if (auto* e = o->as<EventObject>(); e && !e->manualReset) {
        e->signalled = false;
    }
}

// A thread that ends while owning mutexes abandons them: the next waiter gets WAIT_ABANDONED.
void Server::releaseMutexesOf(Thread* t)
{
    auto abandon = [t](KernelObject* o) {
        MutexObject* m = o ? o->as<MutexObject>() : nullptr;
        if (!m || m->owner != t) return;
        m->owner = nullptr;
        m->recursion = 0;
        m->abandoned = true;
    };
    for (auto& [h, e] : handles) abandon(e.object.get());
    for (auto& [name, weak] : namedObjects) abandon(weak.lock().get());
}

static std::shared_ptr<KernelObject> FindNamed(Server* s, const Text& name, bool& found)
{
    found = false;
    if (name.empty()) return nullptr;
    auto it = s->namedObjects.find(base::FoldedKey(name));
    if (it == s->namedObjects.end()) return nullptr;
    auto o = it->second.lock();
    if (!o) s->namedObjects.erase(it);
    found = o != nullptr;
    return o;
}

// CreateMutex and CreateEvent: a name in use opens its object (alreadyExists) when that is of
// the kind asked for and is refused when it is of another; otherwise a new object, set up by
// init, is made and registered under its name. Fills the reply's handle, alreadyExists, error.
template <class Kind, class Reply>
static void CreateNamed(Server* s, Connection* c, const Text& name, Kind state, Reply& r)
{
    bool found = false;
    auto o = FindNamed(s, name, found);
    u32 owner = c->thread ? c->thread->process->pid : 0;
    if (found) {
        if (!o->as<Kind>()) {
            r.error = kErrInvalidHandle;
        } else {
            r.alreadyExists = 1;
            r.handle = s->addHandle(o, owner);
        }
        return;
    }
    o = NewObject(std::move(state), name);
    if (!name.empty()) s->namedObjects[base::FoldedKey(name)] = o;
    r.handle = s->addHandle(o, owner);
}

void Server::onCreateMutex(Connection* c, CreateMutex& req)
{
    CreateMutex::Reply r;
    MutexObject mutex;
    if (req.initialOwner && c->thread) {
        mutex.owner = c->thread;
        mutex.recursion = 1;
    }
    CreateNamed(this, c, req.name, mutex, r);
    reply(c, r);
}

void Server::onReleaseMutex(Connection* c, ReleaseMutex& req)
{
    Status r;
    MutexObject* m = object<MutexObject>(req.handle);
    if (!m) r.error = kErrInvalidHandle;
    else if (!c->thread || m->owner != c->thread) r.error = kErrNotOwner;
    else if (--m->recursion == 0) m->owner = nullptr;
    reply(c, r);
}

void Server::onCreateEvent(Connection* c, CreateEvent& req)
{
    CreateEvent::Reply r;
    CreateNamed(this, c, req.name, EventObject{bool(req.manualReset), bool(req.initialState)}, r);
    reply(c, r);
}

void Server::onSetEvent(Connection* c, SetEvent& req)
{
    Status r;
    EventObject* e = object<EventObject>(req.handle);
    if (!e) {
        r.error = kErrInvalidHandle;
    } else if (req.action == EventAction::Reset) {
        e->signalled = false;
    } else {
        e->signalled = true;
        checkWaits();   // a pulse releases whoever waits now, then resets
        if (req.action == EventAction::Pulse) e->signalled = false;
    }
    reply(c, r);
}

void Server::onCloseHandle(Connection* c, CloseHandle& req)
{
    Status r;
    auto it = handles.find(req.handle);
    if (it == handles.end()) {
        r.error = kErrInvalidHandle;
    } else if (it->second.object->as<RegKeyObject>()) {
        r.error = kErrInvalidHandle;   // registry keys close with RegCloseKey
    } else if (!closeHandle(req.handle, c->thread ? c->thread->process->pid : 0)) {
        r.error = kErrInvalidHandle;   // another process's handle
    }
    reply(c, r);
}

// Sleep: done once its time has come.
bool Server::completeSleep(Thread* t)
{
    const ThreadWait& w = t->wait;
    Event e;
    if (w.deadline >= 0 && now >= w.deadline) { completeWait(t, e); return true; }
    return false;
}

// WaitForSingleObject and WaitForMultipleObjects: the first signalled object (or, waiting for
// all, every one of them at once) is acquired; or the timeout.
bool Server::completeObjects(Thread* t)
{
    const ThreadWait& w = t->wait;
    Event e;
    std::vector<KernelObject*> objs;
    for (u32 h : w.handles) {
        auto it = handles.find(h);
        objs.push_back(it == handles.end() ? nullptr : it->second.object.get());
    }
    int ready = -1;
    if (w.waitAll) {
        bool all = true;
        for (auto* o : objs) all = all && o && objectSignalled(o, t);
        if (all) ready = 0;
    } else {
        for (size_t i = 0; i < objs.size() && ready < 0; ++i)
            if (objs[i] && objectSignalled(objs[i], t)) ready = int(i);
    }
    if (ready >= 0) {
        bool abandoned = false;
        size_t from = w.waitAll ? 0 : size_t(ready);
        size_t to = w.waitAll ? objs.size() : size_t(ready) + 1;
        for (size_t i = from; i < to; ++i) {
            if (auto* m = objs[i]->as<MutexObject>()) {
                abandoned |= m->abandoned;
                m->abandoned = false;
            }
            acquire(objs[i], t);
        }
        e.value = u64(ready) + (abandoned ? 0x80 : 0);   // WAIT_OBJECT_0 / WAIT_ABANDONED_0
        completeWait(t, e);
        return true;
    }
    if (w.deadline >= 0 && now >= w.deadline) {
        e.kind = EventKind::Timeout;
        completeWait(t, e);
        return true;
    }
    return false;
}

void Server::onWait(Connection* c, Wait& req)
{
    auto fail = [&](u32 error) {
        Event e;
        e.kind = EventKind::Failed;
        e.value = error;
        reply(c, e);
    };
    Thread* t = caller(c);
    if (!t || req.handles.empty() || req.handles.size() > 64) return fail(kErrInvalidParameter);
    for (u32 h : req.handles) {
        if (!handles.count(h) || handles[h].object->as<RegKeyObject>())
            return fail(kErrInvalidHandle);
    }
    t->wait.kind = WaitKind::Objects;
    t->wait.handles = req.handles;
    t->wait.waitAll = req.waitAll;
    t->wait.deadline = req.timeout == kInfinite ? -1 : now + req.timeout;
    block(c, u16(Op::Wait));
    tryComplete(t);
}

void Server::onSleep(Connection* c, Sleep& req)
{
    Thread* t = caller(c);
    if (!t) { reply(c, Event{}); return; }
    t->wait.kind = WaitKind::Sleep;
    t->wait.deadline = req.ms == kInfinite ? -1 : now + req.ms;
    block(c, u16(Op::Sleep));
    tryComplete(t);
}

}  // namespace gwes
