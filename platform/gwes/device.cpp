// Device-wide state: the profile, system colours, power, locale, clipboard and resets.
#include "server.h"
#include "display.h"
#include "base/text.h"

#include <fstream>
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

// Starts from a default Profile, so "wm6" is the defaults plus its name and the other entries
// override just what differs: "wm6-vga" sets the size and dpi but keeps the default depth and OS
// version. An unknown name returns false, with p already reset and carrying that name.
bool ProfileByName(const std::string& name, Profile& p)
{
    p = Profile{};
    p.name = name;
    if (name == "wm6") return true;
    if (name == "wm6-vga") { p.width = 480; p.height = 640; p.dpi = 192; return true; }
    if (name == "wm6-square") { p.width = 240; p.height = 240; return true; }
    if (name == "wm6-square-vga") { p.width = 480; p.height = 480; p.dpi = 192; return true; }
    if (name == "wm6-landscape") { p.width = 320; p.height = 240; return true; }
    if (name == "wm6-landscape-vga") { p.width = 640; p.height = 480; p.dpi = 192; return true; }
    if (name == "wm6-16") { p.bitsPerPixel = 16; return true; }
    if (name == "wm5") { p.osMinor = 1; p.osBuild = 14847; return true; }
    if (name == "ppc2003") { p.osMajor = 4; p.osMinor = 21; p.osBuild = 1088; return true; }
    return false;
}

// Lines apply in file order on top of whatever p holds, and a "profile" line resets p as a whole,
// so it has to come before the lines that adjust it. Keys not listed here are ignored. On failure
// p may hold the values read so far.
bool LoadProfile(const std::string& path, Profile& p, std::string& error)
{
    std::ifstream in(path);
    if (!in) { error = "cannot read " + path; return false; }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Just an empty line or a '#' in the first column is skipped; a comment indented by a
        // space is parsed like other lines and needs its '='.
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + " line " + std::to_string(lineNo) + ": expected name=value";
            return false;
        }
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        try {
            if (k == "profile") {
                if (!ProfileByName(v, p)) { error = path + ": unknown profile " + v; return false; }
            } else if (k == "width") p.width = std::stoi(v);
            else if (k == "height") p.height = std::stoi(v);
            else if (k == "dpi") p.dpi = std::stoi(v);
            else if (k == "bpp") p.bitsPerPixel = std::stoi(v);
            else if (k == "os") {
                auto dot = v.find('.');
                p.osMajor = std::stoi(v.substr(0, dot));
                // Without a dot, "5" means 5.0. The test is needed because npos + 1 wraps to 0,
                // and substr(0) would then parse the major number again as the minor. With one,
                // "4.21" gives major 4 and minor 21.
                p.osMinor = dot == std::string::npos ? 0 : std::stoi(v.substr(dot + 1));
            } else if (k == "build") p.osBuild = std::stoi(v);
        } catch (...) {
            // std::stoi throws both for text that does not start with a number and for one too
            // large for an int; both end here.
            error = path + " line " + std::to_string(lineNo) + ": bad number";
            return false;
        }
    }
    // Checked once after the last line, since width, height and depth may come from different
    // lines or from a named profile. Both ends of the 64 to 2048 range are allowed.
    if (p.width < 64 || p.width > 2048 || p.height < 64 || p.height > 2048 ||
        (p.bitsPerPixel != 16 && p.bitsPerPixel != 32) || p.dpi <= 0) {
        error = path + ": screen size, depth or dpi out of range";
        return false;
    }
    return true;
}

bool SaveProfile(const std::string& path, const Profile& p)
{
    std::ofstream out(path);
    // The profile name goes first: LoadProfile resets everything on that line, so the values
    // written after it survive a reload.
    out << "profile=" << p.name << "\nwidth=" << p.width << "\nheight=" << p.height
        << "\ndpi=" << p.dpi << "\nbpp=" << p.bitsPerPixel << "\nos=" << p.osMajor << '.'
        << p.osMinor << "\nbuild=" << p.osBuild << '\n';
    // A stream that failed to open ignores the writes and converts to false, so one test covers
    // the opening as well.
    return bool(out);
}

