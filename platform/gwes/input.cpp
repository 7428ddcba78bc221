// Stylus and keyboard input: hit testing, capture, activation, key state and the focus window.
#include "server.h"
#include "input.h"

namespace gwes {

static constexpr u32 kMkLButton = 0x0001;
static constexpr u8 kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14,
                    kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
                    kVkLMenu = 0xA4, kVkRMenu = 0xA5, kVkOff = 0xDF, kVkReturn = 0x0D,
                    kVkBack = 0x08, kVkSpace = 0x20;
static constexpr u32 kKeyUp = 0x2;   // KEYEVENTF_KEYUP

static u64 PointParam(int x, int y) { return u64(u32(u16(x)) | (u32(u16(y)) << 16)); }

void Server::stylus(StylusAction action, int x, int y)
{
    if (!power.screenOn()) {   // a tap only wakes a device that is off
        if (action == StylusAction::Down) setScreenOn(true);
        input.setStylusDown(false);
        return;
    }
    if (action != StylusAction::Down && !input.stylusDown()) return;   // a stylus moves only while down
    Window* target = window(windows.capture());
    if (!target) target = hitTest(x, y);
    if (action == StylusAction::Down) {
        input.setStylusDown(true);
        Window* top = topLevelOf(target);
        if (top && !(top->exStyle & kWsExNoActivate) && isEnabled(top) &&
            windows.foreground() != top->hwnd)
            setForeground(top, true);
        target = window(windows.capture()) ? window(windows.capture()) : hitTest(x, y);
    } else if (action == StylusAction::Up) {
        input.setStylusDown(false);
    }
    if (!target || !isEnabled(target) || !target->thread) return;   // a disabled window swallows it
    RectI cr = clientRect(target);
    MessageRecord m;
    m.hwnd = target->hwnd;
    m.message = action == StylusAction::Down ? kWmLButtonDown
              : action == StylusAction::Move ? kWmMouseMove : kWmLButtonUp;
    m.wParam = action == StylusAction::Up ? 0 : kMkLButton;
    m.lParam = PointParam(x - cr.left, y - cr.top);
    m.time = u32(now);
    m.x = x;
    m.y = y;
    post(target->thread, m);
}

bool InputDevices::setKey(u8 vk, bool up)
{
    bool wasDown = keyDown_[vk];
    keyDown_[vk] = !up;
    if (!up && !wasDown) {
        keyToggled_[vk] ^= 1;
        keyPressed_[vk] = 1;
    }
    if (vk == kVkLShift || vk == kVkRShift)
        keyDown_[kVkShift] = keyDown_[kVkLShift] || keyDown_[kVkRShift];
    if (vk == kVkLControl || vk == kVkRControl)
        keyDown_[kVkControl] = keyDown_[kVkLControl] || keyDown_[kVkRControl];
    if (vk == kVkLMenu || vk == kVkRMenu)
        keyDown_[kVkMenu] = keyDown_[kVkLMenu] || keyDown_[kVkRMenu];
    return wasDown;
}

KeyState::Reply InputDevices::takeKeyState(u8 vk)
{
    KeyState::Reply r;
    r.down = keyDown_[vk];
    r.toggled = keyToggled_[vk] & 1;
    r.pressedSinceLast = keyPressed_[vk];
    keyPressed_[vk] = 0;
    return r;
}

// The window that gets keys: the focus window of the foreground window's thread.
Thread* Server::inputThread()
{
    Window* fg = window(windows.foreground());
    return fg ? fg->thread : nullptr;
}

void Server::key(u8 vk, u8 scan, u32 flags)
{
    bool up = flags & kKeyUp;
    if (vk == kVkOff && !up) {
        setScreenOn(!power.screenOn());
        return;
    }
    if (!power.screenOn()) {   // a key only wakes a device that is off
        if (!up) setScreenOn(true);
        return;
    }
    bool wasDown = input.setKey(vk, up);
    view.stale();

    Thread* t = inputThread();
    if (!t) return;
    Window* target = window(t->focus);
    if (!target || target->destroying) target = window(windows.foreground());
    if (!target) return;
    MessageRecord m;
    m.hwnd = target->hwnd;
    m.message = up ? kWmKeyUp : kWmKeyDown;
    m.wParam = vk;
    u32 lp = 1 | (u32(scan) << 16);
    if (wasDown) lp |= 1u << 30;
    if (up) lp |= (1u << 30) | (1u << 31);
    m.lParam = lp;
    m.time = u32(now);
    post(target->thread, m);
}

// Types text as the keyboard would: letters, digits, space, Enter and Backspace as key strokes
// (so that TranslateMessage makes the characters), anything else as WM_CHAR to the focus window.
void Server::typeText(const Text& text)
{
    for (char16_t ch : text) {
        u8 vk = 0;
        bool shift = false;
        if (ch >= u'a' && ch <= u'z') vk = u8(ch - u'a' + 'A');
        else if (ch >= u'A' && ch <= u'Z') { vk = u8(ch); shift = true; }
        else if (ch >= u'0' && ch <= u'9') vk = u8(ch);
        else if (ch == u' ') vk = kVkSpace;
        else if (ch == u'\n' || ch == u'\r') vk = kVkReturn;
        else if (ch == u'\b') vk = kVkBack;
        if (vk) {
            if (shift) key(kVkShift, 0x2A, 0);
            key(vk, 0, 0);
            key(vk, 0, kKeyUp);
            if (shift) key(kVkShift, 0x2A, kKeyUp);
            continue;
        }
        Thread* t = inputThread();
        if (!t) continue;
        Window* target = window(t->focus);
        if (!target) target = window(windows.foreground());
        if (!target) continue;
        post(target->thread, MessageRecord{target->hwnd, kWmChar, ch, 1, u32(now), 0, 0});
    }
}

// ---- requests ---------------------------------------------------------------------------------

void Server::onKeyEvent(Connection* c, KeyEvent& req)
{
    key(req.vk, req.scan, req.flags);
    reply(c, Empty{});
}

void Server::onKeyState(Connection* c, KeyState& req)
{
    reply(c, input.takeKeyState(req.vk));
}

void Server::onStylus(Connection* c, Stylus& req)
{
    // The touch panel covers the screen as it is turned now: the stylus cannot come down
    // outside it. (Once down it may be dragged past the edge, as the emulator window lets it.)
    if (req.action == StylusAction::Down &&
        !display.bounds().contains(req.x, req.y)) {
        reply(c, Status{kErrInvalidParameter});
        return;
    }
    stylus(req.action, req.x, req.y);
    reply(c, Status{});
}

void Server::onType(Connection* c, Type& req)
{
    typeText(req.text);
    reply(c, Status{});
}

}  // namespace gwes
