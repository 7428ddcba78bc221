// A device program that holds a task list of dknob and runs what a test asks of it: the test
// writes a command to HKEY_CURRENT_USER\Software\DKTasks "Command" and posts WM_APP to the
// program's hidden "DKTasksProbe" window. Afterwards "Done" counts the commands run and the list
// is reported as "Count" and, for each entry i, "Window<i>", "Title<i>", "Class<i>", "Pid<i>",
// "Icon<i>" and "Owned<i>". Commands (handles and indexes in decimal):
//   refresh              Refresh; "Changed", and "FilterCalls" made during it
//   front I / remove I   MoveToFront, Remove; remove reports "IconValid" of the removed icon
//   clear                Clear; "IconValid<i>" of each icon it held
//   query                "Next" (NextTask), "FirstActive", "Active<i>" of each entry
//   foreground H         SetForegroundWindow
//   close H / minimize H / closetask I / activatenext
//   keep I               keeps a copy of entry I (CopyEntry)
//   closeall [kept]      CloseAll, keeping the program of the copy
//   flags N H            the marks N for window H's program, filed as the task bar's menu files
//                        them; "ValueName"
//   path I C             GetModulePath of entry I into C characters: "PathFound", "Path"
//   geticon H            "Icon": the window's answer to WM_GETICON
//   iconhash H           "Hash": a digest of the pixels of icon H, 0 if it cannot be drawn
//   filehash PATH        "Hash" of the shell's small icon of the file
#include <windows.h>
#include <shellapi.h>

#include "settings/AppFlags.h"
#include "shell/AppState.h"
#include "tasks/TaskList.h"

namespace {

const WCHAR kKey[] = TEXT("Software\\DKTasks");
HKEY g_report;
DWORD g_filterCalls;

DWORD CountingFilter(HWND window, LPCWSTR title)
{
    ++g_filterCalls;
    return AppFlagsFilter(window, title);
}

TaskList g_tasks(kTaskListCapacity, CountingFilter);
TaskEntry g_kept;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

void ReportText(LPCWSTR name, LPCWSTR text)
{
    RegSetValueExW(g_report, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD((lstrlenW(text) + 1) * sizeof(WCHAR)));
}

void ReportIndexed(LPCWSTR what, int i, DWORD value)
{
    WCHAR name[32];
    wsprintfW(name, TEXT("%s%d"), what, i);
    Report(name, value);
}

DWORD Handle(const void* handle)
{
    return DWORD(reinterpret_cast<UINT_PTR>(handle));
}

// An icon still exists while the platform can describe it.
DWORD IconValid(HICON icon)
{
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return 1;
}

void ReportList()
{
    Report(TEXT("Count"), DWORD(g_tasks.Count()));
    for (int i = 0; i < g_tasks.Count(); ++i) {
        const TaskEntry& e = g_tasks.Entry(i);
        WCHAR name[32];
        ReportIndexed(TEXT("Window"), i, Handle(e.window));
        ReportIndexed(TEXT("Pid"), i, e.processId);
        ReportIndexed(TEXT("Icon"), i, Handle(e.icon));
        ReportIndexed(TEXT("Owned"), i, e.iconOwned);
        wsprintfW(name, TEXT("Title%d"), i);
        ReportText(name, e.title);
        wsprintfW(name, TEXT("Class%d"), i);
        ReportText(name, e.className);
    }
}

// FNV-1a over the icon drawn at 16 x 16 on black and on white, so that the mask counts too.
DWORD IconHash(HICON icon)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 32);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT white = {0, 16, 16, 32};
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT black = {0, 0, 16, 16};
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DWORD hash = 0;
    if (icon && DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL) &&
        DrawIconEx(dc, 0, 16, icon, 16, 16, 0, nullptr, DI_NORMAL)) {
        hash = 2166136261u;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) hash = (hash ^ GetPixel(dc, x, y)) * 16777619u;
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return hash;
}

// The next blank-separated number, or 0.
DWORD Number(const WCHAR** p)
{
    while (**p == ' ') ++*p;
    DWORD n = 0;
    while (**p >= '0' && **p <= '9') n = n * 10 + DWORD(*(*p)++ - '0');
    return n;
}

bool Word(const WCHAR** p, LPCWSTR word)
{
    const WCHAR* q = *p;
    while (*q == ' ') ++q;
    int n = lstrlenW(word);
    if (wcsncmp(q, word, size_t(n)) != 0 || (q[n] && q[n] != ' ')) return false;
    *p = q + n;
    return true;
}

HWND Window(const WCHAR** p)
{
    return reinterpret_cast<HWND>(UINT_PTR(Number(p)));
}

