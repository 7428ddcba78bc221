// Sticky: a note pinned to the screen. It is one of the programs that have no Ctrl+Q: the keys
// are ignored, and WM_CLOSE closes it at once without asking anything.
//
// The command line, when given, is the note's text.
#include <windows.h>

#include "resource.h"

namespace {

constexpr WCHAR kClassName[] = TEXT("StickyNote");
constexpr WCHAR kTitle[] = TEXT("Sticky");
constexpr WCHAR kDefaultText[] = TEXT("Remember the milk.");
constexpr COLORREF kPaper = RGB(255, 240, 140);
constexpr int kTextLimit = 256;

WCHAR g_text[kTextLimit];

int Scale()
{
    HDC screen = GetDC(nullptr);
    int scale = GetDeviceCaps(screen, LOGPIXELSX) >= 192 ? 2 : 1;
    ReleaseDC(nullptr, screen);
    return scale;
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH paper = CreateSolidBrush(kPaper);
    FillRect(dc, &client, paper);
    DeleteObject(paper);
    int margin = 8 * Scale();
    RECT line = {client.left + margin, client.top + margin, client.right - margin,
                 client.top + margin + 20 * Scale()};
    SetTextColor(dc, RGB(60, 50, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, g_text, -1, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;   // the paint covers the client area
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    // WM_CLOSE goes to DefWindowProcW, which destroys the window; keys are not looked at.
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show)
{
    const WCHAR* text = commandLine && *commandLine ? commandLine : kDefaultText;
    lstrcpynW(g_text, text, kTextLimit);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_STICKY));
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc)) return 1;

    HWND hwnd = CreateWindowExW(0, kClassName, kTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
