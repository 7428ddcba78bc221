// Registered names: the numbers RegisterWindowMessage and RegisterClipboardFormat give.
#include "server.h"
#include "base/text.h"

namespace gwes {

// Looks each name up by its folded form and numbers new ones in order of arrival, refusing bad
// lengths first.
RegisterName::Reply AtomTable::add(const Text& name)
{
    constexpr u32 kFirst = 0xC000, kLast = 0xFFFF;
    RegisterName::Reply r;
    if (name.empty() || name.size() > kMaxRegisteredName) {
        r.error = kErrInvalidParameter;
    } else if (auto it = numbers_.find(base::FoldedKey(name)); it != numbers_.end()) {
        r.id = it->second;
    } else if (numbers_.size() > kLast - kFirst) {
        r.error = kErrNotEnoughMemory;
    } else {
        // Entries are never removed, so the count gives the next free number: 0xC000 first, then
        // 0xC001, up to 0xFFFF.
        r.id = kFirst + u32(numbers_.size());
        numbers_[base::FoldedKey(name)] = r.id;
    }
    return r;
}

void Server::onRegisterName(Connection* c, RegisterName& req) { reply(c, atoms.add(req.name)); }

}  // namespace gwes
