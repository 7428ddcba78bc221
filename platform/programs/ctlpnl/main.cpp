// Control Panel: the Settings host. "cplmain.cpl,4,2" opens the Memory applet at its Running
// Programs page (applet 4 of cplmain.cpl, page 2), the page this device's control panel has:
// the list of running programs with Activate, Stop and Stop All. Any other command line shows
// the Settings list, from which the page can be opened.
//
// A running program is what the user would call one: a visible top-level window with a title
// that no other window owns, other than the shell's desktop and taskbar and the control panel
// itself. The list follows the device: it is read again every second and after each button.
// Stop sends the program's window WM_CLOSE, as the real page does; a program may refuse it.
//
// The page has the caption OK button (WS_EX_CAPTIONOKBTN): OK closes it, as does WM_CLOSE.
#include <windows.h>

#include "common/Paint.h"
#include "common/Window.h"
#include "Argument.h"
#include "resource.h"

#include <string>
#include <vector>

namespace {

constexpr WCHAR kPageClass[] = TEXT("CtlPnlRunningPrograms");
constexpr WCHAR kSettingsClass[] = TEXT("CtlPnlSettings");
constexpr WCHAR kPageTitle[] = TEXT("Memory");
constexpr WCHAR kSettingsTitle[] = TEXT("Settings");
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;
constexpr UINT kAfterStopMs = 300;   // time for a stopped program to go before the list is read
constexpr int kActivate = 100, kStop = 101, kStopAll = 102;
constexpr int kTitleLimit = 64;
constexpr int kMaxPrograms = 64;

struct Program {
    HWND hwnd;
    std::u16string title;
};

std::vector<Program> g_programs;
HWND g_selected = nullptr;
HWND g_page = nullptr;
HINSTANCE g_instance = nullptr;
HFONT g_font = nullptr, g_bold = nullptr;
int g_scale = 1;

int RowHeight() { return 18 * g_scale; }
int LabelHeight() { return 22 * g_scale; }
int ButtonBarHeight() { return 30 * g_scale; }

RECT ListRect(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int pad = 4 * g_scale;
    return {pad, LabelHeight(), client.right - pad, client.bottom - ButtonBarHeight()};
}

// ---- The list of running programs ------------------------------------------------------------

bool IsProgramWindow(HWND hwnd)
{
    if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) || hwnd == GetDesktopWindow())
        return false;
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) return false;
    WCHAR cls[32];
    if (GetClassNameW(hwnd, cls, 32) && wcscmp(cls, TEXT("HHTaskBar")) == 0) return false;
    return GetWindowTextLengthW(hwnd) > 0;
}

BOOL CALLBACK AddProgram(HWND hwnd, LPARAM lp)
{
    auto* list = reinterpret_cast<std::vector<Program>*>(lp);
    if (!IsProgramWindow(hwnd)) return TRUE;
    WCHAR title[kTitleLimit];
    int n = GetWindowTextW(hwnd, title, kTitleLimit);
    if (n > 0) list->push_back({hwnd, std::u16string(title, size_t(n))});
    return list->size() < kMaxPrograms;
}

void Refresh(HWND page)
{
    std::vector<Program> programs;
    EnumWindows(AddProgram, reinterpret_cast<LPARAM>(&programs));
    bool changed = programs.size() != g_programs.size();
    for (size_t i = 0; !changed && i < programs.size(); ++i)
        changed = programs[i].hwnd != g_programs[i].hwnd ||
                  programs[i].title != g_programs[i].title;
    g_programs = std::move(programs);
    bool selectedFound = false;
    for (const Program& p : g_programs) selectedFound |= p.hwnd == g_selected;
    if (!selectedFound) g_selected = g_programs.empty() ? nullptr : g_programs.front().hwnd;
    EnableWindow(GetDlgItem(page, kActivate), g_selected != nullptr);
    EnableWindow(GetDlgItem(page, kStop), g_selected != nullptr);
    EnableWindow(GetDlgItem(page, kStopAll), !g_programs.empty());
    if (changed || !selectedFound) {
        RECT list = ListRect(page);
        InvalidateRect(page, &list, FALSE);
    }
}

void Stop(HWND page, bool all)
{
    for (const Program& p : g_programs)
        if (all || p.hwnd == g_selected) PostMessageW(p.hwnd, WM_CLOSE, 0, 0);
    // Read the list again once the programs have had their chance to go.
    SetTimer(page, kRefreshTimer, kAfterStopMs, nullptr);
}

// ---- The Running Programs page ---------------------------------------------------------------

