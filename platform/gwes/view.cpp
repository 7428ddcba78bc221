// The shared view: what the status page tells clients of the windows, the processes and the
// registry, so that their reads need no request. Everything here is written before the reply to
// the request that made the change leaves (see flush), and each record under its seqlock.
#include "view.h"
#include "server.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

View::~View()
{
    if (status_) munmap(status_, kStatusPageSize);
}

bool View::open(const std::string& path, bool virtualTime, int64_t monoBase, std::string& error)
{
    path_ = path;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, kStatusPageSize) != 0) {
        if (fd >= 0) close(fd);
        error = "cannot create " + path;
        return false;
    }
    void* page = mmap(nullptr, kStatusPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (page == MAP_FAILED) {
        error = "cannot map " + path;
        return false;
    }
    status_ = static_cast<StatusPage*>(page);
    status_->virtualTime = virtualTime;
    status_->monoBase = monoBase;
    status_->generation = 1;
    status_->tick = 0;
    return true;
}

void View::ready()
{
    if (status_) __atomic_store_n(&status_->magic, kStatusMagic, __ATOMIC_RELEASE);
}

void View::changed()
{
    dirty_ = true;
    if (status_) __atomic_add_fetch(&status_->generation, 1, __ATOMIC_RELEASE);
}

void View::publishTick(int64_t now)
{
    if (status_) __atomic_store_n(&status_->tick, now, __ATOMIC_RELEASE);
}

void View::publishTracers(u32 count)
{
    if (status_) __atomic_store_n(&status_->tracers, count, __ATOMIC_RELEASE);
}

void View::registryTreeChanged()
{
    if (status_) __atomic_add_fetch(&status_->registryTree, 1, __ATOMIC_RELEASE);
}

void View::registryKeyChanged(u32 key)
{
    if (status_) __atomic_add_fetch(&status_->registryKeys[key % kViewRegistryKeys], 1,
                                    __ATOMIC_RELEASE);
}

u64 View::registryTreeCount() const
{
    return status_ ? __atomic_load_n(&status_->registryTree, __ATOMIC_RELAXED) : 0;
}

u32 View::registryKeyCount(u32 key) const
{
    return status_ ? __atomic_load_n(&status_->registryKeys[key % kViewRegistryKeys],
                                     __ATOMIC_RELAXED)
                   : 0;
}

bool View::slotTaken(u32 hwnd, const WindowTree& windows) const
{
    const u32 holder = windowSlots_[slotOf(hwnd)];
    return holder && windows.contains(holder);
}

void View::publishWindows(Server& s)
{
    WindowTree& windows = s.windows;
    // Slots of windows that are gone are free again; a window without a slot takes its own once
    // it is free.
    for (u32 i = 0; i < kViewWindows; ++i)
        if (windowSlots_[i] && !windows.contains(windowSlots_[i])) windowSlots_[i] = 0;
    u32 unpublished = 0;
    for (const auto& [hwnd, w] : windows.all()) {
        u32& owner = windowSlots_[slotOf(hwnd)];
        if (!owner) owner = hwnd;
        if (owner != hwnd) ++unpublished;
    }

    const u64 walk = ++walk_;   // the windows may have moved since the last publish
    // Records are compared with what their slots hold; only the slots that change are written.
    std::vector<std::pair<u32, ViewWindow>> changes;
    for (u32 i = 0; i < kViewWindows; ++i) {
        if (!windowSlots_[i] && !published_[i]) continue;
        ViewWindow v{};
        if (const Window* w = windowSlots_[i] ? s.window(windowSlots_[i]) : nullptr) {
            // From the window itself, not through describe(): this runs for every slot on
            // every publish, and copying each name and title would dominate it.
            v.hwnd = w->hwnd;
            v.parent = w->parent ? w->parent->hwnd : 0;
            v.owner = w->owner;
            v.pid = w->thread ? w->thread->process->pid : 0;
            v.tid = w->thread ? w->thread->tid : 0;
            s.windows.neighbours(w, walk, v.next, v.prev);
            v.child = w->children.empty() ? 0 : w->children.front()->hwnd;
            v.lastChild = w->children.empty() ? 0 : w->children.back()->hwnd;
            v.style = w->style;
            v.exStyle = w->exStyle;
            v.classStyle = w->classStyle;
            v.id = w->id;
            v.userData = w->userData;
            const RectI sr = s.screenRect(w), cr = s.clientRect(w);
            v.window[0] = sr.left, v.window[1] = sr.top;
            v.window[2] = sr.right, v.window[3] = sr.bottom;
            v.client[0] = cr.left, v.client[1] = cr.top;
            v.client[2] = cr.right, v.client[3] = cr.bottom;
            v.visible = s.isVisible(w);
            v.enabled = s.isEnabled(w);
            v.destroying = w->destroying;
            v.classLength = u16(std::min<size_t>(w->className.size(), 0xFFFF));
            v.textLength = u16(std::min<size_t>(w->text.size(), 0xFFFF));
            std::memcpy(v.className, w->className.data(),
                        std::min<size_t>(w->className.size(), kViewClassChars) * 2);
            std::memcpy(v.text, w->text.data(), std::min<size_t>(w->text.size(), kViewTextChars) * 2);
        }
        const ViewWindow& slot = status_->windows[i];
        if (std::memcmp(reinterpret_cast<const uint8_t*>(&slot) + 4,
                        reinterpret_cast<const uint8_t*>(&v) + 4, sizeof(ViewWindow) - 4) != 0)
            changes.emplace_back(i, v);
        published_[i] = v.hwnd;
    }
    const u32 first = windows.topLevel().empty() ? 0 : windows.topLevel().front()->hwnd;
    if (changes.empty() && status_->firstTopLevel == first && status_->unpublished == unpublished)
        return;
    BeginWrite(status_->windowsSeq);
    __atomic_store_n(&status_->firstTopLevel, first, __ATOMIC_RELAXED);
    __atomic_store_n(&status_->unpublished, unpublished, __ATOMIC_RELAXED);
    for (const auto& [i, v] : changes) Publish(status_->windows[i], v);
    EndWrite(status_->windowsSeq);
}

