// Input, focus, capture, activation and timers.
#include "../client.h"

using namespace coredll;

namespace {

// Character a key makes with the current modifier keys, or 0.
WCHAR CharForKey(UINT vk)
{
    // GetKeyState puts the down flag in the sign bit of its SHORT, so a negative result means the
    // key is held; the caps test needs the toggle in bit 0 instead.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return WCHAR(vk - 'A' + 1);   // Ctrl+Q is 0x11
        // Caps and Shift cancel each other: the A key gives 'a' with neither or both on, and 'A'
        // with exactly one.
        return (shift != caps) ? WCHAR(vk) : WCHAR(vk - 'A' + 'a');
    }
    if (control) return 0;
    if (vk >= '0' && vk <= '9') {
        // The index is the digit itself, so Shift+2 reads shifted[2], '@', and Shift+0 reads the
        // leading ')'.
        static const char16_t shifted[] = u")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : WCHAR(vk);
    }
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 27;
    case 0xBA: return shift ? u':' : u';';   // VK_OEM_1
    case 0xBB: return shift ? u'+' : u'=';
    case 0xBC: return shift ? u'<' : u',';
    case 0xBD: return shift ? u'_' : u'-';
    case 0xBE: return shift ? u'>' : u'.';
    case 0xBF: return shift ? u'?' : u'/';
    case 0xDE: return shift ? u'"' : u'\'';
    }
    return 0;
}

// Key state by the key messages the thread has taken: known[vk] once one came for the key.
struct SyncKeys {
    bool known[256] = {};
    bool down[256] = {};
};
thread_local SyncKeys t_syncKeys;

// Foreground, focus and capture change only with the generation.
proto::InputState::Reply State()
{
    thread_local uint64_t cachedGeneration = 0;
    thread_local proto::InputState::Reply cached;
    // Read before the call: if the state changes while the reply is on its way, the reply is filed
    // under the older generation and the next caller asks again. Generation 0 never matches, so
    // with it each caller goes to Call.
    uint64_t generation = Generation();
    if (generation && generation == cachedGeneration) return cached;
    cached = Call(proto::InputState{});
    cachedGeneration = generation;
    return cached;
}

// The input state every thread shares, from the status page; false without one.
bool SharedInput(proto::ViewInput& input)
{
    const proto::StatusPage* view = View();
    return view && ReadRecord(view->input, input);
}

}  // namespace

