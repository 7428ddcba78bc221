// A device program for the platform's scenario tests. Its command line picks what it does; it
// reports what it saw under HKEY_CURRENT_USER\Software\Probe so the tests can read it back.
#include <windows.h>

#include <initializer_list>
#include <stdlib.h>
#include <string.h>

namespace {

HKEY g_report;
HINSTANCE g_instance;
WCHAR g_arg[64];
WCHAR g_typed[64];   // the characters typed into its windows

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void ReportText(LPCWSTR name, LPCWSTR text)
{
    RegSetValueExW(g_report, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD((wcslen(text) + 1) * sizeof(WCHAR)));
}

// A rectangle as "left,top,right,bottom".
void ReportRect(LPCWSTR name, const RECT& r)
{
    WCHAR text[64];
    wsprintfW(text, TEXT("%d,%d,%d,%d"), int(r.left), int(r.top), int(r.right), int(r.bottom));
    ReportText(name, text);
}

// The work area as SystemParametersInfo gives it, reported as a rectangle ("-" if it fails).
void ReportWorkArea(LPCWSTR name)
{
    RECT area = {};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) ReportRect(name, area);
    else ReportText(name, TEXT("-"));
}

// Appends one event to the "Order" value, so a test can see the order things happened in.
void Record(LPCWSTR event)
{
    WCHAR buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type;
    if (RegQueryValueExW(g_report, TEXT("Order"), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        buffer[0] = 0;
    if (buffer[0]) wcscat(buffer, TEXT(","));
    wcscat(buffer, event);
    ReportText(TEXT("Order"), buffer);
}

int Loop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

DWORD g_timerTicks;

// A title longer than the server's shared window record holds: reading it takes a request.
const WCHAR kLongTitle[] = TEXT("A title longer than the one hundred and twenty-eight characters ")
                           TEXT("that the shared window record holds, so that reading it asks the server");

// ---- reads: what "reads" reports of state other processes change ----

enum ReadWhat { kReadRegistry = 1, kHoldProcess = 2, kReadProcess = 3, kReadWindow = 4 };

struct Walk {
    HWND target;
    DWORD index, found;
};

BOOL CALLBACK FindInWalk(HWND hwnd, LPARAM param)
{
    auto* walk = reinterpret_cast<Walk*>(param);
    if (hwnd == walk->target) walk->found = walk->index;
    ++walk->index;
    return TRUE;
}
HKEY g_heldKey;
HANDLE g_heldProcess;

DWORD QueryDword(HKEY key, LPCWSTR name)
{
    DWORD value = 0, size = sizeof value, type = 0;
    LONG e = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    return e == ERROR_SUCCESS ? value : 0xF0000000 | DWORD(e);
}

void ReadShared(WPARAM what, LPARAM arg)
{
    if (what == kReadRegistry) {
        HKEY key;
        LONG e = RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ReadsShared"), 0, 0, &key);
        Report(TEXT("ReadOpen"), DWORD(e));
        if (e == ERROR_SUCCESS) {
            Report(TEXT("ReadValue"), QueryDword(key, TEXT("v")));
            WCHAR name[32] = {};
            DWORD chars = 32;
            e = RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
            ReportText(TEXT("ReadFirstName"), e == ERROR_SUCCESS ? name : TEXT("-"));
            RegCloseKey(key);
        }
        if (!g_heldKey &&
            RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ReadsShared"), 0, 0, &g_heldKey))
            g_heldKey = nullptr;
        Report(TEXT("ReadHeld"), g_heldKey ? QueryDword(g_heldKey, TEXT("V")) : 0);
    } else if (what == kHoldProcess) {
        g_heldProcess = OpenProcess(0, FALSE, DWORD(arg));
        Report(TEXT("ProcOpen"), g_heldProcess ? 1 : 0);
    } else if (what == kReadProcess) {
        DWORD code = 0;
        Report(TEXT("ProcExit"), GetExitCodeProcess(g_heldProcess, &code) ? code : 0xFFFFFFFF);
        WCHAR path[MAX_PATH] = {};
        ReportText(TEXT("ProcImage"),
                   GetModuleFileNameW(static_cast<HMODULE>(g_heldProcess), path, MAX_PATH)
                       ? path : TEXT("-"));
        Report(TEXT("ProcWait"), WaitForSingleObject(g_heldProcess, 0));
    } else if (what == kReadWindow) {
        HWND target = reinterpret_cast<HWND>(arg);
        WCHAR text[64] = {};
        GetWindowTextW(target, text, 64);
        ReportText(TEXT("WinText"), text[0] ? text : TEXT("-"));
        Report(TEXT("WinAlive"), IsWindow(target) ? 1 : 0);
        Report(TEXT("WinVisible"), IsWindowVisible(target) ? 1 : 0);
        RECT r = {};
        GetWindowRect(target, &r);
        Report(TEXT("WinLeft"), DWORD(r.left));
        Report(TEXT("WinFront"), GetForegroundWindow() == target ? 1 : 0);
        Walk walk = {target, 0, 0xFFFF};
        EnumWindows(FindInWalk, reinterpret_cast<LPARAM>(&walk));
        Report(TEXT("WinOrder"), walk.found);
        Report(TEXT("WinFound"), FindWindowW(TEXT("ProbeWindow"), TEXT("Renamed")) == target);
        Report(TEXT("CapsToggled"), GetKeyState(VK_CAPITAL) & 1);
        WCHAR format[4] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, format, 4);
        Report(TEXT("Clock24"), format[0] == TEXT('1') ? 1 : 0);
    }
}

// Computes for ms of wall time without waiting for anything: in virtual time the device clock
// stands still meanwhile.
void Spin(DWORD ms)
{
    LARGE_INTEGER f, start, now;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000 / f.QuadPart < LONGLONG(ms));
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTINGCHANGE:
        if (wcscmp(g_arg, TEXT("rotate")) == 0) Report(TEXT("SettingChange"), DWORD(wp));
        if (wcscmp(g_arg, TEXT("workarea")) == 0) {
            static bool heard;
            if (wp != SETTINGCHANGE_RESET) {
                Report(TEXT("SettingChange"), DWORD(wp));
            } else if (!heard) {
                heard = true;
                // What a window sees when it hears of the first turn.
                ReportWorkArea(TEXT("HeardArea"));
                Report(TEXT("HeardWidth"), DWORD(GetSystemMetrics(SM_CXSCREEN)));
                Report(TEXT("HeardHeight"), DWORD(GetSystemMetrics(SM_CYSCREEN)));
            }
        }
        break;
    case WM_SIZE:
        if (wcscmp(g_arg, TEXT("fitturn")) == 0) {   // the client size heard, by window title
            WCHAR name[32] = TEXT("Size");
            GetWindowTextW(hwnd, name + 4, 24);
            Report(name, DWORD(lp));
        }
        break;
    case WM_DISPLAYCHANGE:
        if (wcscmp(g_arg, TEXT("pad")) == 0)   // fills the turned screen below the taskbar
            SetWindowPos(hwnd, nullptr, 0, 26, LOWORD(lp), HIWORD(lp) - 26,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        if (wcscmp(g_arg, TEXT("rotate")) == 0) {
            Report(TEXT("DisplayChange"), DWORD(lp));
            Report(TEXT("DisplayWidth"), DWORD(GetSystemMetrics(SM_CXSCREEN)));
        }
        break;
    case WM_TIMECHANGE: {
        // What the window sees when it hears of the change: the count and the new hour.
        static DWORD changes;
        SYSTEMTIME now;
        GetLocalTime(&now);
        Report(TEXT("TimeChanges"), ++changes);
        Report(TEXT("HourAtChange"), now.wHour);
        return 0;
    }
    case WM_USER + 5:
        Report(TEXT("Posted"), DWORD(wp));
        PostQuitMessage(3);
        return 0;
    case WM_COPYDATA: {
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
        Report(TEXT("CopyTag"), DWORD(cds->dwData));
        Report(TEXT("CopySize"), cds->cbData);
        RegSetValueExW(g_report, TEXT("CopyBytes"), 0, REG_BINARY,
                       static_cast<const BYTE*>(cds->lpData), cds->cbData);
        return 77;
    }
    case WM_USER + 6:
        // Ping: answer by sending back to the sender's window while still handling this one.
        return SendMessageW(reinterpret_cast<HWND>(lp), WM_USER + 7, wp + 1, 0) + 1000;
    case WM_USER + 7:
        return LRESULT(wp * 2);
    case WM_USER + 8:
        Sleep(INFINITE);   // hangs inside a sent message
        return 0;
    case WM_USER + 20:
        ReadShared(wp, lp);
        return 0;
    case WM_USER + 21:
        // Changes to its window that other programs read.
        if (wp == 1) SetWindowTextW(hwnd, TEXT("Renamed"));
        if (wp == 2) MoveWindow(hwnd, 10, 40, 100, 100, TRUE);
        if (wp == 3) ShowWindow(hwnd, SW_HIDE);
        if (wp == 4) {
            ShowWindow(hwnd, SW_SHOW);
            SetForegroundWindow(hwnd);
        }
        if (wp == 5) DestroyWindow(hwnd);
        return 0;
    case WM_USER + 9:
        Spin(DWORD(wp));   // busy handling a posted message
        return 0;
    case WM_TIMER:
        ++g_timerTicks;
        Report(TEXT("Ticks"), g_timerTicks);
        if (wcscmp(g_arg, TEXT("order")) == 0) Record(wp == 1 ? TEXT("timer300") : TEXT("timer700"));
        if (wcscmp(g_arg, TEXT("order")) == 0) KillTimer(hwnd, wp);
        return 0;
    case WM_KEYDOWN:
        if (wp == 'Q') Report(TEXT("CtrlAtQ"), GetKeyState(VK_CONTROL) < 0 ? 1 : 0);
        return 0;
    case WM_CHAR:
        if (wp == 0x11) {   // Ctrl+Q
            Report(TEXT("CtrlQ"), 1);
            PostQuitMessage(0);
        } else {
            size_t n = wcslen(g_typed);
            if (n < 63) g_typed[n] = WCHAR(wp);
            ReportText(TEXT("Typed"), g_typed);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        WCHAR name[32];
        GetWindowTextW(hwnd, name, 32);
        wcscat(name, msg == WM_LBUTTONDOWN ? TEXT(".down") : TEXT(".up"));
        Record(name);
        Report(TEXT("LastX"), LOWORD(lp));
        Report(TEXT("LastY"), HIWORD(lp));
        if (msg == WM_LBUTTONDOWN && GetWindowLongW(hwnd, GWL_ID) == 2) SetCapture(hwnd);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        return 0;
    }
    case WM_DESTROY: {
        WCHAR title[32];
        GetWindowTextW(hwnd, title, 32);
        if (wcscmp(title, TEXT("Witness")) == 0) Report(TEXT("WitnessDestroyed"), 1);
        if (!GetParent(hwnd)) PostQuitMessage(0);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeWindow(LPCWSTR title, DWORD style, int x, int y, int w, int h, HWND parent, int id)
{
    return CreateWindowExW(0, TEXT("ProbeWindow"), title, style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
}

// ---- threads: what the second thread of "threads" does ----

struct Shared {
    CRITICAL_SECTION cs;
    DWORD slot;
    int guarded = 0;      // set by the first thread inside the critical section
    int seenInside = -1;  // what the second thread found once it got in
    DWORD enteredAt = 0;
    BOOL slotEmpty = FALSE;
    HWND window = nullptr;
};

DWORD WINAPI Worker(LPVOID parameter)
{
    auto* s = static_cast<Shared*>(parameter);
    s->slotEmpty = TlsGetValue(s->slot) == nullptr;   // the first thread's value is its own
    TlsSetValue(s->slot, s);
    s->window = MakeWindow(TEXT("Worker"), 0, 0, 0, 1, 1, nullptr, 0);
    EnterCriticalSection(&s->cs);   // held by the first thread for 50 ms
    s->enteredAt = GetTickCount();
    s->seenInside = s->guarded;
    LeaveCriticalSection(&s->cs);
    Sleep(100);
    return 42;
}

DWORD WINAPI Quitter(LPVOID) { ExitThread(7); }

// Destroyed when WinMain has returned, as static objects of a CE program are: its window gets
// WM_DESTROY then, while the device still answers.
struct ExitWitness {
    HWND hwnd = nullptr;
    ~ExitWitness()
    {
        if (!hwnd) return;
        DestroyWindow(hwnd);
        Report(TEXT("StaticDestroyed"), 1);
    }
} g_exitWitness;

// Owns the mutex and a child of the taskbar titled ProbeTarget; quits when posted to.
int ModeListen(WCHAR* arg)
{
    CreateMutexW(nullptr, TRUE, TEXT("ProbeMutex"));
    HWND bar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    MakeWindow(TEXT("ProbeTarget"), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, bar, 0);
    return Loop();
}

// Finds the running listener by its mutex and its window, posts to it, exits with 7.
int ModeKnock(WCHAR* arg)
{
    HANDLE m = CreateMutexW(nullptr, TRUE, TEXT("ProbeMutex"));
    if (!m || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    HWND bar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    for (HWND w = GetWindow(bar, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        WCHAR title[32];
        GetWindowTextW(w, title, 32);
        if (wcscmp(title, TEXT("ProbeTarget")) == 0) {
            PostMessageW(w, WM_USER + 5, 42, 0);
            return 7;
        }
    }
    return 2;
}

// A top-level window titled by the argument, that waits for messages.
int ModeWindow(WCHAR* arg)
{
    MakeWindow(arg, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
               nullptr, 0);
    return Loop();
}

// Sets the device's local time to the argument's hour (a February morning of 2009)
// and reports what the call returned; then an impossible time, which must fail.
int ModeSetLocalTime(WCHAR* arg)
{
    SYSTEMTIME st = {};
    st.wYear = 2009;
    st.wMonth = 2;
    st.wDay = 13;
    st.wHour = WORD(wcstol(arg, nullptr, 10));
    st.wMinute = 31;
    Report(TEXT("SetLocalTime"), SetLocalTime(&st));
    st.wMonth = 13;
    Report(TEXT("SetBadTime"), SetSystemTime(&st));
    Report(TEXT("SetBadTimeError"), GetLastError());
    return 0;
}

int ModeCopyData(WCHAR* arg)
{
    HWND target = FindWindowW(TEXT("ProbeWindow"), arg);
    static const char payload[] = "hello\0world";
    COPYDATASTRUCT cds = {0xC0DE, sizeof payload, const_cast<char*>(payload)};
    LRESULT r = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    return int(r);
}

// Sends to the window named by the argument, which sends back to us while handling it.
int ModePing(WCHAR* arg)
{
    HWND self = MakeWindow(TEXT("Pinger"), 0, 0, 0, 1, 1, nullptr, 0);
    HWND target = FindWindowW(TEXT("ProbeWindow"), arg);
    LRESULT r = SendMessageW(target, WM_USER + 6, 20, reinterpret_cast<LPARAM>(self));
    Report(TEXT("PingResult"), DWORD(r));
    return 0;
}

int ModeHangSend(WCHAR* arg)
{
    HWND target = FindWindowW(TEXT("ProbeWindow"), arg);
    Report(TEXT("Sending"), 1);
    SendMessageW(target, WM_USER + 8, 0, 0);
    Report(TEXT("SendReturned"), 1);
    return 9;
}

int ModeTimer(WCHAR* arg)
{
    HWND w = MakeWindow(TEXT("Timer"), 0, 0, 0, 1, 1, nullptr, 0);
    SetTimer(w, 1, DWORD(_wtoi(arg)), nullptr);
    return Loop();
}

// Two timers (300 and 700 ms) in this process; the test runs a sleeper beside it.
int ModeOrder(WCHAR* arg)
{
    HWND w = MakeWindow(TEXT("Order"), 0, 0, 0, 1, 1, nullptr, 0);
    SetTimer(w, 1, 300, nullptr);
    SetTimer(w, 2, 700, nullptr);
    return Loop();
}

VOID CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { Report(TEXT("ProcTicks"), ++g_timerTicks); }

// Timers of two windows taken by a GetMessage filtered on one, then by an unfiltered one that
// meets a posted message and the other window's late timer; each WM_TIMER is recorded as the
// window's letter and the ms since the timers were set. Then the errors of SetTimer and
// KillTimer, and a thread timer with a procedure.
int ModeTimers(WCHAR* arg)
{
    HWND a = MakeWindow(TEXT("TimerA"), 0, 0, 0, 1, 1, nullptr, 0);
    HWND b = MakeWindow(TEXT("TimerB"), 0, 0, 0, 1, 1, nullptr, 0);
    SetTimer(a, 1, 100, nullptr);
    SetTimer(b, 2, 150, nullptr);
    const DWORD start = GetTickCount();
    MSG m;
    WCHAR event[32];
    auto record = [&](const MSG& msg) {
        if (msg.message == WM_TIMER)
            wsprintfW(event, TEXT("%c%u"), msg.hwnd == a ? 'a' : 'b', unsigned(msg.time - start));
        else
            wsprintfW(event, TEXT("%s"), msg.message == WM_USER + 1 ? TEXT("posted") : TEXT("other"));
        Record(event);
    };
    for (int i = 0; i < 3; ++i) {
        GetMessageW(&m, b, 0, 0);
        record(m);
    }
    PostMessageW(a, WM_USER + 1, 0, 0);
    Report(TEXT("PeekSees"), PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) ? m.message : 0);
    for (int i = 0; i < 5; ++i) {   // at 600 both go off: the one set first comes first
        GetMessageW(&m, nullptr, 0, 0);
        record(m);
    }
    Report(TEXT("OtherThreadsWindow"), SetTimer(GetDesktopWindow(), 1, 10, nullptr) ? 0 : GetLastError());
    Report(TEXT("NoWindow"), SetTimer(reinterpret_cast<HWND>(0x7FFFFFF0), 1, 10, nullptr) ? 0 : GetLastError());
    Report(TEXT("KillUnknown"), KillTimer(a, 99) ? 0 : GetLastError());
    KillTimer(a, 1);
    KillTimer(b, 2);
    g_timerTicks = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 50, CountTick);
    Report(TEXT("ThreadTimerId"), DWORD(id));
    // Without a window the id given is ignored: a second timer, not the first one set again.
    const UINT_PTR second = SetTimer(nullptr, id, 100, CountTick);
    Report(TEXT("SecondThreadTimerId"), DWORD(second));
    return Loop();
}

int ModeSpin(WCHAR* arg)
{
    Spin(DWORD(_wtoi(arg)));
    return 5;
}

int ModeSleep(WCHAR* arg)
{
    Sleep(DWORD(_wtoi(arg)));
    Record(TEXT("slept"));
    return 0;
}

// A window with three children: 1 enabled, 2 captures the stylus, 3 disabled.
int ModeInput(WCHAR* arg)
{
    HWND top = MakeWindow(TEXT("Input"), WS_VISIBLE, 0, 26, 240, 268, nullptr, 0);
    MakeWindow(TEXT("one"), WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, top, 1);
    MakeWindow(TEXT("two"), WS_CHILD | WS_VISIBLE, 80, 0, 80, 80, top, 2);
    MakeWindow(TEXT("three"), WS_CHILD | WS_VISIBLE | WS_DISABLED, 160, 0, 80, 80, top, 3);
    return Loop();
}

// One window, "pad", that fills the screen below the taskbar as the screen turns and records taps.
int ModePad(WCHAR* arg)
{
    MakeWindow(TEXT("pad"), WS_VISIBLE, 0, 26, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN) - 26, nullptr, 0);
    return Loop();
}

// A child of the (non-activating) taskbar that records taps.
int ModeTaskbarChild(WCHAR* arg)
{
    HWND bar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    MakeWindow(TEXT("barchild"), WS_CHILD | WS_VISIBLE, 100, 0, 40, 26, bar, 0);
    return Loop();
}

// The registry API's documented behaviour; each check that holds sets one bit.
int ModeRegistry(WCHAR* arg)
{
    DWORD passed = 0;
    HKEY key;
    DWORD disposition = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ProbeReg\\Sub\\Deep"), 0, nullptr, 0, 0,
                    nullptr, &key, &disposition);
    if (disposition == REG_CREATED_NEW_KEY) passed |= 1;
    const WCHAR text[] = TEXT("Hello, registry");
    RegSetValueExW(key, TEXT("MixedCase"), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    BYTE small[4];
    DWORD size = sizeof small, type = 0;
    if (RegQueryValueExW(key, TEXT("mixedcase"), nullptr, &type, small, &size) == ERROR_MORE_DATA &&
        size == sizeof text && type == REG_SZ)
        passed |= 2;
    size = 0;
    if (RegQueryValueExW(key, TEXT("MIXEDCASE"), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size == sizeof text)
        passed |= 4;
    const BYTE blob[] = {1, 0, 2, 0, 0, 3};
    RegSetValueExW(key, TEXT("Blob"), 0, REG_BINARY, blob, sizeof blob);
    BYTE back[16];
    size = sizeof back;
    if (RegQueryValueExW(key, TEXT("blob"), nullptr, &type, back, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == sizeof blob && memcmp(back, blob, sizeof blob) == 0)
        passed |= 8;
    WCHAR name[8];
    DWORD chars = 3;
    if (RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_MORE_DATA)
        passed |= 16;
    RegCloseKey(key);
    HKEY top;
    RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("SOFTWARE\\probereg"), 0, 0, &top);
    if (RegDeleteKeyW(top, TEXT("sub")) == ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ProbeReg\\Sub\\Deep"), 0, 0, &key) ==
            ERROR_FILE_NOT_FOUND)
        passed |= 32;
    RegCloseKey(top);
    // A value that must survive a restart of the device.
    DWORD keep = 0x5EED;
    RegSetValueExW(g_report, TEXT("Kept"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&keep), 4);
    Report(TEXT("Registry"), passed);
    return 0;
}

// Cross-process calls to the window named by the argument, in nanoseconds per call, the
// median of five rounds of each, timed as the Wine anchor times them: SendMessageW round
// trips; GetWindowTextW of that window, which the server's shared record answers, and of
// a window whose title is longer than the record holds, which a server request answers
// (as Wine answers every such read); PostMessageW, the posting alone, and posting until
// the target has handled all.
int ModeBench(WCHAR* arg)
{
    HWND target = FindWindowW(TEXT("ProbeWindow"), arg);
    HWND longer = FindWindowW(TEXT("ProbeWindow"), kLongTitle);
    if (!target || !longer) return 1;
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    const int n = 20000;
    auto ns = [&](LONGLONG ticks) { return DWORD(ticks * 1000000000 / f.QuadPart / n); };
    DWORD send[5], text[5], asked[5], post[5], handled[5];
    WCHAR title[64];
    for (int round = 0; round < 5; ++round) {
        QueryPerformanceCounter(&a);
        for (int i = 0; i < n; ++i) SendMessageW(target, WM_USER + 7, i, 0);
        QueryPerformanceCounter(&b);
        send[round] = ns(b.QuadPart - a.QuadPart);
        QueryPerformanceCounter(&a);
        for (int i = 0; i < n; ++i) GetWindowTextW(target, title, 64);
        QueryPerformanceCounter(&b);
        text[round] = ns(b.QuadPart - a.QuadPart);
        QueryPerformanceCounter(&a);
        for (int i = 0; i < n; ++i) GetWindowTextW(longer, title, 64);
        QueryPerformanceCounter(&b);
        asked[round] = ns(b.QuadPart - a.QuadPart);
        QueryPerformanceCounter(&a);
        for (int i = 0; i < n; ++i) PostMessageW(target, WM_NULL, 0, 0);
        QueryPerformanceCounter(&b);
        SendMessageW(target, WM_NULL, 0, 0);   // the posted ones are handled before this
        LARGE_INTEGER c;
        QueryPerformanceCounter(&c);
        post[round] = ns(b.QuadPart - a.QuadPart);
        handled[round] = ns(c.QuadPart - a.QuadPart);
    }
    auto median = [](DWORD* v) {
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j)
                if (v[j] < v[i]) { DWORD t = v[i]; v[i] = v[j]; v[j] = t; }
        return v[2];
    };
    Report(TEXT("SendNs"), median(send));
    Report(TEXT("TextNs"), median(text));
    Report(TEXT("TextAskedNs"), median(asked));
    Report(TEXT("PostNs"), median(post));
    Report(TEXT("PostHandledNs"), median(handled));
    return 0;
}

// The time and the date as the device's locale writes them, and the errors of both.
int ModeFormats(WCHAR* arg)
{
    const SYSTEMTIME t = {2026, 12, 2, 22, 13, 5, 9, 0};
    WCHAR out[64];
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, out, 64);
    ReportText(TEXT("Time"), out);
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &t, nullptr, out, 64);
    ReportText(TEXT("LongDate"), out);
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, out, 64);
    ReportText(TEXT("ShortDate"), out);
    Report(TEXT("Needed"), DWORD(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, nullptr, 0)));
    DWORD errors = 0;
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, out, 3) == 0 &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        errors |= 1;
    SYSTEMTIME bad = t;
    bad.wHour = 24;
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, out, 64) == 0 &&
        GetLastError() == ERROR_INVALID_PARAMETER)
        errors |= 2;
    bad = t;
    bad.wMonth = 2;
    bad.wDay = 29;   // 2026 is no leap year
    if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, out, 64) == 0 &&
        GetLastError() == ERROR_INVALID_PARAMETER)
        errors |= 4;
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, &t, nullptr, out,
                       64) == 0 &&
        GetLastError() == ERROR_INVALID_FLAGS)
        errors |= 8;
    Report(TEXT("Errors"), errors);
    return 0;
}