void View::publishScreen(const DisplayState& display)
{
    if (!status_) return;
    ViewScreen screen{};
    screen.width = display.width();
    screen.height = display.height();
    screen.orientation = display.orientation();
    screen.workArea[0] = display.workArea().left;
    screen.workArea[1] = display.workArea().top;
    screen.workArea[2] = display.workArea().right;
    screen.workArea[3] = display.workArea().bottom;
    Publish(status_->screen, screen);
}

void View::publish(Server& s)
{
    if (!status_ || !dirty_) return;
    dirty_ = false;
    publishWindows(s);

    ViewInput inputView{};
    inputView.foreground = s.windows.foreground();
    inputView.capture = s.windows.capture();
    for (int vk = 0; vk < 256; ++vk)
        inputView.keys[vk] = u8((s.input.down(u8(vk)) ? 1 : 0) | (s.input.toggled(u8(vk)) ? 2 : 0));
    inputView.desktop = s.windows.desktop();
    Publish(status_->input, inputView);

    const PowerRecord& supply = s.power.supply();
    ViewPower powerView{};
    powerView.acLineStatus = supply.acLineStatus;
    powerView.batteryFlag = supply.batteryFlag;
    powerView.batteryLifePercent = supply.batteryLifePercent;
    powerView.backupFlag = supply.backupFlag;
    powerView.backupPercent = supply.backupPercent;
    powerView.batteryLifeTime = supply.batteryLifeTime;
    powerView.batteryFullLifeTime = supply.batteryFullLifeTime;
    Publish(status_->power, powerView);

    ViewClock clock{};
    clock.zoneMinutes = s.zoneMinutes;
    clock.utcBase = s.utcBase;
    clock.clock24 = s.clock24;
    Publish(status_->clock, clock);

    publishProcesses(s);
}

void View::publishProcesses(Server& s)
{
    // The process table: running processes first, then the most recently started of those that
    // have ended, as many as fit.
    std::vector<const Process*> shown;
    for (const auto& [pid, p] : s.processes.all())
        if (p->state != ProcessState::Exited) shown.push_back(p.get());
    const std::vector<u32>& starts = s.processes.starts();
    for (auto it = starts.rbegin(); it != starts.rend() &&
                                           shown.size() < kViewProcesses; ++it) {
        const Process* p = s.processes.find(*it);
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
            if (processSlots_[i] == p->pid) slot = i;
        if (slot == kViewProcesses) { placed.push_back(p); continue; }
        kept[slot] = true;
    }
    for (u32 i = 0; i < kViewProcesses; ++i)
        if (!kept[i]) processSlots_[i] = 0;
    for (const Process* p : placed)
        for (u32 i = 0; i < kViewProcesses; ++i)
            if (!processSlots_[i]) {
                processSlots_[i] = p->pid;
                kept[i] = true;
                break;
            }
    for (u32 i = 0; i < kViewProcesses; ++i) {
        ViewProcess record{};
        if (const Process* p = processSlots_[i] ? s.processes.find(processSlots_[i]) : nullptr) {
            record.pid = p->pid;
            record.state = p->state == ProcessState::Starting  ? kProcessStarting
                           : p->state == ProcessState::Running ? kProcessRunning
                                                               : kProcessExited;
            record.exitCode = p->exitCode;
            record.imageLength = u32(p->image.size());
            std::memcpy(record.image, p->image.data(),
                        std::min<size_t>(p->image.size(), kViewImageChars) * sizeof(char16_t));
        }
        Publish(status_->processes[i], record);
    }
}

}  // namespace gwes
