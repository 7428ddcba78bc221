// Sticky: a note pinned to the screen. It is one of the programs that have no Ctrl+Q: the keys
// are ignored, and WM_CLOSE closes it at once without asking anything.
//
// The command line, when given, is the note's text.
#include <windows.h>

#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

namespace {

constexpr WCHAR kClassName[] = TEXT("StickyNote");
constexpr WCHAR kTitle[] = TEXT("Sticky");
constexpr WCHAR kDefaultText[] = TEXT("Remember the milk.");
constexpr COLORREF kPaper = RGB(255, 240, 140);
constexpr int kTextLimit = 256;

WCHAR g_text[kTextLimit];

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HBRUSH paper = CreateSolidBrush(kPaper);
    HDC dc = programs::BeginFilledPaint(hwnd, &ps, &client, paper, RGB(60, 50, 0));
    DeleteObject(paper);
    int scale = programs::ScreenScale();
    int margin = 8 * scale;
    RECT line = {client.left + margin, client.top + margin, client.right - margin,
                 client.top + margin + 20 * scale};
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

    HWND hwnd = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_STICKY}, kTitle);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    return programs::RunMessageLoop();
}
