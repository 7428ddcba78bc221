// Kernel objects: the handle table, named mutexes and events, and waits on them.
#include "server.h"
#include "object.h"
#include "base/text.h"

namespace gwes {

u32 HandleTable::add(std::shared_ptr<KernelObject> object, u32 ownerPid)
{
    u32 h;
    do {
        h = next_;
        next_ += 4;
        if (next_ >= 0x3FFFFFF0) next_ = 0x100;   // client-local handles live above
    } while (handles_.count(h));
    handles_[h] = Entry{std::move(object), ownerPid};
    return h;
}

KernelObject* HandleTable::find(u32 handle) const
{
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second.object.get();
}

bool HandleTable::close(u32 handle, u32 callerPid)
{
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.ownerPid != callerPid) return false;
    handles_.erase(it);
    return true;
}

void HandleTable::closeAllOf(u32 pid)
{
    std::erase_if(handles_, [pid](const auto& e) { return e.second.ownerPid == pid; });
}

std::set<u32> HandleTable::processesHeld() const
{
    std::set<u32> held;
    for (const auto& [h, e] : handles_)
        if (auto* o = e.object->as<ProcessObject>()) held.insert(o->pid);
    return held;
}

std::shared_ptr<KernelObject> HandleTable::findNamed(const Text& name)
{
    if (name.empty()) return nullptr;
    auto it = named_.find(base::FoldedKey(name));
    if (it == named_.end()) return nullptr;
    auto o = it->second.lock();
    if (!o) named_.erase(it);
    return o;
}

void HandleTable::addNamed(const Text& name, const std::shared_ptr<KernelObject>& object)
{
    if (!name.empty()) named_[base::FoldedKey(name)] = object;
}

bool Server::objectSignalled(KernelObject* o, Thread* t) const
{
    if (auto* p = o->as<ProcessObject>()) {
        const Process* process = processes.find(p->pid);
        return !process || process->state == ProcessState::Exited;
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
    handles.forEachObject(abandon);
}

// CreateMutex and CreateEvent: a name in use opens its object (alreadyExists) when that is of
// the kind asked for and is refused when it is of another; otherwise a new object, set up by
// init, is made and registered under its name. Fills the reply's handle, alreadyExists, error.
template <class Kind, class Reply>
static void CreateNamed(Server* s, Connection* c, const Text& name, Kind state, Reply& r)
{
    auto o = s->handles.findNamed(name);
    u32 owner = c->thread ? c->thread->process->pid : 0;
    if (o) {
        if (!o->as<Kind>()) {
            r.error = kErrInvalidHandle;
        } else {
            r.alreadyExists = 1;
            r.handle = s->handles.add(o, owner);
        }
        return;
    }
    o = NewObject(std::move(state), name);
    s->handles.addNamed(name, o);
    r.handle = s->handles.add(o, owner);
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
    MutexObject* m = handles.find<MutexObject>(req.handle);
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
    EventObject* e = handles.find<EventObject>(req.handle);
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
    KernelObject* o = handles.find(req.handle);
    if (!o) {
        r.error = kErrInvalidHandle;
    } else if (o->as<RegKeyObject>()) {
        r.error = kErrInvalidHandle;   // registry keys close with RegCloseKey
    } else if (!handles.close(req.handle, c->thread ? c->thread->process->pid : 0)) {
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
    for (u32 h : w.handles) objs.push_back(handles.find(h));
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
        if (KernelObject* o = handles.find(h); !o || o->as<RegKeyObject>())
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
