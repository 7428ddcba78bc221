// The shared view: the status page clients map (see protocol.h), and what it tells them of the
// windows, the input, the clock, the screen, the process table and the registry, so that their
// reads need no request. Only the view module writes the page; the others tell it what changed.
#pragma once

#include "protocol.h"

#include <cstdint>
#include <string>

namespace gwes {

using namespace proto;

class DisplayState;
class WindowTree;
struct Server;

class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();

    // Makes and maps the page at path, telling clients whether the device runs in virtual time
    // and the wall ms of its boot.
    bool open(const std::string& path, bool virtualTime, int64_t monoBase, std::string& error);
    // Marks the page ready for clients to read: after the first records are in it.
    void ready();
    const std::string& path() const { return path_; }

    // Something the page shows changed, and with it what clients keep a copy of: their copies
    // are counted stale at once, and the page is written again before the next reply leaves.
    void changed();
    // Something the page shows changed that clients keep no copy of.
    void stale() { dirty_ = true; }
    // Writes what changed since the last publish: called before any reply leaves.
    void publish(Server& s);
    // The screen's size, turn and work area, written at once.
    void publishScreen(const DisplayState& display);
    // The device clock's tick, written at once.
    void publishTick(int64_t now);
    // How many connections watch the trace, written at once.
    void publishTracers(u32 count);

    // Counts of changes to the registry's tree and to each key, that clients compare.
    void registryTreeChanged();
    void registryKeyChanged(u32 key);
    u64 registryTreeCount() const;
    u32 registryKeyCount(u32 key) const;

    // Whether hwnd's window slot is held by another window that still exists: a new window
    // takes a handle whose slot is free.
    bool slotTaken(u32 hwnd, const WindowTree& windows) const;

private:
    static u32 slotOf(u32 hwnd) { return (hwnd >> 1) % kViewWindows; }
    void publishWindows(Server& s);
    void publishProcesses(Server& s);

    std::string path_;
    StatusPage* status_ = nullptr;
    bool dirty_ = true;
    u32 processSlots_[kViewProcesses] = {};
    u32 windowSlots_[kViewWindows] = {};   // the window each slot is for
    u32 published_[kViewWindows] = {};     // the window each slot shows
    u64 walk_ = 0;                         // the last walk of the sibling lists
};

}  // namespace gwes
