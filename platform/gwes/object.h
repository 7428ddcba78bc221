// Kernel objects and the handle table: the fields of each kind of object, and the handles and
// names the server gave out for them. Only the object module changes the table; the modules
// whose objects they are (processes, threads, registry keys) look theirs up by kind.
#pragma once

#include "protocol.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

namespace gwes {

using namespace proto;

struct Thread;

// What a handle refers to: each kind of object with its own fields.
struct ProcessObject {
    u32 pid = 0;                    // signalled once that process has exited
};
struct ThreadObject {
    u32 tid = 0;
    bool ended = false;             // signalled once the thread has ended
    u32 exitCode = 259;
};
struct MutexObject {
    Thread* owner = nullptr;
    u32 recursion = 0;
    bool abandoned = false;         // its owner ended holding it
};
struct EventObject {
    bool manualReset = false;
    bool signalled = false;
};
struct RegKeyObject {
    u64 key = 0;                    // never signalled; closed with RegCloseKey only
};

struct KernelObject {
    Text name;                      // mutexes and events may have one
    std::variant<ProcessObject, ThreadObject, MutexObject, EventObject, RegKeyObject> state;
    template <class T> T* as() { return std::get_if<T>(&state); }
};
template <class T> std::shared_ptr<KernelObject> NewObject(T state, Text name = {})
{
    return std::make_shared<KernelObject>(KernelObject{std::move(name), std::move(state)});
}

class HandleTable {
public:
    // A new handle onto the object for the process ownerPid (0: a control client).
    u32 add(std::shared_ptr<KernelObject> object, u32 ownerPid);
    KernelObject* find(u32 handle) const;
    // The object of that kind a handle refers to, or null.
    template <class T> T* find(u32 handle) const
    {
        KernelObject* o = find(handle);
        return o ? o->as<T>() : nullptr;
    }
    // Only the process a handle was given to closes it (handle values are the server's, so one
    // program could otherwise close another's mutex by guessing its number).
    bool close(u32 handle, u32 callerPid);
    void closeAllOf(u32 pid);
    // The processes that process handles still refer to.
    std::set<u32> processesHeld() const;

    // The object a name (of any case) was given to while it still exists, or null.
    std::shared_ptr<KernelObject> findNamed(const Text& name);
    void addNamed(const Text& name, const std::shared_ptr<KernelObject>& object);
    // Calls f with every object a handle or a name refers to (one may come more than once).
    template <class F> void forEachObject(F f) const
    {
        for (const auto& [h, e] : handles_) f(e.object.get());
        for (const auto& [name, weak] : named_)
            if (auto o = weak.lock()) f(o.get());
    }

private:
    struct Entry {
        std::shared_ptr<KernelObject> object;
        u32 ownerPid = 0;               // 0: a control client's handle
    };
    std::unordered_map<u32, Entry> handles_;
    u32 next_ = 0x100;
    std::map<std::u16string, std::weak_ptr<KernelObject>> named_;   // by folded name
};

}  // namespace gwes
