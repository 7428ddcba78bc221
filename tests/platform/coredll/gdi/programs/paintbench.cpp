// A device program for the painting benchmark: a window of the size asked for that paints the
// way the product does (an off-screen bitmap, a gradient, text and an icon, one BitBlt to the
// window), and on WM_USER + 10 repaints itself wParam times, timing each paint from the call of
// BeginPaint to the return of EndPaint. The times go to HKEY_CURRENT_USER\Software\PaintBench
// "Times" as 32-bit nanosecond counts.
#include <windows.h>

#include <chrono>
#include <vector>

namespace {

HICON g_icon;
int g_width, g_height;
std::vector<DWORD> g_times;

HICON MakeIcon()
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, 16, 16),
            mask = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, mask);
    RECT all{0, 0, 16, 16}, inner{3, 3, 13, 13};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, image);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, image};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(image);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return icon;
}

void Paint(HWND hwnd)
{
    auto start = std::chrono::steady_clock::now();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, g_width, g_height);
    HGDIOBJ old = SelectObject(mem, bmp);
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x3000, 0x8000, 0},
                      {g_width, g_height, 0x4000, 0x8000, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    GradientFill(mem, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    RECT text{22, 0, g_width - 20, 26};
    DrawTextW(mem, TEXT("Deft Knob Settings"), -1, &text, DT_SINGLELINE | DT_VCENTER);
    DrawIconEx(mem, 3, 5, g_icon, 0, 0, 0, nullptr, DI_NORMAL);
    BitBlt(dc, 0, 0, g_width, g_height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    g_times.push_back(DWORD(ns.count()));
}

LRESULT CALLBACK BenchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_USER + 10: {
        g_times.clear();
        for (WPARAM i = 0; i < wp; ++i) {
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        }
        HKEY key;
        RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\PaintBench"), 0, nullptr, 0, 0, nullptr,
                        &key, nullptr);
        RegSetValueExW(key, TEXT("Times"), 0, REG_BINARY, reinterpret_cast<BYTE*>(g_times.data()),
                       DWORD(g_times.size() * sizeof(DWORD)));
        RegCloseKey(key);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    g_width = wcstol(commandLine, &commandLine, 10);
    g_height = wcstol(commandLine, nullptr, 10);
    if (g_width <= 0 || g_height <= 0) return 2;
    g_icon = MakeIcon();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("PaintBench");
    RegisterClassW(&wc);
    // Topmost, so that all of it shows, over the taskbar too.
    CreateWindowExW(WS_EX_TOPMOST, TEXT("PaintBench"), TEXT("PaintBench"), WS_POPUP | WS_VISIBLE, 0,
                    0, g_width, g_height, nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
