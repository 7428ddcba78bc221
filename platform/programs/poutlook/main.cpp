// Pocket Outlook: the personal information program. One process serves three views, each a
// top-level window of its own class: Contacts, Calendar and Tasks. The command line names the
// view to open ("contacts", the default, "calendar" or "tasks"), the way the shortcuts
// addrbook.lnk and calendar.lnk beside the program start it. A second start hands its view to
// the running process and ends, so the views always share one process.
//
// Like the real program's Contacts and Calendar windows, those two have no icon of their own
// (WM_GETICON answers 0); the shell shows the icons of their shortcuts. The Tasks window
// answers WM_GETICON with its own icon. A view closes on WM_CLOSE (the program has no Ctrl+Q);
// the process ends when its last view closes.
#include <windows.h>

#include "common/CopyData.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "Argument.h"
#include "resource.h"

#include <algorithm>
#include <string>

namespace {

using poutlook::View;
using poutlook::kContacts, poutlook::kCalendar, poutlook::kTasks, poutlook::kViewCount;

constexpr WCHAR kServerClass[] = TEXT("PoutlookServer");
constexpr ULONG_PTR kOpenViewRequest = 0x504F5631;   // WM_COPYDATA dwData of a second start
constexpr DWORD kMaxArgumentBytes = 64 * sizeof(WCHAR);

struct Contact {
    const WCHAR* name;
    const WCHAR* phone;
};
const Contact kContactList[] = {
    {TEXT("Anna Berg"), TEXT("555-0134")},     {TEXT("Carl Duarte"), TEXT("555-0188")},
    {TEXT("Eva Fischer"), TEXT("555-0107")},   {TEXT("Gustav Holm"), TEXT("555-0161")},
    {TEXT("Ines Jansen"), TEXT("555-0122")},   {TEXT("Karl Lindqvist"), TEXT("555-0195")},
};

const WCHAR* const kTaskList[] = {
    TEXT("Buy batteries"), TEXT("Call the garage"), TEXT("Back up the device"),
    TEXT("Renew the parking permit"),
};
constexpr int kTaskCount = int(sizeof(kTaskList) / sizeof(kTaskList[0]));

const WCHAR* const kMonthNames[] = {
    TEXT("January"), TEXT("February"), TEXT("March"),     TEXT("April"),
    TEXT("May"),     TEXT("June"),     TEXT("July"),      TEXT("August"),
    TEXT("September"), TEXT("October"), TEXT("November"), TEXT("December"),
};
const WCHAR* const kDayLetters[] = {TEXT("S"), TEXT("M"), TEXT("T"), TEXT("W"),
                                    TEXT("T"), TEXT("F"), TEXT("S")};

struct ViewState {
    HWND hwnd = nullptr;
    int selected = -1;   // contact row, or day of the month in the calendar
};

ViewState g_views[kViewCount];
bool g_taskDone[kTaskCount];
HWND g_server = nullptr;
HINSTANCE g_instance = nullptr;
HFONT g_font = nullptr, g_bold = nullptr;
HICON g_tasksSmall = nullptr, g_tasksLarge = nullptr;
int g_scale = 1;

int RowHeight() { return 20 * g_scale; }

void DrawLabel(HDC dc, const WCHAR* text, int left, int top, int right, int bottom, UINT align)
{
    RECT r = {left, top, right, bottom};
    DrawTextW(dc, text, -1, &r, align | DT_SINGLELINE | DT_VCENTER);
}

void PaintContacts(HDC dc, const RECT& client, const ViewState& view)
{
    int pad = 4 * g_scale;
    for (int i = 0; i < int(sizeof(kContactList) / sizeof(kContactList[0])); ++i) {
        RECT row = {0, i * RowHeight(), client.right, (i + 1) * RowHeight()};
        bool selected = i == view.selected;
        if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawLabel(dc, kContactList[i].name, pad, row.top, row.right, row.bottom, DT_LEFT);
        DrawLabel(dc, kContactList[i].phone, 0, row.top, row.right - pad, row.bottom, DT_RIGHT);
    }
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

// The calendar's grid: a title row, a row of weekday letters, then six weeks.
struct MonthGrid {
    SYSTEMTIME today;
    int firstColumn;   // weekday of the 1st, 0 = Sunday
    int days;
    int cellWidth, cellHeight, top;
};

MonthGrid Grid(const RECT& client)
{
    MonthGrid g;
    GetLocalTime(&g.today);
    int month = std::clamp<int>(g.today.wMonth, 1, 12);
    g.days = DaysInMonth(g.today.wYear, month);
    g.firstColumn = ((g.today.wDayOfWeek - (g.today.wDay - 1)) % 7 + 7) % 7;
    g.cellWidth = std::max<int>(1, client.right / 7);
    g.cellHeight = RowHeight();
    g.top = 2 * RowHeight();
    return g;
}

void PaintCalendar(HDC dc, const RECT& client, const ViewState& view)
{
    MonthGrid g = Grid(client);
    WCHAR title[40];
    wsprintfW(title, TEXT("%s %d"), kMonthNames[std::clamp<int>(g.today.wMonth, 1, 12) - 1],
              int(g.today.wYear));
    HGDIOBJ old = SelectObject(dc, g_bold);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawLabel(dc, title, 0, 0, client.right, RowHeight(), DT_CENTER);
    SelectObject(dc, old);
    for (int c = 0; c < 7; ++c)
        DrawLabel(dc, kDayLetters[c], c * g.cellWidth, RowHeight(), (c + 1) * g.cellWidth,
                  2 * RowHeight(), DT_CENTER);
    for (int day = 1; day <= g.days; ++day) {
        int cell = g.firstColumn + day - 1;
        RECT r = {cell % 7 * g.cellWidth, g.top + cell / 7 * g.cellHeight,
                  (cell % 7 + 1) * g.cellWidth, g.top + (cell / 7 + 1) * g.cellHeight};
        bool today = day == g.today.wDay;
        if (today) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        if (day == view.selected) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
        SetTextColor(dc, GetSysColor(today ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        WCHAR number[4];
        wsprintfW(number, TEXT("%d"), day);
        DrawLabel(dc, number, r.left, r.top, r.right, r.bottom, DT_CENTER);
    }
}

void PaintTasks(HDC dc, const RECT& client)
{
    int pad = 4 * g_scale, box = 10 * g_scale;
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWTEXT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int i = 0; i < kTaskCount; ++i) {
        int top = i * RowHeight();
        RECT check = {pad, top + (RowHeight() - box) / 2, pad + box,
                      top + (RowHeight() - box) / 2 + box};
        FrameRect(dc, &check, frame);
        if (g_taskDone[i]) {
            RECT mark = {check.left + 2 * g_scale, check.top + 2 * g_scale,
                         check.right - 2 * g_scale, check.bottom - 2 * g_scale};
            FillRect(dc, &mark, frame);
        }
        DrawLabel(dc, kTaskList[i], check.right + pad, top, client.right, top + RowHeight(),
                  DT_LEFT);
    }
}

void Paint(View v, HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    HGDIOBJ old = SelectObject(dc, g_font);
    switch (v) {
    case kContacts: PaintContacts(dc, client, g_views[v]); break;
    case kCalendar: PaintCalendar(dc, client, g_views[v]); break;
    default: PaintTasks(dc, client); break;
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void OnTap(View v, HWND hwnd, int x, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int row = y / RowHeight();
    if (v == kContacts) {
        int count = int(sizeof(kContactList) / sizeof(kContactList[0]));
        g_views[v].selected = row < count ? row : -1;
    } else if (v == kCalendar) {
        MonthGrid g = Grid(client);
        if (y < g.top) return;
        int cell = (y - g.top) / g.cellHeight * 7 + std::min(x / g.cellWidth, 6);
        int day = cell - g.firstColumn + 1;
        g_views[v].selected = day >= 1 && day <= g.days ? day : -1;
    } else {
        if (row >= kTaskCount) return;
        g_taskDone[row] = !g_taskDone[row];
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT ViewProc(View v, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        Paint(v, hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        OnTap(v, hwnd, short(LOWORD(lp)), short(HIWORD(lp)));
        return 0;
    case WM_GETICON:
        if (v != kTasks) return 0;
        return reinterpret_cast<LRESULT>(wp == ICON_BIG ? g_tasksLarge : g_tasksSmall);
    case WM_DESTROY:
        g_views[v] = ViewState{};
        if (!g_views[kContacts].hwnd && !g_views[kCalendar].hwnd && !g_views[kTasks].hwnd)
            DestroyWindow(g_server);   // the last view is gone: so is the program
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ContactsProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return ViewProc(kContacts, h, m, w, l);
}
LRESULT CALLBACK CalendarProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return ViewProc(kCalendar, h, m, w, l);
}
LRESULT CALLBACK TasksProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return ViewProc(kTasks, h, m, w, l);
}

struct ViewClass {
    const WCHAR* className;   // also the window's title
    WNDPROC proc;
};
const ViewClass kViewClasses[kViewCount] = {
    {TEXT("Contacts"), ContactsProc},
    {TEXT("Calendar"), CalendarProc},
    {TEXT("Tasks"), TasksProc},
};

void OpenView(View v)
{
    if (!g_views[v].hwnd) {
        g_views[v].hwnd = programs::CreateProgramWindow(g_instance, kViewClasses[v].className,
                                                        kViewClasses[v].className);
        if (!g_views[v].hwnd) return;
        UpdateWindow(g_views[v].hwnd);
    }
    SetForegroundWindow(g_views[v].hwnd);
}

// The hidden window through which a second start asks for a view.
LRESULT CALLBACK ServerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COPYDATA: {
        std::u16string argument;
        if (!programs::TextFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp),
                                        kOpenViewRequest, kMaxArgumentBytes, &argument))
            return FALSE;
        OpenView(poutlook::ViewFromArgument(argument.c_str(), argument.size()));
        return TRUE;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool HandToRunningInstance(const WCHAR* argument)
{
    HWND server = FindWindowW(kServerClass, nullptr);
    if (!server) return false;
    size_t length = std::min<size_t>(wcslen(argument), kMaxArgumentBytes / sizeof(WCHAR) - 1);
    programs::SendTextCopyData(server, kOpenViewRequest, std::u16string(argument, length));
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    const WCHAR* argument = commandLine ? commandLine : TEXT("");
    if (HandToRunningInstance(argument)) return 0;

    g_instance = instance;
    g_scale = programs::ScreenScale();
    g_font = programs::CreateTahomaFont(12 * g_scale);
    g_bold = programs::CreateTahomaFont(12 * g_scale, FW_BOLD);
    g_tasksSmall = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TASKS), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    g_tasksLarge = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TASKS), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));

    WNDCLASSW wc = {};
    wc.hInstance = instance;
    wc.lpfnWndProc = ServerProc;
    wc.lpszClassName = kServerClass;
    if (!RegisterClassW(&wc)) return 1;
    for (const ViewClass& view : kViewClasses) {
        wc.lpfnWndProc = view.proc;
        wc.lpszClassName = view.className;
        wc.hIcon = view.proc == TasksProc ? g_tasksLarge : nullptr;
        if (!RegisterClassW(&wc)) return 1;
    }
    g_server = CreateWindowExW(0, kServerClass, TEXT(""), 0, 0, 0, 0, 0, nullptr, nullptr,
                               instance, nullptr);
    if (!g_server) return 1;
    OpenView(poutlook::ViewFromArgument(argument, wcslen(argument)));
    if (!g_views[kContacts].hwnd && !g_views[kCalendar].hwnd && !g_views[kTasks].hwnd) return 1;
    int exitCode = programs::RunMessageLoop();
    DeleteObject(g_font);
    DeleteObject(g_bold);
    return exitCode;
}