void Run(const WCHAR* p)
{
    g_filterCalls = 0;
    if (Word(&p, TEXT("refresh"))) {
        Report(TEXT("Changed"), DWORD(g_tasks.Refresh()));
        Report(TEXT("FilterCalls"), g_filterCalls);
    } else if (Word(&p, TEXT("front"))) {
        g_tasks.MoveToFront(int(Number(&p)));
    } else if (Word(&p, TEXT("remove"))) {
        int i = int(Number(&p));
        HICON icon = i < g_tasks.Count() ? g_tasks.IconAt(i) : nullptr;
        g_tasks.Remove(i);
        Report(TEXT("IconValid"), IconValid(icon));
    } else if (Word(&p, TEXT("clear"))) {
        HICON icons[kTaskListCapacity];
        int count = g_tasks.Count();
        for (int i = 0; i < count; ++i) icons[i] = g_tasks.IconAt(i);
        g_tasks.Clear();
        for (int i = 0; i < count; ++i) ReportIndexed(TEXT("IconValid"), i, IconValid(icons[i]));
    } else if (Word(&p, TEXT("query"))) {
        Report(TEXT("Next"), Handle(g_tasks.NextTask()));
        Report(TEXT("FirstActive"), DWORD(g_tasks.FirstActive()));
        for (int i = 0; i < g_tasks.Count(); ++i)
            ReportIndexed(TEXT("Active"), i, DWORD(g_tasks.IsActive(i)));
    } else if (Word(&p, TEXT("foreground"))) {
        SetForegroundWindow(Window(&p));
    } else if (Word(&p, TEXT("close"))) {
        g_tasks.SmartClose(Window(&p));
    } else if (Word(&p, TEXT("minimize"))) {
        g_tasks.SmartMinimize(Window(&p));
    } else if (Word(&p, TEXT("closetask"))) {
        g_tasks.CloseTask(int(Number(&p)));
    } else if (Word(&p, TEXT("activatenext"))) {
        g_tasks.ActivateNext();
    } else if (Word(&p, TEXT("keep"))) {
        g_tasks.CopyEntry(int(Number(&p)), &g_kept);
    } else if (Word(&p, TEXT("closeall"))) {
        g_tasks.CloseAll(Word(&p, TEXT("kept")) ? &g_kept : nullptr);
    } else if (Word(&p, TEXT("path"))) {
        const int i = int(Number(&p));
        const int capacity = int(Number(&p));
        WCHAR path[MAX_PATH];
        lstrcpyW(path, TEXT("untouched"));
        Report(TEXT("PathFound"), DWORD(g_tasks.GetModulePath(i, path, capacity)));
        ReportText(TEXT("Path"), path);
    } else if (Word(&p, TEXT("geticon"))) {
        Report(TEXT("Icon"), DWORD(SendMessageW(Window(&p), WM_GETICON, ICON_SMALL, 0)));
    } else if (Word(&p, TEXT("iconhash"))) {
        Report(TEXT("Hash"), IconHash(reinterpret_cast<HICON>(UINT_PTR(Number(&p)))));
    } else if (Word(&p, TEXT("filehash"))) {
        while (*p == ' ') ++p;
        SHFILEINFO info = {};
        SHGetFileInfo(p, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON);
        Report(TEXT("Hash"), IconHash(info.hIcon));
        if (info.hIcon) DestroyIcon(info.hIcon);
    } else if (Word(&p, TEXT("flags"))) {
        AppFlags flags = Number(&p);
        HWND window = Window(&p);
        WCHAR title[kTaskTitleChars];
        title[0] = 0;
        GetWindowTextW(window, title, kTaskTitleChars);
        WCHAR keyText[kKeyTextChars];
        BuildKeyText(window, title, keyText);
        WriteAppFlags(keyText, flags);
        ReportText(TEXT("ValueName"), AppFlagsValueName(keyText));
    }
    ReportList();
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) {
        WCHAR command[256];
        DWORD size = sizeof(command) - sizeof(WCHAR);
        command[0] = 0;
        if (RegQueryValueExW(g_report, TEXT("Command"), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(command), &size) == ERROR_SUCCESS)
            command[size / sizeof(WCHAR)] = 0;
        Run(command);
        DWORD done = 0;
        size = sizeof(done);
        RegQueryValueExW(g_report, TEXT("Done"), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&done), &size);
        Report(TEXT("Done"), done + 1);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    AppState.instance = instance;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &g_report, &disposition);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("DKTasksProbe");
    RegisterClassW(&wc);
    if (!CreateWindowExW(0, wc.lpszClassName, TEXT(""), 0, 0, 0, 0, 0, nullptr, nullptr,
                         instance, nullptr))
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
