// A device program that runs dknob's task bar on its own, at a place and size the test chooses,
// with the real task list behind it, so that its layout and painting can be checked exactly:
//   dkbar X Y W H     the bar as a child of the system taskbar at (X, Y), W x H pixels
// Its hidden control window, class "DKBarControl", takes posted commands:
//   WM_APP + 1           writes the layout under HKEY_CURRENT_USER\Software\DKBar: "Slots",
//                        "Records" (per record seven little-endian 32-bit values: left, top,
//                        right, bottom, state, command id, tap-and-hold), "Captured" (the
//                        captured record's index, or -1) and "Order" (the tasks' titles in list
//                        order, separated by '|')
//   WM_APP + 2, wParam   makes the bar wParam pixels wide
//   WM_APP + 3, wParam   brings task wParam of the list to the front
#include <windows.h>

#include "look/TitleColour.h"
#include "shell/AppState.h"
#include "shell/WindowObject.h"

namespace {

const UINT kReportMsg = WM_APP + 1;
const UINT kResizeMsg = WM_APP + 2;
const UINT kActivateMsg = WM_APP + 3;

HKEY g_report;
int g_x, g_y, g_height;

void ReportLayout()
{
    const TaskBarWindow& bar = AppState.taskBarWindow;
    const DWORD slots = DWORD(bar.slotCount);
    RegSetValueExW(g_report, TEXT("Slots"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&slots),
                   sizeof(slots));

    LONG records[(20 + 2) * 7];
    int values = 0;
    for (int k = 0; bar.trackers && k < bar.slotCount + 2 && k < 22; ++k) {
        const PressTracker& t = bar.trackers[k];
        const LONG record[7] = {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom,
                                t.pressState, LONG(t.commandId), LONG(t.holdEnabled)};
        for (LONG value : record) records[values++] = value;
    }
    RegSetValueExW(g_report, TEXT("Records"), 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(records), DWORD(values * sizeof(LONG)));
    const DWORD captured = bar.captured ? DWORD(bar.captured - bar.trackers) : DWORD(-1);
    RegSetValueExW(g_report, TEXT("Captured"), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&captured), sizeof(captured));

    WCHAR order[20 * kTaskTitleChars] = {};
    for (int i = 0; i < AppState.taskList.Count(); ++i) {
        if (i) lstrcatW(order, TEXT("|"));
        lstrcatW(order, AppState.taskList.Entry(i).title);
    }
    RegSetValueExW(g_report, TEXT("Order"), 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                   DWORD((lstrlenW(order) + 1) * sizeof(WCHAR)));
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kReportMsg:
        ReportLayout();
        return 0;
    case kResizeMsg:
        MoveWindow(AppState.taskBarWindow.Handle(), g_x, g_y, int(wp), g_height, TRUE);
        return 0;
    case kActivateMsg:
        if (int(wp) < AppState.taskList.Count())
            SetForegroundWindow(AppState.taskList.WindowAt(int(wp)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int Number(const WCHAR** p)
{
    while (**p == ' ') ++*p;
    int n = 0;
    while (**p >= '0' && **p <= '9') n = n * 10 + (*(*p)++ - '0');
    return n;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    AppState.instance = instance;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKBar"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    const WCHAR* line = commandLine ? commandLine : TEXT("");
    g_x = Number(&line);
    g_y = Number(&line);
    const int width = Number(&line);
    g_height = Number(&line);

    AppState.titleColour = QueryTitleColour(FALSE);
    AppState.titleBrush = CreateSolidBrush(AppState.titleColour);
    if (!RegisterWindowClass()) return 1;
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    if (!CreateOverlayWindow(&AppState.taskBarWindow, WS_VISIBLE, g_x, g_y, width, g_height,
                             taskbar, 0, TEXT("DKBarProbe")))
        return 1;

    WNDCLASSW wc = {};
    wc.lpfnWndProc = ControlProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("DKBarControl");
    RegisterClassW(&wc);
    CreateWindowExW(0, TEXT("DKBarControl"), nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                    nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