// ---- requests ---------------------------------------------------------------------------------

void Server::onSysColors(Connection* c, SysColors& req)
{
    // The table is empty until it is first read or changed, so both colour requests fill it with
    // the defaults before touching it.
    if (sysColors.empty()) sysColors.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    reply(c, SysColors::Reply{sysColors});
}

void Server::onSetSysColors(Connection* c, SetSysColors& req)
{
    Status r;
    if (sysColors.empty()) sysColors.assign(kDefaultColors, kDefaultColors + kSysColorCount);
    // Lists of different length are refused before the loop, so no colour changes and no window is
    // told.
    if (req.indexes.size() != req.colors.size()) {
        r.error = kErrInvalidParameter;
    } else {
        for (size_t i = 0; i < req.indexes.size(); ++i) {
            // Bit 30 is cleared before the range test, so 0x40000005 and 5 both set entry 5. An
            // index past the table is skipped without failing the request, and the colour's top
            // byte is dropped.
            u32 idx = req.indexes[i] & ~0x40000000u;
            if (idx < kSysColorCount) sysColors[idx] = req.colors[i] & 0x00FFFFFF;
        }
        for (Window* w : topLevel) {
            notify(w, kWmSysColorChange, 0, 0);
            invalidate(w, nullptr, true);
        }
        // The message goes to top-level windows alone, but the repaint covers the whole window
        // table, since other windows draw with these colours too.
        for (auto& [h, w] : windows) invalidate(w.get(), nullptr, true);
    }
    reply(c, r);
}

void Server::onPowerStatus(Connection* c, PowerStatus& req)
{
    reply(c, PowerStatus::Reply{power, u8(screenOn)});
}

// Stores the reported power state for onPowerStatus to return; whether the screen is on is kept
// apart in screenOn and does not change here.
void Server::onSetPower(Connection* c, SetPower& req)
{
    power = req.power;
    reply(c, Status{});
}

void Server::onLocale(Connection* c, Locale& req) { reply(c, Locale::Reply{u8(clock24)}); }

// Gives a name an id in 0xC000..0xFFFF, the same id for names whose folded keys match. New ids are
// derived from the table's size: the first name gets 0xC000 and the fourth 0xC003. Entries must
// therefore stay: dropping one of three would make the next name get 0xC002, which is already
// taken.
void Server::onRegisterName(Connection* c, RegisterName& req)
{
    constexpr u32 kFirst = 0xC000, kLast = 0xFFFF;
    RegisterName::Reply r;
    if (req.name.empty() || req.name.size() > kMaxRegisteredName) {
        r.error = kErrInvalidParameter;
    } else if (auto it = registeredNames.find(base::FoldedKey(req.name));
               it != registeredNames.end()) {
        // Looked up before the capacity test, so a name already known still resolves when the
        // table is full.
        r.id = it->second;
    } else if (registeredNames.size() > kLast - kFirst) {
        // kLast - kFirst is 0x3FFF, so the table takes 0x4000 names and the last one gets 0xFFFF.
        r.error = kErrNotEnoughMemory;
    } else {
        r.id = kFirst + u32(registeredNames.size());
        registeredNames[base::FoldedKey(req.name)] = r.id;
    }
    reply(c, r);
}

void Server::onSetLocale(Connection* c, SetLocale& req)
{
    clock24 = req.clock24;
    viewDirty = true;
    for (Window* w : topLevel) notify(w, kWmSettingChange, 0, 0);
    reply(c, Status{});
}

