// The screen's settings: the turn of the screen, the work area and the system colours
// (profile.cpp reads the device profile, its shape, depth and OS version).
#include "server.h"
#include "display.h"

#include <algorithm>
#include <sstream>

namespace gwes {

// Colours as 0x00BBGGRR, indexed by COLOR_*: the look of a Pocket PC out of the box.
static const u32 kDefaultColors[kSysColorCount] = {
    0x00C8D0D4, 0x00B55510, 0x00B55510, 0x00808080, 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
    0x00000000, 0x00000000, 0x00FFFFFF, 0x00C8D0D4, 0x00C8D0D4, 0x00808080, 0x00B55510,
    0x00FFFFFF, 0x00C8D0D4, 0x00808080, 0x00808080, 0x00000000, 0x00C8D0D4, 0x00FFFFFF,
    0x00404040, 0x00C8D0D4, 0x00000000, 0x00E1FFFF, 0x00C8D0D4, 0x00000000, 0x00F0C090,
    0x00C0C0C0,
};

const std::vector<u32>& SystemColours::all()
{
    if (colours_.empty()) colours_.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    return colours_;
}

bool SystemColours::set(const std::vector<u32>& indexes, const std::vector<u32>& colours)
{
    all();
    if (indexes.size() != colours.size()) return false;
    for (size_t i = 0; i < indexes.size(); ++i) {
        u32 idx = indexes[i] & ~0x40000000u;
        if (idx < kSysColorCount) colours_[idx] = colours[i] & 0x00FFFFFF;
    }
    return true;
}

void Server::onSysColors(Connection* c, SysColors& req)
{
    reply(c, SysColors::Reply{sysColors.all()});
}

void Server::onSetSysColors(Connection* c, SetSysColors& req)
{
    Status r;
    if (!sysColors.set(req.indexes, req.colors)) {
        r.error = kErrInvalidParameter;
    } else {
        for (Window* w : windows.topLevel()) {
            notify(w, kWmSysColorChange, 0, 0);
            invalidate(w, nullptr, true);
        }
        for (auto& [h, w] : windows.all()) invalidate(w.get(), nullptr, true);
    }
    reply(c, r);
}

void Server::onOrientation(Connection* c, Orientation& req)
{
    Orientation::Reply r;
    if (req.set && req.orientation > 3) {
        r.error = kErrInvalidParameter;
    } else if (req.set && req.orientation != orientation) {
        // An odd number of quarter turns swaps the sides of the screen.
        const bool swap = (req.orientation & 1) != (orientation & 1);
        const int width = swap ? profile.height : profile.width;
        const int height = swap ? profile.width : profile.height;
        if (!ensureDisplay().screen.reshape(width, height)) {
            r.error = kErrNotSupported;
        } else {
            // The work area keeps its distances from the screen's edges: the taskbar stays at
            // the top, a program's own bar where it was. Margins that no longer fit leave at
            // least a pixel of work area.
            const RectI oldArea = workArea;
            const int right = profile.width - workArea.right;
            const int bottom = profile.height - workArea.bottom;
            workArea.left = std::min(workArea.left, width - 1);
            workArea.top = std::min(workArea.top, height - 1);
            workArea.right = std::clamp(width - right, workArea.left + 1, width);
            workArea.bottom = std::clamp(height - bottom, workArea.top + 1, height);
            profile.width = width;
            profile.height = height;
            orientation = req.orientation;
            publishScreen();
            const u64 size = u64(u16(width)) | (u64(u16(height)) << 16);
            std::vector<Window*> tops(windows.topLevel().begin(), windows.topLevel().end());
            fitFullScreenWindows(tops, oldArea);
            for (Window* w : tops) {
                notify(w, kWmSettingChange, kSettingChangeReset, 0);
                notify(w, kWmDisplayChange, u64(profile.bitsPerPixel), size);
            }
            for (auto& [h, w] : windows.all()) invalidate(w.get(), nullptr, true);
        }
    }
    r.orientation = orientation;
    r.width = profile.width;
    r.height = profile.height;
    reply(c, r);
}

// As Windows Mobile does on a turn: every full-screen top-level window (its top, left and right
// at or outside the work area's edges) takes the turned work area, keeping its distance from each
// edge (a window that leaves room at the bottom for its soft-key bar still does). Its own thread
// moves it, so it hears WM_WINDOWPOSCHANGED and WM_SIZE, and before the turn's WM_SETTINGCHANGE:
// a program that lays itself out on that has the last word. The shell's windows are left to the
// shell, which lays them out itself.
void Server::fitFullScreenWindows(const std::vector<Window*>& tops, const RectI& oldArea)
{
    const Window* desktop = window(windows.desktop());
    const Process* shell = desktop && desktop->thread ? desktop->thread->process : nullptr;
    for (Window* w : tops) {
        if (w->destroying || !w->thread || (shell && w->thread->process == shell)) continue;
        const RectI r = w->rect;
        if (r.left > oldArea.left || r.top > oldArea.top || r.right < oldArea.right) continue;
        const int left = workArea.left - (oldArea.left - r.left);
        const int top = workArea.top - (oldArea.top - r.top);
        const int right = workArea.right + (r.right - oldArea.right);
        const int bottom = std::max(top, workArea.bottom + (r.bottom - oldArea.bottom));
        if (left == r.left && top == r.top && right == r.right && bottom == r.bottom) continue;
        const u64 packed = u64(u16(int16_t(left))) | (u64(u16(int16_t(top))) << 16) |
                           (u64(u16(int16_t(right - left))) << 32) |
                           (u64(u16(int16_t(bottom - top))) << 48);
        notify(w, kWmSysSetWindowPos, packed, u64(kSwpNoZOrder | kSwpNoActivate) << 32);
    }
}

void Server::onWorkArea(Connection* c, WorkArea& req)
{
    WorkArea::Reply r;
    if (req.set) {
        const RectI area{req.left, req.top, req.right, req.bottom};
        if (area.empty() || area.left < 0 || area.top < 0 || area.right > profile.width ||
            area.bottom > profile.height) {
            r.error = kErrInvalidParameter;
        } else {
            workArea = area;
            publishScreen();
            if (req.sendChange) {
                std::vector<Window*> tops(windows.topLevel().begin(), windows.topLevel().end());
                for (Window* w : tops) notify(w, kWmSettingChange, kSpiSetWorkArea, 0);
            }
        }
    }
    r.left = workArea.left;
    r.top = workArea.top;
    r.right = workArea.right;
    r.bottom = workArea.bottom;
    reply(c, r);
}

}  // namespace gwes
