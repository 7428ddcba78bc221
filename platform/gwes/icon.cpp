// Icons: global objects whose pixels the server keeps, so that a handle from one process (say,
// WM_GETICON's answer) can be drawn by any other.
#include "server.h"
#include "display.h"

namespace gwes {

namespace {

constexpr u32 kIconHandleBase = 0x60000000;   // apart from kernel and window handles
constexpr size_t kMaxIconsPerProcess = 16384;

// Icons of processes that have ended go with them.
void DropIconsOfEndedProcesses(Server& s)
{
    std::erase_if(s.display.opened()->icons, [&](const auto& entry) {
        Process* p = s.findProcess(entry.second.ownerPid);
        return !p || p->state == ProcessState::Exited;
    });
}

}  // namespace

void Server::onCreateIcon(Connection* c, CreateIcon& req)
{
    CreateIcon::Reply r;
    Thread* t = caller(c);
    Display& d = ensureDisplay();
    size_t pixels = size_t(req.width) * req.height;
    if (!t) {
        r.error = kErrAccessDenied;
    } else if (req.width == 0 || req.height == 0 || req.width > kMaxIconSide ||
               req.height > kMaxIconSide || req.colour.size() != pixels * 4 ||
               req.mask.size() != pixels) {
        r.error = kErrInvalidParameter;
    } else {
        DropIconsOfEndedProcesses(*this);
        u32 pid = t->process->pid;
        size_t owned = 0;
        for (auto& [h, icon] : d.icons) owned += icon.ownerPid == pid;
        if (owned >= kMaxIconsPerProcess) {
            r.error = kErrNotEnoughMemory;
        } else {
            // Handles are not reused soon, so a stale handle cached by a client finds nothing.
            u32 handle;
            do {
                d.nextIcon = (d.nextIcon + 1) & 0x0FFFFFFF;
                handle = kIconHandleBase + (d.nextIcon << 2);
            } while (d.icons.count(handle) || d.nextIcon == 0);
            IconRecord& icon = d.icons[handle];
            icon.ownerPid = pid;
            icon.width = req.width;
            icon.height = req.height;
            icon.colour = std::move(req.colour);
            icon.mask = std::move(req.mask);
            for (uint8_t& m : icon.mask) m = m ? 1 : 0;
            r.handle = handle;
        }
    }
    reply(c, r);
}

void Server::onGetIcon(Connection* c, GetIcon& req)
{
    GetIcon::Reply r;
    Display& d = ensureDisplay();
    auto it = d.icons.find(req.handle);
    if (it == d.icons.end()) {
        r.error = kErrInvalidHandle;
    } else {
        r.width = it->second.width;
        r.height = it->second.height;
        r.colour = it->second.colour;
        r.mask = it->second.mask;
    }
    reply(c, r);
}

void Server::onDestroyIcon(Connection* c, DestroyIcon& req)
{
    Status r;
    Thread* t = caller(c);
    Display& d = ensureDisplay();
    auto it = d.icons.find(req.handle);
    if (it == d.icons.end()) r.error = kErrInvalidHandle;
    else if (!t || it->second.ownerPid != t->process->pid) r.error = kErrAccessDenied;
    else d.icons.erase(it);
    reply(c, r);
}

}  // namespace gwes