// The process heap, thread-local slots, critical sections, the command line, file times
// in the device's zone and MulDiv; each check that holds sets one bit.
int ModeKernel(WCHAR* arg)
{
    DWORD passed = 0;
    HANDLE heap = GetProcessHeap();
    char* block = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 10));
    if (block && block[9] == 0 && HeapSize(heap, 0, block) == 10) passed |= 1;
    block = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 100));
    if (block && block[99] == 0 && HeapSize(heap, 0, block) == 100 &&
        !HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, block, 200) && HeapFree(heap, 0, block))
        passed |= 2;
    DWORD slot = TlsAlloc();
    int value = 7;
    if (slot != TLS_OUT_OF_INDEXES && TlsGetValue(slot) == nullptr &&
        GetLastError() == ERROR_SUCCESS && TlsSetValue(slot, &value) &&
        TlsGetValue(slot) == &value && TlsFree(slot)) {
        // Given out again, the slot starts empty.
        DWORD again = TlsAlloc();
        if (again == slot && TlsGetValue(again) == nullptr) passed |= 4;
        TlsFree(again);
    }
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);   // the owner may enter again
    BOOL inside = TryEnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    if (inside && TryEnterCriticalSection(&cs)) passed |= 8;
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    if (wcscmp(GetCommandLineW(), TEXT("kernel")) == 0) passed |= 16;
    FILETIME utc = {0, 0x01DC0000}, local, back;
    if (FileTimeToLocalFileTime(&utc, &local) && LocalFileTimeToFileTime(&local, &back) &&
        CompareFileTime(&back, &utc) == 0) {
        ULONGLONG a = (ULONGLONG(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
        ULONGLONG b = (ULONGLONG(local.dwHighDateTime) << 32) | local.dwLowDateTime;
        TIME_ZONE_INFORMATION zone;
        GetTimeZoneInformation(&zone);
        // The test sets the device two hours ahead of UTC: local = UTC - bias, 100 ns units.
        if (zone.Bias == -120 && LONGLONG(b - a) == 120LL * 600000000LL) passed |= 32;
    }
    if (MulDiv(7, 3, 2) == 11 && MulDiv(-7, 3, 2) == -11 && MulDiv(1, 1, 0) == -1 &&
        MulDiv(0x40000000, 8, 1) == -1)
        passed |= 64;
    Report(TEXT("Kernel"), passed);
    return 0;
}

// A second thread: counted by the device, waited for, its exit code, its own slots,
// a critical section it waits for in device time, its window gone with it.
int ModeThreads(WCHAR* arg)
{
    DWORD passed = 0;
    Shared s;
    InitializeCriticalSection(&s.cs);
    s.slot = TlsAlloc();
    int mine = 1;
    TlsSetValue(s.slot, &mine);
    EnterCriticalSection(&s.cs);
    const DWORD start = GetTickCount();
    DWORD tid = 0;
    HANDLE worker = CreateThread(nullptr, 0, Worker, &s, 0, &tid);
    if (worker && tid && tid != GetCurrentThreadId()) passed |= 1;
    DWORD code = 0;
    if (GetExitCodeThread(worker, &code) && code == STILL_ACTIVE) passed |= 2;
    Sleep(50);
    s.guarded = 1;
    LeaveCriticalSection(&s.cs);
    if (WaitForSingleObject(worker, INFINITE) == WAIT_OBJECT_0) passed |= 4;
    if (GetExitCodeThread(worker, &code) && code == 42) passed |= 8;
    if (s.seenInside == 1 && s.enteredAt - start == 50 && GetTickCount() - start == 150)
        passed |= 16;
    if (s.slotEmpty && TlsGetValue(s.slot) == &mine) passed |= 32;
    if (s.window && !IsWindow(s.window)) passed |= 64;
    HANDLE quitter = CreateThread(nullptr, 0, Quitter, nullptr, 0, nullptr);
    if (WaitForSingleObject(quitter, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeThread(quitter, &code) && code == 7)
        passed |= 128;
    if (!CreateThread(nullptr, 0, Quitter, nullptr, CREATE_SUSPENDED, nullptr) &&
        GetLastError() == ERROR_NOT_SUPPORTED)
        passed |= 256;
    // The thread handle CreateProcessW gives is the main thread's: it ends with the process.
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(TEXT("\\Tests\\probe.exe"), TEXT("exit 3"), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, nullptr, &pi) &&
        WaitForSingleObject(pi.hThread, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeThread(pi.hThread, &code) && code == 3)
        passed |= 512;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(worker);
    CloseHandle(quitter);
    DeleteCriticalSection(&s.cs);
    Report(TEXT("Threads"), passed);
    return 0;
}

// The number the argument is registered as, and the table's rules.
int ModeNames(WCHAR* arg)
{
    const UINT id = RegisterWindowMessageW(arg);
    Report(TEXT("Registered"), id);
    DWORD passed = 0;
    WCHAR upper[64];
    wcscpy(upper, arg);
    _wcsupr(upper);
    if (RegisterWindowMessageW(upper) == id && RegisterClipboardFormatW(arg) == id) passed |= 1;
    const UINT other = RegisterClipboardFormatW(TEXT("Probe Other Format"));
    if (other >= 0xC000 && other != id) passed |= 2;
    if (RegisterWindowMessageW(TEXT("")) == 0 && GetLastError() == ERROR_INVALID_PARAMETER)
        passed |= 4;
    WCHAR tooLong[300];
    for (int i = 0; i < 299; ++i) tooLong[i] = 'x';
    tooLong[299] = 0;
    if (RegisterWindowMessageW(tooLong) == 0) passed |= 8;
    Report(TEXT("Names"), passed);
    return 0;
}

// A window whose title holds a surrogate without its partner, as any program may set.
int ModeSurrogate(WCHAR* arg)
{
    const WCHAR title[] = {'A', 0xD800, 'B', 0};
    MakeWindow(title, WS_VISIBLE, 0, 26, 100, 100, nullptr, 0);
    return Loop();
}

// Tells the taskbar it is destroyed, which it is not, and asks it to repaint.
int ModeNotifyDestroy(WCHAR* arg)
{
    HWND bar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    SendNotifyMessageW(bar, WM_DESTROY, 0, 0);
    InvalidateRect(bar, nullptr, FALSE);
    return 0;
}

int ModeStatics(WCHAR* arg)
{
    g_exitWitness.hwnd = MakeWindow(TEXT("Witness"), 0, 0, 0, 1, 1, nullptr, 0);
    return 5;
}

int ModeExit(WCHAR* arg) { return _wtoi(arg); }

// Turns the screen as a program does, to the DMDO_ value given, and reports the orientations the
// display offers ("Offered"), the angle before and after ("Before", "After", asked with
// CDS_TEST), the call's result ("Result"), the screen's width and height after, and what its
// window heard. Exits with 0.
int ModeRotate(WCHAR* arg)
{
    HWND window = MakeWindow(TEXT("Turner"), 0, 0, 0, 10, 10, nullptr, 0);
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYQUERYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    Report(TEXT("Offered"), mode.dmDisplayOrientation);
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = 99;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    Report(TEXT("Before"), mode.dmDisplayOrientation);
    mode.dmDisplayOrientation = DWORD(_wtoi(arg));
    Report(TEXT("Result"), DWORD(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr)));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    mode.dmDisplayOrientation = 99;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    Report(TEXT("After"), mode.dmDisplayOrientation);
    Report(TEXT("Width"), DWORD(GetSystemMetrics(SM_CXSCREEN)));
    Report(TEXT("Height"), DWORD(GetSystemMetrics(SM_CYSCREEN)));
    DestroyWindow(window);
    return 0;
}

// Two windows through a turn to 90 degrees and back: "Full" at full-screen position (the work
// area, less 26 pixels at the bottom for a soft-key bar) and "Popup", a small window at 20,60.
// Reports each window's rectangle after each turn (Full90, Full0, Popup90, Popup0) and the
// client size its last WM_SIZE gave (SizeFull90, SizeFull0, SizePopup...; 0 for none).
int ModeFitTurn(WCHAR*)
{
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND full = MakeWindow(TEXT("Full"), WS_POPUP | WS_VISIBLE, area.left, area.top,
                           area.right - area.left, area.bottom - area.top - 26, nullptr, 0);
    HWND popup = MakeWindow(TEXT("Popup"), WS_POPUP | WS_VISIBLE, 20, 60, 100, 80, nullptr, 0);
    auto turn = [&](DWORD dmdo, LPCWSTR angle) {
        Report(TEXT("SizeFull"), 0);
        Report(TEXT("SizePopup"), 0);
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = dmdo;
        ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const struct { HWND hwnd; LPCWSTR name; } windows[] = {{full, TEXT("Full")},
                                                               {popup, TEXT("Popup")}};
        for (const auto& w : windows) {
            WCHAR name[32], from[32];
            RECT r = {};
            GetWindowRect(w.hwnd, &r);
            wsprintfW(name, TEXT("%s%s"), w.name, angle);
            ReportRect(name, r);
            DWORD size = 0, type = 0, bytes = sizeof size;
            wsprintfW(from, TEXT("Size%s"), w.name);
            RegQueryValueExW(g_report, from, nullptr, &type, reinterpret_cast<BYTE*>(&size), &bytes);
            wsprintfW(name, TEXT("Size%s%s"), w.name, angle);
            Report(name, size);
        }
    };
    turn(DMDO_90, TEXT("90"));
    turn(DMDO_0, TEXT("0"));
    DestroyWindow(popup);
    DestroyWindow(full);
    return 0;
}

// The work area through a turn to the DMDO_ value in arg: as the shell left it, as a window hears
// the turn, after it; then a strip of 20 pixels at the bottom kept for the program, which the turn
// back keeps; rectangles that are refused; the whole screen for a null rectangle.
int ModeWorkArea(WCHAR* arg)
{
    HWND window = MakeWindow(TEXT("Worker"), 0, 0, 0, 10, 10, nullptr, 0);
    auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    auto turn = [&](DWORD dmdo) {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = dmdo;
        LONG result = ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
        pump();
        return result;
    };
    ReportWorkArea(TEXT("BootArea"));
    Report(TEXT("NoRect"), SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0) ? 0
                                                                                 : GetLastError());
    Report(TEXT("Turn"), DWORD(turn(DWORD(_wtoi(arg)))));
    ReportWorkArea(TEXT("TurnedArea"));
    Report(TEXT("Width"), DWORD(GetSystemMetrics(SM_CXSCREEN)));
    Report(TEXT("Height"), DWORD(GetSystemMetrics(SM_CYSCREEN)));

    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT mine = area;
    mine.bottom -= 20;
    Report(TEXT("Set"), SystemParametersInfoW(SPI_SETWORKAREA, 0, &mine, SPIF_SENDCHANGE)
                            ? 0 : GetLastError());
    pump();
    ReportWorkArea(TEXT("SetArea"));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const RECT outside = {0, 0, width + 1, height}, empty = {10, 10, 10, 20},
               negative = {-1, 0, width, height};
    DWORD refused = 0;
    for (const RECT& bad : {outside, empty, negative})
        refused = refused * 1000 + (SystemParametersInfoW(SPI_SETWORKAREA, 0, const_cast<RECT*>(&bad),
                                                          0) ? 0 : GetLastError());
    Report(TEXT("Refused"), refused);
    ReportWorkArea(TEXT("KeptArea"));
    turn(DMDO_0);
    ReportWorkArea(TEXT("BackArea"));
    SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0);
    ReportWorkArea(TEXT("WholeArea"));

    WCHAR platform[32] = {};
    ReportText(TEXT("Platform"),
               SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platform, platform, 0)
                   ? platform : TEXT("-"));
    Report(TEXT("ShortBuffer"), SystemParametersInfoW(SPI_GETPLATFORMTYPE, 4, platform, 0)
                                    ? 0 : GetLastError());
    Report(TEXT("Unknown"), SystemParametersInfoW(0xFFFF, 0, &area, 0) ? 0 : GetLastError());
    DestroyWindow(window);
    return 0;
}

