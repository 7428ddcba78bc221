// The window tree: every window's record, the z-order of the top-level windows, and which
// windows are in front, hold the stylus and are the desktop. Only the window module changes
// the tree's lists and those three; other modules look windows up and walk them through it.
#pragma once

#include "geometry.h"
#include "protocol.h"

#include "gfx/Region.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace gwes {

using namespace proto;

struct Thread;

// ---- windows ----------------------------------------------------------------------------------

// What one process may make at most: far more than any real program of the device needs, and
// few enough that a runaway program cannot exhaust the server (CE runs at most 32 processes;
// 32 of them at the quota stay under what one list may hold). Lists of windows still come in
// pages of kWindowsPerPage, so that a device with more processes lists every window.
constexpr u32 kMaxWindowsPerProcess = 2000;
constexpr u32 kWindowsPerPage = 1024;

struct Window {
    u32 hwnd = 0;
    Window* parent = nullptr;       // null for a top-level window
    u32 owner = 0;                  // owner of a top-level window (dialogs)
    std::vector<Window*> children;  // z-order, topmost first
    Thread* thread = nullptr;
    Text className, text;
    u32 style = 0, exStyle = 0, classStyle = 0;
    i32 id = 0;
    u64 userData = 0;
    RectI rect;                     // in the parent's client coordinates (screen for top-level)
    bool destroying = false;
    // painting
    bool paintPending = false;      // set through Server::setNeedsPaint, which indexes it
    bool needsPaint() const { return paintPending; }
    bool needsErase = false;
    gfx::Region update;             // client coordinates

private:
    friend class WindowTree;
    // where it stands among its siblings, as the last walk of its list found
    size_t siblingIndex_ = 0;
    u64 childrenWalked_ = 0;        // the walk that last numbered its children
};

class WindowTree {
public:
    Window* find(u32 hwnd) const
    {
        auto it = all_.find(hwnd);
        return it == all_.end() ? nullptr : it->second.get();
    }
    bool contains(u32 hwnd) const { return all_.count(hwnd) != 0; }
    // Every window, in no order.
    const std::unordered_map<u32, std::unique_ptr<Window>>& all() const { return all_; }
    // The top-level windows in z-order, front first.
    const std::vector<Window*>& topLevel() const { return topLevel_; }
    // w's siblings in z-order, front first: its parent's children, or the top-level windows.
    std::vector<Window*>& siblings(Window* w) { return w->parent ? w->parent->children : topLevel_; }

    // A number no window has for a new window, and where one is free, one whose slot in the
    // shared view no live window holds (slotHeld tells).
    template <class SlotHeld> u32 newHandle(SlotHeld slotHeld)
    {
        u32 hwnd = next_;
        advance();
        for (u32 tries = 0; contains(next_) || (tries < kViewWindows && slotHeld(next_)); ++tries)
            advance();
        return hwnd;
    }
    // The windows after and before w among its siblings (0: none). Each list is numbered once
    // per walk (a number the caller takes anew each time its windows may have moved), so that
    // a walk asking this of every window costs one pass of each list: a search for each window
    // would cost windows x siblings, and a device may hold tens of thousands of top-level ones.
    void neighbours(const Window* w, u64 walk, u32& next, u32& prev);

    // Keeps a new window; a top-level one goes in front of the others.
    Window* add(std::unique_ptr<Window> w);
    // Forgets a window that is out of every list.
    void remove(u32 hwnd) { all_.erase(hwnd); }

    u32 foreground() const { return foreground_; }
    u32 capture() const { return capture_; }
    u32 desktop() const { return desktop_; }
    void setForegroundHwnd(u32 hwnd) { foreground_ = hwnd; }
    void setCaptureHwnd(u32 hwnd) { capture_ = hwnd; }
    void setDesktopHwnd(u32 hwnd) { desktop_ = hwnd; }
    // After a reset: no window is in front, holds the stylus or is the desktop.
    void forgetAll() { foreground_ = capture_ = desktop_ = 0; }

private:
    void advance()
    {
        next_ += 2;
        if (next_ > 0x3FFFFFF0) next_ = 0x10010;
    }

    std::unordered_map<u32, std::unique_ptr<Window>> all_;
    std::vector<Window*> topLevel_;
    u32 next_ = 0x10010;
    u32 desktop_ = 0, foreground_ = 0, capture_ = 0;
    u64 topLevelWalked_ = 0;   // the walk that last numbered the top-level windows
};

}  // namespace gwes
