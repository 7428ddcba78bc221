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

// The work area is reset after the profile is read because it is taken from the profile's size. If
// reading fails, the turn and the work area stay as they were.
bool DisplayState::load(const std::string& confPath, std::string& error)
{
    if (!LoadProfile(confPath, profile_, error)) return false;
    orientation_ = 0;
    resetWorkArea();
    return true;
}

bool DisplayState::setWorkArea(const RectI& area)
{
    // Right and bottom are exclusive, so an area ending exactly at the screen's width and height
    // is accepted.
    if (area.empty() || area.left < 0 || area.top < 0 || area.right > profile_.width ||
        area.bottom > profile_.height)
        return false;
    workArea_ = area;
    return true;
}

// Asking for the current turn succeeds even before the display is opened, but a real turn needs it
// open, which is why onOrientation calls ensureDisplay first.
bool DisplayState::turn(uint32_t orientation)
{
    if (orientation > 3) return false;
    if (orientation == orientation_) return true;
    // An odd number of quarter turns swaps the sides of the screen.
    const bool swap = (orientation & 1) != (orientation_ & 1);
    const int width = swap ? profile_.height : profile_.width;
    const int height = swap ? profile_.width : profile_.height;
    // The one step that can fail comes before any member changes, which keeps the promise that a
    // refusal changes nothing.
    if (!display_ || !display_->screen.reshape(width, height)) return false;
    // The work area keeps its distances from the screen's edges: the taskbar stays at the top, a
    // program's own bar where it was. Margins that no longer fit leave at least a pixel of work
    // area.
    const int right = profile_.width - workArea_.right;
    const int bottom = profile_.height - workArea_.bottom;
    // Left and top are limited first, to at most one less than the new side, so that left + 1 <=
    // width and top + 1 <= height. std::clamp needs its lower bound not to exceed its upper one.
    workArea_.left = std::min(workArea_.left, width - 1);
    workArea_.top = std::min(workArea_.top, height - 1);
    workArea_.right = std::clamp(width - right, workArea_.left + 1, width);
    workArea_.bottom = std::clamp(height - bottom, workArea_.top + 1, height);
    profile_.width = width;
    profile_.height = height;
    orientation_ = orientation;
    return true;
}

// The arguments matter on the first call alone; later calls return the same display and leave
// error untouched.
Display& DisplayState::open(const std::string& framebufferPath, bool screenOn, std::string& error)
{
    if (!display_) {
        display_ = std::make_unique<Display>();
        // The result is not tested because the screen also works without its file; a caller learns
        // of a failure from error.
        display_->screen.open(profile_.width, profile_.height, profile_.bitsPerPixel,
                              framebufferPath, error);
        // A new Screen starts as on, so this does something just when the device's screen is off,
        // and then blackens the framebuffer.
        display_->screen.setPower(screenOn);
    }
    return *display_;
}

// Fills the table on first use. That also changes what drawn() returns: black before this call,
// the default colours after it.
const std::vector<u32>& SystemColours::all()
{
    if (colours_.empty()) colours_.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    return colours_;
}

bool SystemColours::set(const std::vector<u32>& indexes, const std::vector<u32>& colours)
{
    // Makes sure the table has its full kSysColorCount entries before the loop indexes into it;
    // this happens even if the lists are then refused.
    all();
    if (indexes.size() != colours.size()) return false;
    for (size_t i = 0; i < indexes.size(); ++i) {
        // With bit 30 cleared, 0x4000000F addresses entry 15.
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
        // Top-level windows are told of the change and repainted; the loop after it repaints the
        // whole window table, child windows included.
        for (Window* w : windows.topLevel()) {
            notify(w, kWmSysColorChange, 0, 0);
            invalidate(w, nullptr, true);
        }
        for (auto& [h, w] : windows.all()) invalidate(w.get(), nullptr, true);
    }
    reply(c, r);
}

// Leaves the decision to DisplayState::turn and handles the consequences for windows and clients.
// The answer is read back from display at the end, so after a refusal it shows the state still in
// force.
void Server::onOrientation(Connection* c, Orientation& req)
{
    Orientation::Reply r;
    if (req.set && req.orientation > 3) {
        r.error = kErrInvalidParameter;
    } else if (req.set && req.orientation != display.orientation()) {
        // Taken before the turn, which moves the work area; fitFullScreenWindows needs the old one
        // afterwards.
        const RectI oldArea = display.workArea();
        ensureDisplay();
        if (!display.turn(req.orientation)) {
            r.error = kErrNotSupported;
        } else {
            const int width = display.width(), height = display.height();
            // The new shape is published first, then windows are fitted, then notified, so a
            // program handling the messages meets a screen and windows already settled.
            view.publishScreen(display);
            // 480x640 packs to 0x028001E0: height in the upper half, width in the lower.
            const u64 size = u64(u16(width)) | (u64(u16(height)) << 16);
            std::vector<Window*> tops(windows.topLevel().begin(), windows.topLevel().end());
            fitFullScreenWindows(tops, oldArea);
            for (Window* w : tops) {
                notify(w, kWmSettingChange, kSettingChangeReset, 0);
                notify(w, kWmDisplayChange, u64(display.profile().bitsPerPixel), size);
            }
            for (auto& [h, w] : windows.all()) invalidate(w.get(), nullptr, true);
        }
    }
    r.orientation = display.orientation();
    r.width = display.width();
    r.height = display.height();
    reply(c, r);
}

// Sets the work area on request and in either case answers with the one in force, so a refused
// rectangle gets the unchanged area back along with the error.
void Server::onWorkArea(Connection* c, WorkArea& req)
{
    WorkArea::Reply r;
    if (req.set) {
        const RectI area{req.left, req.top, req.right, req.bottom};
        if (!display.setWorkArea(area)) {
            r.error = kErrInvalidParameter;
        } else {
            // Published whether or not the caller asked for a message; sendChange decides just
            // whether top-level windows are notified, and a refused area reaches neither step.
            view.publishScreen(display);
            if (req.sendChange) {
                std::vector<Window*> tops(windows.topLevel().begin(), windows.topLevel().end());
                for (Window* w : tops) notify(w, kWmSettingChange, kSpiSetWorkArea, 0);
            }
        }
    }
    const RectI& area = display.workArea();
    r.left = area.left;
    r.top = area.top;
    r.right = area.right;
    r.bottom = area.bottom;
    reply(c, r);
}

}  // namespace gwes
