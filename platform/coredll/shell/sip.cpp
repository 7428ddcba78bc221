// The input panel: a soft keyboard along the bottom of the screen, above the menu bar. It never
// takes activation, so its keys type into the focus window of the program in front, through
// the same key events a hardware keyboard makes. SHSipPreference raises and lowers it.
#include <aygshell.h>

#include "../client.h"
#include "../user/controls/controls.h"

#include <algorithm>

namespace coredll::ui {

namespace {

constexpr const char16_t* kSipClass = u"SipWndClass";
constexpr UINT kSipShow = WM_USER + 1;   // wParam: raise (1) or lower (0)

struct Key {
    const char16_t* label;
    BYTE vk;
    int units;   // width in quarters of a standard key
};

// The Pocket PC's keyboard: five rows of the same width (56 quarters of a key), Esc to
// Backspace, Tab to "]", CAP to "'", Shift to Enter, and Ctl, "`", "\", the space bar and the
// four arrows along the bottom.
const Key kRow0[] = {{u"Esc", VK_ESCAPE, 4}, {u"1", '1', 4}, {u"2", '2', 4}, {u"3", '3', 4},
                     {u"4", '4', 4}, {u"5", '5', 4}, {u"6", '6', 4}, {u"7", '7', 4},
                     {u"8", '8', 4}, {u"9", '9', 4}, {u"0", '0', 4}, {u"-", 0xBD, 4},
                     {u"=", 0xBB, 4}, {u"\u2190", VK_BACK, 4}};
const Key kRow1[] = {{u"Tab", VK_TAB, 8}, {u"q", 'Q', 4}, {u"w", 'W', 4}, {u"e", 'E', 4},
                     {u"r", 'R', 4}, {u"t", 'T', 4}, {u"y", 'Y', 4}, {u"u", 'U', 4},
                     {u"i", 'I', 4}, {u"o", 'O', 4}, {u"p", 'P', 4}, {u"[", 0xDB, 4},
                     {u"]", 0xDD, 4}};
const Key kRow2[] = {{u"CAP", VK_CAPITAL, 10}, {u"a", 'A', 4}, {u"s", 'S', 4}, {u"d", 'D', 4},
                     {u"f", 'F', 4}, {u"g", 'G', 4}, {u"h", 'H', 4}, {u"j", 'J', 4},
                     {u"k", 'K', 4}, {u"l", 'L', 4}, {u";", 0xBA, 4}, {u"'", 0xDE, 6}};
const Key kRow3[] = {{u"Shift", VK_SHIFT, 10}, {u"z", 'Z', 4}, {u"x", 'X', 4}, {u"c", 'C', 4},
                     {u"v", 'V', 4}, {u"b", 'B', 4}, {u"n", 'N', 4}, {u"m", 'M', 4},
                     {u",", 0xBC, 4}, {u".", 0xBE, 4}, {u"/", 0xBF, 4}, {u"\u21b5", VK_RETURN, 6}};
const Key kRow4[] = {{u"Ctl", VK_CONTROL, 8}, {u"`", 0xC0, 4}, {u"\\", 0xDC, 4},
                     {u"", VK_SPACE, 24}, {u"\u2193", VK_DOWN, 4}, {u"\u2191", VK_UP, 4},
                     {u"\u2190", VK_LEFT, 4}, {u"\u2192", VK_RIGHT, 4}};

struct Row {
    const Key* keys;
    size_t count;
};
const Row kRows[] = {{kRow0, std::size(kRow0)}, {kRow1, std::size(kRow1)},
                     {kRow2, std::size(kRow2)}, {kRow3, std::size(kRow3)},
                     {kRow4, std::size(kRow4)}};

struct Panel {
    bool shift = false, control = false, caps = false;
    int pressedRow = -1, pressedKey = -1;
};

std::mutex g_sipLock;
HWND g_sip = nullptr;
DWORD g_sipThread = 0;
bool g_sipUp = false;

// The rectangle of each key, client coordinates: every row is stretched to the panel's width.
RECT KeyRect(const RECT& client, int row, int key)
{
    int rows = int(std::size(kRows));
    int h = (client.bottom - client.top) / rows;
    int total = 0, before = 0;
    for (size_t k = 0; k < kRows[row].count; ++k) {
        if (int(k) < key) before += kRows[row].keys[k].units;
        total += kRows[row].keys[k].units;
    }
    int width = client.right - client.left;
    int left = client.left + width * before / total;
    int right = client.left + width * (before + kRows[row].keys[key].units) / total;
    return RECT{left, client.top + row * h, right, client.top + (row + 1) * h};
}

bool KeyAt(const RECT& client, POINT pt, int& row, int& key)
{
    for (int r = 0; r < int(std::size(kRows)); ++r)
        for (int k = 0; k < int(kRows[r].count); ++k) {
            RECT kr = KeyRect(client, r, k);
            if (PtInRect(&kr, pt)) {
                row = r;
                key = k;
                return true;
            }
        }
    return false;
}

std::u16string LabelOf(const Key& key, bool upper)
{
    std::u16string label = key.label;
    if (upper && label.size() == 1 && label[0] >= u'a' && label[0] <= u'z')
        label[0] = char16_t(label[0] - u'a' + u'A');
    return label;
}

bool IsLetter(const Key& key) { return key.vk >= 'A' && key.vk <= 'Z'; }

void Press(Panel* p, const Key& key)
{
    // Shift and Ctl hold for the next key; CAP stays until tapped again and shifts letters only.
    if (key.vk == VK_SHIFT) {
        p->shift = !p->shift;
        return;
    }
    if (key.vk == VK_CONTROL) {
        p->control = !p->control;
        return;
    }
    if (key.vk == VK_CAPITAL) {
        p->caps = !p->caps;
        return;
    }
    bool shift = IsLetter(key) ? p->shift != p->caps : p->shift;
    if (p->control) keybd_event(VK_CONTROL, 0x1D, 0, 0);
    if (shift) keybd_event(VK_SHIFT, 0x2A, 0, 0);
    keybd_event(key.vk, 0, 0, 0);
    keybd_event(key.vk, 0, KEYEVENTF_KEYUP, 0);
    if (shift) keybd_event(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP, 0);
    if (p->control) keybd_event(VK_CONTROL, 0x1D, KEYEVENTF_KEYUP, 0);
    p->shift = p->control = false;
}

void Paint(HWND hwnd, Panel* p)
{
    ControlPaint paint(hwnd, nullptr);
    if (!paint) return;
    HDC dc = paint.dc;
    const RECT& client = paint.rc;
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    for (int r = 0; r < int(std::size(kRows)); ++r)
        for (int k = 0; k < int(kRows[r].count); ++k) {
            const Key& key = kRows[r].keys[k];
            RECT kr = KeyRect(client, r, k);
            bool down = (r == p->pressedRow && k == p->pressedKey) ||
                        (key.vk == VK_SHIFT && p->shift) || (key.vk == VK_CONTROL && p->control) ||
                        (key.vk == VK_CAPITAL && p->caps);
            FillSolid(dc, kr, GetSysColor(down ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            FrameSolid(dc, kr, frame);
            SetTextColor(dc, GetSysColor(down ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            std::u16string label = LabelOf(key, p->shift != p->caps);
            DrawTextW(dc, label.c_str(), int(label.size()), &kr,
                      DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        }
}

void SetPressed(HWND hwnd, Panel* p, int row, int key)
{
    if (row == p->pressedRow && key == p->pressedKey) return;
    p->pressedRow = row;
    p->pressedKey = key;
    Redraw(hwnd);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* p = reinterpret_cast<Panel*>(GetWindowLongPtrW(hwnd, 0));
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtrW(hwnd, 0, LONG_PTR(new Panel));
        return 0;
    case WM_DESTROY: {
        SetWindowLongPtrW(hwnd, 0, 0);
        delete p;
        std::lock_guard lock(g_sipLock);
        if (g_sip == hwnd) {
            g_sip = nullptr;
            g_sipUp = false;
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (p) Paint(hwnd, p);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!p) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int row, key;
        if (KeyAt(client, pt, row, key)) {
            SetCapture(hwnd);
            SetPressed(hwnd, p, row, key);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!p || p->pressedRow < 0) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int row = -1, key = -1;
        KeyAt(client, pt, row, key);
        SetPressed(hwnd, p, row, key);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (!p) return 0;
        if (GetCapture() == hwnd) ReleaseCapture();
        int row = p->pressedRow, key = p->pressedKey;
        SetPressed(hwnd, p, -1, -1);
        // The key goes where the stylus was lifted, if that is the key it went down on.
        RECT client;
        GetClientRect(hwnd, &client);
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int upRow, upKey;
        if (row >= 0 && KeyAt(client, pt, upRow, upKey) && upRow == row && upKey == key) {
            Press(p, kRows[row].keys[key]);
            Redraw(hwnd);
        }
        return 0;
    }
    case kSipShow:
        ShowInputPanel(wp != 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreatePanel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterStateClass(kSipClass, PanelProc, 0); });
    int h = InputPanelHeight();
    int y = ScreenHeight() - TaskbarHeight() - h;
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kSipClass, u"", WS_POPUP | WS_BORDER,
                           0, y, ScreenWidth(), h, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int InputPanelHeight() { return 80 * Scale(); }

bool InputPanelUp()
{
    std::lock_guard lock(g_sipLock);
    return g_sip && g_sipUp;
}

void ShowInputPanel(bool up)
{
    HWND panel;
    DWORD thread;
    {
        std::lock_guard lock(g_sipLock);
        panel = g_sip;
        thread = g_sipThread;
    }
    if (panel && !IsWindow(panel)) panel = nullptr;
    if (panel && thread != GetCurrentThreadId()) {
        // The panel belongs to another thread of this process: it shows or hides itself there.
        PostMessageW(panel, kSipShow, up, 0);
        return;
    }
    if (!panel) {
        if (!up) return;
        panel = CreatePanel();
        if (!panel) return;
        std::lock_guard lock(g_sipLock);
        g_sip = panel;
        g_sipThread = GetCurrentThreadId();
    }
    {
        std::lock_guard lock(g_sipLock);
        g_sipUp = up;
    }
    ShowWindow(panel, up ? SW_SHOWNOACTIVATE : SW_HIDE);
}

}  // namespace coredll::ui

using namespace coredll::ui;

extern "C" BOOL WINAPI SHSipPreference(HWND hwnd, SIPSTATE state)
{
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    switch (state) {
    case SIP_UP: ShowInputPanel(true); return TRUE;
    case SIP_DOWN:
    case SIP_FORCEDOWN: ShowInputPanel(false); return TRUE;
    case SIP_UNCHANGED:
    case SIP_INPUTDIALOG: return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