namespace coredll {

// Records a key message for GetKeyState. Anything but the two key-down messages counts as a
// release, so callers must pass key messages and nothing else. Codes above 255 would run past the
// arrays and are dropped.
void NoteKeyMessage(UINT msg, WPARAM vk)
{
    if (vk > 255) return;
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    SyncKeys& k = t_syncKeys;
    k.known[vk] = true;
    k.down[vk] = down;
    // The left and right keys also move the key they are a side of.
    auto side = [&](UINT left, UINT right, UINT both) {
        if (vk != left && vk != right) return;
        k.known[both] = true;
        // The shared key stays down while either side is: with both Shift keys held, releasing the
        // left leaves VK_SHIFT down through the right. This reads the entry for vk, so that must
        // be stored first.
        k.down[both] = (k.known[left] && k.down[left]) || (k.known[right] && k.down[right]);
    };
    side(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    side(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    side(VK_LMENU, VK_RMENU, VK_MENU);
}

void ForgetKeyMessages()
{
    // With known cleared, GetKeyState takes the keyboard's state for each key again.
    t_syncKeys = SyncKeys{};
}

}  // namespace coredll

extern "C" {

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    WCHAR ch = CharForKey(UINT(msg->wParam));
    if (!ch) return FALSE;
    // The copy keeps the window and the other fields of the key message. A key that makes no
    // character has returned FALSE by now and queues nothing.
    MSG character = *msg;
    character.message = WM_CHAR;
    character.wParam = ch;
    QueueTranslatedChar(character);
    return TRUE;
}

void WINAPI keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    Call(proto::KeyEvent{vk, scan, flags});
}

SHORT WINAPI GetKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    // The thread's own state where its messages told it; the keyboard's otherwise.
    bool down, toggled;
    proto::ViewInput input;
    if (SharedInput(input)) {
        down = input.keys[vk] & 1;
        toggled = input.keys[vk] & 2;
    } else {
        proto::KeyState::Reply r = Call(proto::KeyState{uint8_t(vk)});
        down = r.down;
        toggled = r.toggled;
    }
    // Only the down flag follows the thread's messages; the toggle stays as the page or the reply
    // gave it. A key released since is thus still down to a thread that has not taken its key-up
    // message.
    if (t_syncKeys.known[vk]) down = t_syncKeys.down[vk];
    return SHORT((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

SHORT WINAPI GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    // The pressed-since-last flag comes with this reply, so the status page is not consulted, nor
    // are the thread's own key messages.
    proto::KeyState::Reply r = Call(proto::KeyState{uint8_t(vk)});
    return SHORT((r.down ? 0x8000 : 0) | (r.pressedSinceLast ? 1 : 0));
}

UINT WINAPI MapVirtualKeyW(UINT code, UINT type)
{
    // A US keyboard's set-1 scan codes for the letters and digits.
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    switch (type) {
    case MAPVK_VK_TO_VSC:
        if (code >= 'A' && code <= 'Z') return letters[code - 'A'];
        // '5' gives 0x02 + 4 = 0x06. The 0 key follows 9 in scan code order, so it has its own
        // line with 0x0B.
        if (code >= '1' && code <= '9') return 0x02 + (code - '1');
        if (code == '0') return 0x0B;
        if (code == VK_SHIFT) return 0x2A;
        if (code == VK_CONTROL) return 0x1D;
        if (code == VK_SPACE) return 0x39;
        if (code == VK_RETURN) return 0x1C;
        return 0;
    case MAPVK_VSC_TO_VK:
        // The reverse way knows letters and digits; the codes given above for Shift, Control,
        // Space and Return yield 0 here.
        for (UINT i = 0; i < 26; ++i)
            if (letters[i] == code) return 'A' + i;
        if (code >= 0x02 && code <= 0x0A) return '1' + (code - 0x02);
        if (code == 0x0B) return '0';
        return 0;
    case MAPVK_VK_TO_CHAR:
        // These virtual-key codes equal their ASCII characters, so the code is its own answer.
        if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == VK_SPACE)
            return code;
        return 0;
    }
    return 0;
}

HWND WINAPI SetFocus(HWND hwnd)
{
    proto::SetFocus::Reply r = Call(proto::SetFocus{Wire(hwnd)});
    // Null is also the result when no window had the focus before, so a caller tells failure by
    // the last error, which is set here alone.
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    DrainSentMessages();
    return FromWire<HWND>(r.previous);
}

HWND WINAPI GetFocus(void) { return FromWire<HWND>(State().focus); }
HWND WINAPI GetActiveWindow(void) { return FromWire<HWND>(State().active); }
HWND WINAPI GetForegroundWindow(void)
{
    proto::ViewInput input;
    return FromWire<HWND>(SharedInput(input) ? input.foreground : State().foreground);
}

HWND WINAPI GetCapture(void)
{
    proto::ViewInput input;
    return FromWire<HWND>(SharedInput(input) ? input.capture : State().capture);
}

HWND WINAPI GetDesktopWindow(void)
{
    proto::ViewInput input;
    return FromWire<HWND>(SharedInput(input) ? input.desktop : State().desktop);
}

HWND WINAPI SetActiveWindow(HWND hwnd)
{
    // Must be read first, since the next call may change it. It is returned whether or not that
    // call succeeds.
    HWND old = GetActiveWindow();
    SetForegroundWindow(hwnd);
    return old;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd)
{
    proto::Status r = Call(proto::SetForeground{Wire(hwnd)});
    if (r.error) {
        SetLastError(r.error);
        return FALSE;
    }
    DrainSentMessages();
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd)
{
    proto::SetCapture::Reply r = Call(proto::SetCapture{Wire(hwnd)});
    DrainSentMessages();
    return FromWire<HWND>(r.previous);
}

BOOL WINAPI ReleaseCapture(void)
{
    Call(proto::SetCapture{0});
    DrainSentMessages();
    return TRUE;
}

}  // extern "C"
