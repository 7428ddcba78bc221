// The shared view: what the status page tells clients of the registry and the process table, so
// that their reads need no request. Everything here is written before the reply to the request
// that made the change leaves (see flush), and each record under its seqlock.
#include "server.h"

#include <cstring>

namespace gwes {

namespace {

// Starts and ends a seqlocked write of a record whose first member is its sequence number.
void BeginWrite(u32& seq)
{
    __atomic_store_n(&seq, seq + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
}

void EndWrite(u32& seq) { __atomic_store_n(&seq, seq + 1, __ATOMIC_RELEASE); }

// Copies a record's contents (after its sequence number) into its slot when they differ.
template <class R> void Publish(R& slot, const R& record)
{
    constexpr size_t kBody = sizeof(u32);
    const auto* from = reinterpret_cast<const uint8_t*>(&record) + kBody;
    auto* to = reinterpret_cast<uint8_t*>(&slot) + kBody;
    if (std::memcmp(to, from, sizeof(R) - kBody) == 0) return;
    BeginWrite(slot.seq);
    std::memcpy(to, from, sizeof(R) - kBody);
    EndWrite(slot.seq);
}

}  // namespace

void Server::registryTreeChanged()
{
    if (status) __atomic_add_fetch(&status->registryTree, 1, __ATOMIC_RELEASE);
}

void Server::registryKeyChanged(u32 key)
{
    if (status) __atomic_add_fetch(&status->registryKeys[key % kViewRegistryKeys], 1,
                                   __ATOMIC_RELEASE);
}

u64 Server::registryTreeCount() const
{
    return status ? __atomic_load_n(&status->registryTree, __ATOMIC_RELAXED) : 0;
}

u32 Server::registryKeyCount(u32 key) const
{
    return status ? __atomic_load_n(&status->registryKeys[key % kViewRegistryKeys],
                                    __ATOMIC_RELAXED)
                  : 0;
}

void Server::publishView()
{
    if (!status || !viewDirty) return;
    viewDirty = false;

    ViewInput input{};
    input.foreground = foreground;
    input.capture = capture;
    input.desktop = desktop;
    Publish(status->input, input);

    // The process table: running processes first, then the most recently started of those that
    // have ended, as many as fit.
    std::vector<const Process*> shown;
    for (const auto& [pid, p] : processes)
        if (p->state != ProcessState::Exited) shown.push_back(p.get());
    for (auto it = processStarts.rbegin(); it != processStarts.rend() &&
                                           shown.size() < kViewProcesses; ++it) {
        const Process* p = findProcess(*it);
        if (p && p->state == ProcessState::Exited) shown.push_back(p);
    }
    if (shown.size() > kViewProcesses) shown.resize(kViewProcesses);
    // A process keeps its slot while it is shown, so that a reader scanning the table meets it
    // in one place.
    bool kept[kViewProcesses] = {};
    std::vector<const Process*> placed;
    for (const Process* p : shown) {
        u32 slot = kViewProcesses;
        for (u32 i = 0; i < kViewProcesses; ++i)
            if (viewProcessSlots[i] == p->pid) slot = i;
        if (slot == kViewProcesses) { placed.push_back(p); continue; }
        kept[slot] = true;
    }
    for (u32 i = 0; i < kViewProcesses; ++i)
        if (!kept[i]) viewProcessSlots[i] = 0;
    for (const Process* p : placed)
        for (u32 i = 0; i < kViewProcesses; ++i)
            if (!viewProcessSlots[i]) {
                viewProcessSlots[i] = p->pid;
                kept[i] = true;
                break;
            }
    for (u32 i = 0; i < kViewProcesses; ++i) {
        ViewProcess record{};
        if (const Process* p = viewProcessSlots[i] ? findProcess(viewProcessSlots[i]) : nullptr) {
            record.pid = p->pid;
            record.state = p->state == ProcessState::Starting  ? kProcessStarting
                           : p->state == ProcessState::Running ? kProcessRunning
                                                               : kProcessExited;
            record.exitCode = p->exitCode;
            record.imageLength = u32(p->image.size());
            std::memcpy(record.image, p->image.data(),
                        std::min<size_t>(p->image.size(), kViewImageChars) * sizeof(char16_t));
        }
        Publish(status->processes[i], record);
    }
}

}  // namespace gwes
