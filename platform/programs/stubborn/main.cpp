// Stubborn: a program that will not be closed from outside. Ctrl+Q, WM_CLOSE and IDOK are all
// refused; only its own Exit button ends it, the way a program busy with a transfer keeps its
// window until the user says so.
#include <windows.h>

#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

namespace {

constexpr WCHAR kClassName[] = TEXT("StubbornWindow");
constexpr WCHAR kTitle[] = TEXT("Stubborn");
constexpr WCHAR kText[] = TEXT("Busy. Tap Exit to quit.");
constexpr int kExitButton = 100;

int g_scale = 1;

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginFilledPaint(hwnd, &ps, &client,
                                        static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                        RGB(0, 0, 0));
    RECT line = {client.left + 6 * g_scale, client.top + 6 * g_scale, client.right,
                 client.top + 26 * g_scale};
    DrawTextW(dc, kText, -1, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        CreateWindowExW(0, TEXT("BUTTON"), TEXT("Exit"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                        6 * g_scale, 32 * g_scale, 60 * g_scale, 22 * g_scale, hwnd,
                        reinterpret_cast<HMENU>(kExitButton), nullptr, nullptr);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        if (LOWORD(wp) == kExitButton && HIWORD(wp) == BN_CLICKED) DestroyWindow(hwnd);
        return 0;   // IDOK and everything else: refused
    case WM_CLOSE:
        return 0;   // refused: the window stays
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    g_scale = programs::ScreenScale();
    HWND hwnd =
        programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_STUBBORN}, kTitle);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    return programs::RunMessageLoop();   // Ctrl+Q arrives as keys and is never looked at
}
