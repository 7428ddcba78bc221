// A device program that makes the top-level windows a test needs and counts what is done to
// them. Its command line lists the windows, separated by '|', each as FLAGS:CLASS:TITLE (an
// empty class is "DKWindow"; the class "Dialog" makes a dialog from a template):
//   h hidden              d disabled            z no size            b a border and no client
//   o owned by the window before it             n shown without being activated
//   k the caption OK button                     i answers WM_GETICON with an icon of its own
//   c closes on WM_CLOSE  q closes on Ctrl+Q    a hands the activation on to the window before it
// Each window counts the OK commands, Ctrl+Q and WM_CLOSE it gets under
// HKEY_CURRENT_USER\Software\DKWindows as "TITLE.Ok", "TITLE.CtrlQ" and "TITLE.Close".
// Posted to a window: WM_APP + 1 makes the program sleep wParam milliseconds without reading
// its messages, WM_APP + 2 destroys the window, WM_APP + 4 shows it and WM_APP + 5 enables it
// (wParam 1) or disables it (0). The program ends with its last window.
#include <windows.h>

namespace {

const UINT kHangMsg = WM_APP + 1;
const UINT kDestroyMsg = WM_APP + 2;
const UINT kHandOnMsg = WM_APP + 3;
const UINT kShowMsg = WM_APP + 4;
const UINT kEnableMsg = WM_APP + 5;
const WCHAR kClass[] = TEXT("DKWindow");
const WCHAR kDialogClass[] = TEXT("Dialog");
const int kMaxWindows = 32;

struct TestWindow {
    HWND hwnd;
    HWND previous;
    WCHAR flags[16];
    WCHAR title[128];
};

TestWindow g_windows[kMaxWindows];
int g_count;
int g_alive;
HKEY g_report;
HICON g_icon;

TestWindow* Find(HWND hwnd)
{
    for (int i = 0; i < g_count; ++i)
        if (g_windows[i].hwnd == hwnd) return &g_windows[i];
    return nullptr;
}

bool Has(const TestWindow* w, WCHAR flag)
{
    return w && wcschr(w->flags, flag) != nullptr;
}

void Count(const TestWindow* w, LPCWSTR what)
{
    if (!w) return;
    WCHAR name[160];
    wsprintfW(name, TEXT("%s.%s"), w->title, what);
    DWORD value = 0, size = sizeof(value);
    RegQueryValueExW(g_report, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    ++value;
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

// What every window does, dialog or not; true when the message was handled.
bool Common(HWND hwnd, UINT msg, WPARAM wp, LRESULT* result)
{
    TestWindow* w = Find(hwnd);
    *result = 0;
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) != IDOK) return false;
        Count(w, TEXT("Ok"));
        return true;
    case WM_CHAR:
        if (wp != 0x11) return false;   // Ctrl+Q
        Count(w, TEXT("CtrlQ"));
        if (Has(w, 'q')) DestroyWindow(hwnd);
        return true;
    case WM_CLOSE:
        Count(w, TEXT("Close"));
        if (Has(w, 'c')) DestroyWindow(hwnd);
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && Has(w, 'a')) PostMessageW(hwnd, kHandOnMsg, 0, 0);
        return false;
    case WM_GETICON:
        if (!Has(w, 'i')) return false;
        *result = reinterpret_cast<LRESULT>(g_icon);
        return true;
    case kHandOnMsg:
        if (w && w->previous) SetForegroundWindow(w->previous);
        return true;
    case kHangMsg:
        Sleep(DWORD(wp));
        return true;
    case kDestroyMsg:
        DestroyWindow(hwnd);
        return true;
    case kShowMsg:
        ShowWindow(hwnd, SW_SHOW);
        return true;
    case kEnableMsg:
        EnableWindow(hwnd, BOOL(wp));
        return true;
    case WM_DESTROY:
        if (w) w->hwnd = nullptr;
        if (--g_alive == 0) PostQuitMessage(0);
        return true;
    }
    return false;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result;
    if (Common(hwnd, msg, wp, &result)) return result;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    LRESULT result;
    if (!Common(hwnd, msg, wp, &result)) return FALSE;
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

// A dialog template without controls: the header, no menu, the default class, the title.
HWND CreateTestDialog(HINSTANCE instance, LPCWSTR title, HWND owner)
{
    alignas(4) BYTE storage[sizeof(DLGTEMPLATE) + 3 * sizeof(WCHAR) + sizeof(WCHAR) * 128] = {};
    DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(storage);
    t->style = WS_POPUP | WS_CAPTION;
    t->cx = 120;
    t->cy = 60;
    WCHAR* p = reinterpret_cast<WCHAR*>(storage + sizeof(DLGTEMPLATE));
    *p++ = 0;   // menu
    *p++ = 0;   // class
    lstrcpynW(p, title, 128);
    return CreateDialogIndirectParamW(instance, t, owner, DialogProc, 0);
}

HICON MakeIcon()
{
    // A monochrome 16 x 16 icon: the AND mask over the XOR image, both 2 bytes a row.
    BYTE bits[16 * 2 * 2] = {};
    for (int row = 16; row < 32; ++row) bits[row * 2] = BYTE(row * 7);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = CreateBitmap(16, 32, 1, 1, bits);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    return icon;
}

void CreateTestWindow(HINSTANCE instance, WCHAR* item)
{
    if (g_count == kMaxWindows) return;
    WCHAR* className = wcschr(item, ':');
    if (!className) return;
    *className++ = 0;
    WCHAR* title = wcschr(className, ':');
    if (!title) return;
    *title++ = 0;

    TestWindow& w = g_windows[g_count++];
    lstrcpynW(w.flags, item, 16);
    lstrcpynW(w.title, title, 128);
    w.previous = g_count > 1 ? g_windows[g_count - 2].hwnd : nullptr;
    HWND owner = Has(&w, 'o') ? w.previous : nullptr;

    if (lstrcmpW(className, kDialogClass) == 0) {
        w.hwnd = CreateTestDialog(instance, title, owner);
    } else {
        DWORD style = (owner ? WS_POPUP : 0) | (Has(&w, 'b') ? WS_BORDER : 0);
        DWORD exStyle = Has(&w, 'k') ? WS_EX_CAPTIONOKBTN : 0;
        int width = CW_USEDEFAULT, height = CW_USEDEFAULT;
        if (Has(&w, 'z')) width = height = 0;
        if (Has(&w, 'b')) width = 2;
        if (Has(&w, 'b')) height = 40;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = className[0] ? className : kClass;
        RegisterClassW(&wc);   // a second window of a class finds it registered
        w.hwnd = CreateWindowExW(exStyle, wc.lpszClassName, title, style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, width, height, owner, nullptr, instance, nullptr);
    }
    if (!w.hwnd) {
        --g_count;
        return;
    }
    ++g_alive;
    if (Has(&w, 'd')) EnableWindow(w.hwnd, FALSE);
    if (!Has(&w, 'h')) ShowWindow(w.hwnd, Has(&w, 'n') ? SW_SHOWNOACTIVATE : SW_SHOW);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKWindows"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    g_icon = MakeIcon();

    WCHAR line[2048];
    lstrcpynW(line, commandLine ? commandLine : TEXT(""), 2048);
    for (WCHAR* item = line; *item;) {
        WCHAR* end = wcschr(item, '|');
        if (end) *end = 0;
        CreateTestWindow(instance, item);
        if (!end) break;
        item = end + 1;
    }
    if (g_alive == 0) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