// Serves both as query and as change: without req.set, or with the turn already in force, it just
// reports. The reply carries the current turn and size even when the change was refused.
void Server::onOrientation(Connection* c, Orientation& req)
{
    Orientation::Reply r;
    if (req.set && req.orientation > 3) {
        r.error = kErrInvalidParameter;
    } else if (req.set && req.orientation != orientation) {
        // An odd number of quarter turns swaps the sides of the screen.
        const bool swap = (req.orientation & 1) != (orientation & 1);
        // Parity decides, not the turn itself: on a 240x320 screen going from 0 to 1 gives
        // 320x240, while going from 0 to 2 or from 1 to 3 keeps the sides.
        const int width = swap ? profile.height : profile.width;
        const int height = swap ? profile.width : profile.height;
        // The screen must take the new shape before the profile and orientation change, so a
        // refusal leaves them matching the image.
        if (!ensureDisplay().screen.reshape(width, height)) {
            r.error = kErrNotSupported;
        } else {
            profile.width = width;
            profile.height = height;
            orientation = req.orientation;
            // Published once the profile and orientation are updated and before the windows are
            // notified, so the new shape is out ahead of the messages about it.
            publishScreen();
            constexpr u32 kSettingChangeReset = 0x3002;
            // Width in the low 16 bits and height in the next 16: 320x240 becomes 0x00F00140.
            const u64 size = u64(u16(width)) | (u64(u16(height)) << 16);
            // A copy of the list, so the loop does not depend on topLevel staying unchanged while
            // the messages go out.
            std::vector<Window*> tops(topLevel.begin(), topLevel.end());
            for (Window* w : tops) {
                notify(w, kWmSettingChange, kSettingChangeReset, 0);
                notify(w, kWmDisplayChange, u64(profile.bitsPerPixel), size);
            }
            for (auto& [h, w] : windows) invalidate(w.get(), nullptr, true);
        }
    }
    r.orientation = orientation;
    r.width = profile.width;
    r.height = profile.height;
    reply(c, r);
}

// Asking for the state already in force does nothing, which avoids needless repaints. The flag is
// set before syncScreenPower runs, and top-level windows are invalidated when turning on but not
// when turning off.
void Server::setScreenOn(bool on)
{
    if (screenOn == on) return;
    screenOn = on;
    syncScreenPower();
    if (on)
        for (Window* w : topLevel) invalidate(w, nullptr, true);
}

// With powerOff the device just darkens its screen: the request returns before resetPending is
// set, so no reset follows.
void Server::onSoftReset(Connection* c, SoftReset& req)
{
    if (req.powerOff) {
        setScreenOn(false);
        reply(c, Status{});
        return;
    }
    reply(c, Status{});
    resetPending = true;   // after the reply is on its way
}

// Replies before raising the flag, in the same order as onSoftReset, so the caller gets its answer
// ahead of the shutdown.
void Server::onShutdown(Connection* c, Shutdown& req)
{
    reply(c, Status{});
    shuttingDown = true;
}

// One opener at a time holds the clipboard: clipboardOpenTid is its thread id, or 0 while closed.
// A program normally sends Open, Empty, Set and Close in that order, though Set works without
// Empty and then replaces just its own format.
void Server::onClipboard(Connection* c, Clipboard& req)
{
    Clipboard::Reply r;
    Thread* t = caller(c);
    u32 tid = t ? t->tid : 0xFFFFFFFF;   // control clients act as one opener
    // Everything but looking at the formats needs the clipboard open by the calling thread; a
    // control client may read it without opening it.
    bool open = clipboardOpenTid == tid;
    switch (req.action) {
    case ClipAction::Open:
        // The thread that already has it open may open it again; the window given last is the one
        // a later Empty makes owner.
        if (clipboardOpenTid && !open) r.error = kErrAccessDenied;
        else {
            clipboardOpenTid = tid;
            clipboardOpenWindow = req.hwnd;
        }
        break;
    case ClipAction::Close:
        // Closing clears just the opener; the data and the owner stay for whoever opens it next.
        if (!open) r.error = kErrClipboardNotOpen;
        else clipboardOpenTid = 0;
        break;
    case ClipAction::Empty:
        // The window that opened the clipboard becomes its owner.
        if (!open) r.error = kErrClipboardNotOpen;
        else { clipboard.clear(); clipboardOwner = clipboardOpenWindow; }
        break;
    case ClipAction::Set:
        if (!open) r.error = kErrClipboardNotOpen;
        else if (req.data.size() > (8u << 20)) r.error = kErrNotEnoughMemory;
        else clipboard[req.format] = std::move(req.data);
        break;
    case ClipAction::Get: {
        // CE converts no format into another: CF_TEXT is there only when someone set it.
        auto it = clipboard.find(req.format);
        // The open test comes first, so a thread that skipped Open gets that error even for a
        // format that is absent. A null t is a control client and passes.
        if (!open && t) r.error = kErrClipboardNotOpen;
        else if (it == clipboard.end()) r.error = kErrFileNotFound;
        else r.data = it->second;
        break;
    }
    case ClipAction::Enumerate:
    case ClipAction::Formats:
        // Both actions return the same list of formats; they differ in that Enumerate demands an
        // open clipboard and Formats does not.
        if (req.action == ClipAction::Enumerate && !open) {
            r.error = kErrClipboardNotOpen;
            break;
        }
        for (auto& [f, d] : clipboard) r.formats.push_back(f);
        break;
    default:
        r.error = kErrInvalidParameter;
    }
    reply(c, r);
}