void PaintPage(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    int pad = 4 * g_scale;

    HGDIOBJ old = SelectObject(dc, g_bold);
    RECT label = {pad, 0, client.right - pad, LabelHeight()};
    DrawTextW(dc, TEXT("Running Program List:"), -1, &label,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, g_font);

    RECT list = ListRect(hwnd);
    FrameRect(dc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
    for (size_t i = 0; i < g_programs.size(); ++i) {
        RECT row = {list.left + 1, list.top + 1 + int(i) * RowHeight(), list.right - 1,
                    list.top + 1 + int(i + 1) * RowHeight()};
        if (row.bottom > list.bottom - 1) break;
        bool selected = g_programs[i].hwnd == g_selected;
        if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = {row.left + pad, row.top, row.right - pad, row.bottom};
        DrawTextW(dc, g_programs[i].title.c_str(), -1, &text,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void LayOutButtons(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int s = g_scale, width = 70 * s, height = 22 * s, gap = 4 * s;
    int y = client.bottom - ButtonBarHeight() + 4 * s;
    MoveWindow(GetDlgItem(hwnd, kActivate), gap, y, width, height, TRUE);
    MoveWindow(GetDlgItem(hwnd, kStop), gap * 2 + width, y, width, height, TRUE);
    MoveWindow(GetDlgItem(hwnd, kStopAll), gap * 3 + width * 2, y, width, height, TRUE);
}

void OnTap(HWND hwnd, int x, int y)
{
    RECT list = ListRect(hwnd);
    if (x < list.left || x >= list.right || y <= list.top || y >= list.bottom) return;
    size_t row = size_t((y - list.top - 1) / RowHeight());
    if (row >= g_programs.size()) return;
    g_selected = g_programs[row].hwnd;
    InvalidateRect(hwnd, &list, FALSE);
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        const struct { int id; const WCHAR* text; } buttons[] = {
            {kActivate, TEXT("Activate")}, {kStop, TEXT("Stop")}, {kStopAll, TEXT("Stop All")}};
        for (const auto& b : buttons)
            if (!CreateWindowExW(0, TEXT("BUTTON"), b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(INT_PTR(b.id)),
                                 nullptr, nullptr))
                return -1;
        LayOutButtons(hwnd);
        Refresh(hwnd);
        SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
        return 0;
    }
    case WM_SIZE:
        LayOutButtons(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        PaintPage(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        OnTap(hwnd, short(LOWORD(lp)), short(HIWORD(lp)));
        return 0;
    case WM_TIMER:
        if (wp == kRefreshTimer) {
            SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);   // back to the steady pace
            Refresh(hwnd);
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) Refresh(hwnd);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kActivate:
            if (g_selected && IsWindow(g_selected)) SetForegroundWindow(g_selected);
            break;
        case kStop:
            if (g_selected) Stop(hwnd, false);
            break;
        case kStopAll:
            Stop(hwnd, true);
            break;
        case IDOK:
            DestroyWindow(hwnd);
            break;
        }
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kRefreshTimer);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND OpenRunningPrograms()
{
    HWND page =
        programs::CreateProgramWindow(g_instance, kPageClass, kPageTitle, WS_EX_CAPTIONOKBTN);
    if (page) SetForegroundWindow(page);
    g_page = page;
    return page;
}

// ---- The Settings list -----------------------------------------------------------------------

const WCHAR* const kSettingsItems[] = {TEXT("Memory: Running Programs")};

void PaintSettings(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    HGDIOBJ old = SelectObject(dc, g_font);
    int pad = 6 * g_scale;
    for (size_t i = 0; i < sizeof(kSettingsItems) / sizeof(kSettingsItems[0]); ++i) {
        RECT row = {pad, int(i) * RowHeight() + pad, client.right - pad,
                    int(i + 1) * RowHeight() + pad};
        DrawTextW(dc, kSettingsItems[i], -1, &row, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK SettingsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        PaintSettings(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        int y = short(HIWORD(lp)) - 6 * g_scale;
        if (y >= 0 && y / RowHeight() == 0) {
            // The page takes over: the list closes and the page ends the program.
            if (OpenRunningPrograms()) DestroyWindow(hwnd);
        }
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        if (!g_page) PostQuitMessage(0);   // unless this process's page took over
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}


}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    g_instance = instance;
    bool runningPrograms = ctlpnl::IsRunningProgramsApplet(commandLine);
    // One control panel at a time: a second start brings the first forward.
    if (HWND running = FindWindowW(kPageClass, nullptr)) {
        SetForegroundWindow(running);
        return 0;
    }
    if (HWND running = FindWindowW(kSettingsClass, nullptr)) {
        if (!runningPrograms) {
            SetForegroundWindow(running);
            return 0;
        }
        PostMessageW(running, WM_CLOSE, 0, 0);   // this start opens the page instead
    }

    g_scale = programs::ScreenScale();
    g_font = programs::CreateTahomaFont(12 * g_scale);
    g_bold = programs::CreateTahomaFont(12 * g_scale, FW_BOLD);

    if (!programs::RegisterWindowClass(instance, {PageProc, kPageClass, IDI_CTLPNL}) ||
        !programs::RegisterWindowClass(instance, {SettingsProc, kSettingsClass, IDI_CTLPNL}))
        return 1;

    HWND first = runningPrograms ? OpenRunningPrograms()
                                 : programs::CreateProgramWindow(instance, kSettingsClass,
                                                                 kSettingsTitle,
                                                                 WS_EX_CAPTIONOKBTN);
    if (!first) return 1;
    UpdateWindow(first);
    int exitCode = programs::RunMessageLoop();
    DeleteObject(g_font);
    DeleteObject(g_bold);
    return exitCode;
}
