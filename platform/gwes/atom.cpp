// Registered names: the numbers RegisterWindowMessage and RegisterClipboardFormat give.
#include "server.h"
#include "base/text.h"

namespace gwes {

void Server::onRegisterName(Connection* c, RegisterName& req)
{
    constexpr u32 kFirst = 0xC000, kLast = 0xFFFF;
    RegisterName::Reply r;
    if (req.name.empty() || req.name.size() > kMaxRegisteredName) {
        r.error = kErrInvalidParameter;
    } else if (auto it = registeredNames.find(base::FoldedKey(req.name));
               it != registeredNames.end()) {
        r.id = it->second;
    } else if (registeredNames.size() > kLast - kFirst) {
        r.error = kErrNotEnoughMemory;
    } else {
        r.id = kFirst + u32(registeredNames.size());
        registeredNames[base::FoldedKey(req.name)] = r.id;
    }
    reply(c, r);
}

}  // namespace gwes