// The modes, by the first word of the command line; each gets the rest of the line.
const struct {
    const WCHAR* name;
    int (*run)(WCHAR* arg);
} kModes[] = {
    {TEXT("listen"), ModeListen},
    {TEXT("knock"), ModeKnock},
    {TEXT("window"), ModeWindow},
    {TEXT("setlocaltime"), ModeSetLocalTime},
    {TEXT("copydata"), ModeCopyData},
    {TEXT("ping"), ModePing},
    {TEXT("hangsend"), ModeHangSend},
    {TEXT("timer"), ModeTimer},
    {TEXT("order"), ModeOrder},
    {TEXT("timers"), ModeTimers},
    {TEXT("spin"), ModeSpin},
    {TEXT("sleep"), ModeSleep},
    {TEXT("input"), ModeInput},
    {TEXT("taskbarchild"), ModeTaskbarChild},
    {TEXT("registry"), ModeRegistry},
    {TEXT("bench"), ModeBench},
    {TEXT("formats"), ModeFormats},
    {TEXT("kernel"), ModeKernel},
    {TEXT("threads"), ModeThreads},
    {TEXT("names"), ModeNames},
    {TEXT("surrogate"), ModeSurrogate},
    {TEXT("notifydestroy"), ModeNotifyDestroy},
    {TEXT("statics"), ModeStatics},
    {TEXT("exit"), ModeExit},
    {TEXT("rotate"), ModeRotate},
    {TEXT("workarea"), ModeWorkArea},
    {TEXT("pad"), ModePad},
    {TEXT("fitturn"), ModeFitTurn},
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    g_instance = instance;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Probe"), 0, nullptr, 0, 0, nullptr, &g_report,
                    nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ProbeWindow");
    RegisterClassW(&wc);

    // The first word of the command line is the mode, the second its argument.
    WCHAR line[256];
    wcsncpy(line, commandLine, 255);
    line[255] = 0;
    WCHAR* space = wcschr(line, u' ');
    WCHAR* arg = space ? space + 1 : line + wcslen(line);
    if (space) *space = 0;
    wcsncpy(g_arg, line, 63);

    for (const auto& mode : kModes)
        if (wcscmp(line, mode.name) == 0) return mode.run(arg);
    return 100;
}
