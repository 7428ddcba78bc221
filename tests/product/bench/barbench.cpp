// A device program that runs dknob's task bar as dknob places it (182 x 22 at (27, 2) of the
// system taskbar, the whole title area of a 240-pixel screen) and measures, where it runs, what
// its one-second refresh and its paint cost: thread CPU time, wall time and requests to the
// device server (each request is one packet sent on the thread's connection).
//
// The test posts WM_APP to the window "BarBench" with wParam = the number of runs and lParam =
//   0  timer ticks of an unchanged device: the refresh finds nothing to show anew
//   1  timer ticks after the foreground window changed (not counted), each with the repaint it
//      asks for
//   2  paints of the whole bar
//   3  the task list's refresh alone, as a tick of an unchanged device makes it
// The results go to HKEY_CURRENT_USER\Software\BarBench: "Cpu" and "Wall" (nanoseconds per run,
// 32-bit each), "Requests" (the total) and "Op<n>" (by op), "Repainted" (runs that painted the
// bar), "Listed", "Slots" and "Done" (batches finished).
#include <windows.h>

#include "look/TitleColour.h"
#include "shell/AppState.h"
#include "shell/WindowObject.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <time.h>

#include <cstdint>
#include <cstring>

namespace {

bool g_counting;
uint64_t g_requests;
uint32_t g_ops[256];

}  // namespace

extern "C" ssize_t send(int fd, const void* data, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    if (g_counting && size >= 8) {
        ++g_requests;
        ++g_ops[static_cast<const uint8_t*>(data)[4]];   // the op's low byte
    }
    return real(fd, data, size, flags);
}

namespace {

const int kRuns = 500;
HKEY g_report;
uint32_t g_cpu[kRuns], g_wall[kRuns];
int g_painted;

uint64_t Clock(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

// Stands in for the bar's own procedure to count its paints.
WNDPROC g_barProc;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) ++g_painted;
    return CallWindowProcW(g_barProc, hwnd, msg, wp, lp);
}

void RunBatch(int runs, LPARAM kind)
{
    HWND bar = AppState.taskBarWindow.Handle();
    TaskList& tasks = AppState.taskList;
    if (runs > kRuns) runs = kRuns;
    UpdateWindow(bar);
    g_requests = 0;
    memset(g_ops, 0, sizeof(g_ops));
    int repainted = 0;
    for (int i = 0; i < runs; ++i) {
        // Between two of the programs with buttons, so that the order stays as it is.
        if (kind == 1) SetForegroundWindow(tasks.WindowAt(1 + (i & 1)));
        if (kind == 2) InvalidateRect(bar, nullptr, FALSE);
        g_painted = 0;
        g_counting = true;
        const uint64_t cpu = Clock(CLOCK_THREAD_CPUTIME_ID), wall = Clock(CLOCK_MONOTONIC);
        if (kind == 3)
            tasks.Refresh();
        else if (kind != 2)
            SendMessageW(bar, WM_TIMER, 1, 0);
        // The repaint a tick asks for is part of its cost; a tick of an unchanged device has
        // none to make.
        if (kind == 1 || kind == 2) UpdateWindow(bar);
        g_wall[i] = uint32_t(Clock(CLOCK_MONOTONIC) - wall);
        g_cpu[i] = uint32_t(Clock(CLOCK_THREAD_CPUTIME_ID) - cpu);
        g_counting = false;
        UpdateWindow(bar);
        repainted += g_painted > 0;
    }
    RegSetValueExW(g_report, TEXT("Cpu"), 0, REG_BINARY, reinterpret_cast<BYTE*>(g_cpu),
                   DWORD(runs * sizeof(uint32_t)));
    RegSetValueExW(g_report, TEXT("Wall"), 0, REG_BINARY, reinterpret_cast<BYTE*>(g_wall),
                   DWORD(runs * sizeof(uint32_t)));
    Report(TEXT("Requests"), DWORD(g_requests));
    for (int op = 0; op < 256; ++op) {
        WCHAR name[16];
        wsprintfW(name, TEXT("Op%d"), op);
        if (g_ops[op])
            Report(name, g_ops[op]);
        else
            RegDeleteValueW(g_report, name);
    }
    Report(TEXT("Repainted"), DWORD(repainted));
    Report(TEXT("Listed"), DWORD(tasks.Count()));
    Report(TEXT("Slots"), DWORD(AppState.taskBarWindow.slotCount));
    DWORD done = 0, size = sizeof(done);
    RegQueryValueExW(g_report, TEXT("Done"), nullptr, nullptr, reinterpret_cast<BYTE*>(&done),
                     &size);
    Report(TEXT("Done"), done + 1);
}

LRESULT CALLBACK BenchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) {
        RunBatch(int(wp), lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    AppState.instance = instance;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\BarBench"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    AppState.titleColour = QueryTitleColour(FALSE);
    AppState.titleBrush = CreateSolidBrush(AppState.titleColour);
    if (!RegisterWindowClass()) return 1;
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    HWND bar = CreateOverlayWindow(&AppState.taskBarWindow, WS_VISIBLE, 27, 2, 182, 22, taskbar,
                                   0, TEXT("DKBarBench"));
    if (!bar) return 1;
    g_barProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));

    WNDCLASSW wc = {};
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("BarBench");
    RegisterClassW(&wc);
    CreateWindowExW(0, TEXT("BarBench"), nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                    nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
