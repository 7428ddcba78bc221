// A program for the emulator window's test: one window filling the screen below the taskbar,
// painted in one colour, that reports under HKEY_CURRENT_USER\Software\WindowTest what reached
// it: "Down", "Move" and "Up" (client coordinates "x,y" of the stylus) and "Key" (the last key's
// virtual-key code). Each tap switches its colour, so the screen changes where a test can see.
// When the screen turns it fills the turned screen.
#include <windows.h>

#include <initializer_list>

namespace {

constexpr WCHAR kKey[] = TEXT("Software\\WindowTest");
constexpr COLORREF kColours[] = {RGB(0x20, 0x80, 0x40), RGB(0xC0, 0x30, 0x90)};
int g_colour = 0;
constexpr int kTop = 26;   // below the taskbar

void Report(LPCWSTR name, const BYTE* data, DWORD size, DWORD type)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, data, size);
    RegCloseKey(key);
}

void ReportPoint(LPCWSTR name, LPARAM lp)
{
    // "x,y" from the low and high words of lParam, as signed client coordinates.
    WCHAR text[32];
    int x = short(LOWORD(lp)), y = short(HIWORD(lp));
    WCHAR* p = text;
    for (int v : {x, y}) {
        if (p != text) *p++ = ',';
        if (v < 0) {
            *p++ = '-';
            v = -v;
        }
        WCHAR digits[12];
        int n = 0;
        do {
            digits[n++] = WCHAR('0' + v % 10);
            v /= 10;
        } while (v);
        while (n) *p++ = digits[--n];
    }
    *p++ = 0;
    Report(name, reinterpret_cast<const BYTE*>(text), DWORD((p - text) * sizeof(WCHAR)), REG_SZ);
}

LRESULT CALLBACK TouchpadProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_LBUTTONDOWN: ReportPoint(TEXT("Down"), lp); return 0;
    case WM_MOUSEMOVE: ReportPoint(TEXT("Move"), lp); return 0;
    case WM_LBUTTONUP:
        ReportPoint(TEXT("Up"), lp);
        g_colour = 1 - g_colour;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: {
        DWORD vk = DWORD(wp);
        Report(TEXT("Key"), reinterpret_cast<const BYTE*>(&vk), sizeof vk, REG_DWORD);
        return 0;
    }
    case WM_DISPLAYCHANGE:
        // The screen turned: the touchpad fills it again below the taskbar.
        SetWindowPos(hwnd, nullptr, 0, kTop, LOWORD(lp), HIWORD(lp) - kTop,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(kColours[g_colour]);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = TouchpadProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("Touchpad");
    RegisterClassW(&wc);
    HWND hwnd =
        CreateWindowExW(0, TEXT("Touchpad"), TEXT("Touchpad"), WS_POPUP | WS_VISIBLE, 0, kTop,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - kTop,
                        nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