// ---- control: what is on the device ---------------------------------------------------------

void Server::onListWindows(Connection* c, ListWindows& req)
{
    ListWindows::Reply r;
    struct Item { Window* w; u32 depth; };
    std::vector<Item> stack;
    // Walks the window trees depth first with a stack of its own. Siblings are pushed in reverse
    // so they pop in list order, and a parent comes out before its children, which lets the client
    // rebuild the tree from the depths.
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) stack.push_back({*it, 0});
    // A page ends before its reply could pass the packet limit (titles may be long).
    size_t bytes = 0;
    bool full = false;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        // Skipped before its children are pushed, so the whole subtree below a window being
        // destroyed is left out of the list and the total.
        if (item.w->destroying) continue;
        for (auto it = item.w->children.rbegin(); it != item.w->children.rend(); ++it)
            stack.push_back({*it, item.depth + 1});
        // The total goes on counting before the page starts and after it is full, so the client
        // learns how many windows there are. With start 50, the first 50 are counted but not sent.
        if (r.total++ < req.start || full) continue;
        Process* p = item.w->thread ? item.w->thread->process : nullptr;
        const Text module = p ? p->image : Text();
        // An estimate: 128 bytes for the fixed fields and two per character. A class name of 6, a
        // title of 10 and a module of 14 characters make 188.
        const size_t size = 128 + 2 * (item.w->className.size() + item.w->text.size() +
                                       module.size());
        // Once full, the page stays full even if a later window would fit. That keeps it an
        // unbroken run, so the next request can start at start plus the number of windows
        // received.
        if (r.windows.size() >= kWindowsPerPage || bytes + size > kMaxPacket / 2) {
            full = true;
            continue;
        }
        bytes += size;
        r.windows.push_back(describe(item.w));
        r.depth.push_back(item.depth);
        r.modules.push_back(module);
    }
    r.foreground = foreground;
    r.capture = capture;
    r.desktop = desktop;
    // Without a foreground window, focus and active keep the reply's initial values.
    if (Window* fg = window(foreground)) {
        r.focus = fg->thread->focus;
        r.active = fg->hwnd;
    }
    reply(c, r);
}

void Server::onListProcesses(Connection* c, ListProcesses& req)
{
    ListProcesses::Reply r;
    for (auto& [pid, p] : processes) {
        ProcessRecord pr;
        pr.pid = pid;
        pr.image = p->image;
        pr.commandLine = p->commandLine;
        // A state other than Starting or Running is reported as exited. Such processes stay
        // listed, with their exit code, for as long as the table holds them.
        pr.state = p->state == ProcessState::Starting ? kProcessStarting
                 : p->state == ProcessState::Running ? kProcessRunning : kProcessExited;
        pr.exitCode = p->exitCode;
        pr.threads = u32(p->threads.size());
        r.processes.push_back(pr);
    }
    reply(c, r);
}

}  // namespace gwes
