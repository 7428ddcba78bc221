// A device program that takes all it can of one of the device's resources, for the tests of the
// device's limits. Its command line names the resource and how much; it reports how much it got
// and the error that stopped it under HKEY_CURRENT_USER\Software\Hog, then stays running with
// what it took until it is told to quit (WM_CLOSE to any of its windows, or WM_QUIT).
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

HKEY g_report;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LRESULT CALLBACK HogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int Loop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return int(msg.wParam);
}

// Top-level windows, hidden, until the device refuses one.
int Windows(DWORD count, HINSTANCE instance)
{
    DWORD made = 0, error = 0;
    for (; made < count; ++made) {
        if (!CreateWindowExW(0, TEXT("HogWindow"), TEXT("Hog"), 0, 0, 0, 10, 10, nullptr,
                             nullptr, instance, nullptr)) {
            error = GetLastError();
            break;
        }
    }
    Report(TEXT("Windows"), made);
    Report(TEXT("WindowsError"), error);
    // What EnumWindows finds of them.
    DWORD seen = 0;
    BOOL listed = EnumWindows([](HWND, LPARAM p) -> BOOL {
        ++*reinterpret_cast<DWORD*>(p);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&seen));
    Report(TEXT("Enumerated"), listed ? seen : 0);
    return Loop();
}

// Values of `kilobytes` each in one key, until the device refuses one.
int Values(DWORD count, DWORD kilobytes)
{
    HKEY key;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\HogValues"), 0, nullptr, 0, 0, nullptr,
                    &key, nullptr);
    BYTE* data = static_cast<BYTE*>(malloc(size_t(kilobytes) * 1024 + 1));
    memset(data, 0x5A, size_t(kilobytes) * 1024);
    DWORD made = 0, error = 0;
    for (; made < count; ++made) {
        WCHAR name[16];
        wsprintfW(name, TEXT("v%u"), made);
        LONG rc = RegSetValueExW(key, name, 0, REG_BINARY, data, kilobytes * 1024);
        if (rc != ERROR_SUCCESS) {
            error = DWORD(rc);
            break;
        }
    }
    free(data);
    RegCloseKey(key);
    Report(TEXT("Values"), made);
    Report(TEXT("ValuesError"), error);
    return 0;
}

// Subkeys of one key, until the device refuses one.
int Keys(DWORD count)
{
    HKEY top;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\HogKeys"), 0, nullptr, 0, 0, nullptr, &top,
                    nullptr);
    DWORD made = 0, error = 0;
    for (; made < count; ++made) {
        WCHAR name[16];
        wsprintfW(name, TEXT("k%u"), made);
        HKEY sub;
        LONG rc = RegCreateKeyExW(top, name, 0, nullptr, 0, 0, nullptr, &sub, nullptr);
        if (rc != ERROR_SUCCESS) {
            error = DWORD(rc);
            break;
        }
        RegCloseKey(sub);
    }
    RegCloseKey(top);
    Report(TEXT("Keys"), made);
    Report(TEXT("KeysError"), error);
    return 0;
}

// Closes every handle value it can guess: the device must refuse the ones it does not own.
int CloseOthers()
{
    DWORD closed = 0;
    for (DWORD h = 0x100; h < 0x4000; ++h)
        if (CloseHandle(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(h)))) ++closed;
    Report(TEXT("Closed"), closed);
    return 0;
}

// Never reads its messages again once its window is up: a peer that hangs.
int Hang(HINSTANCE instance, LPCWSTR className)
{
    CreateWindowExW(0, className, TEXT("Hung"), WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr,
                    instance, nullptr);
    Report(TEXT("Hanging"), 1);
    for (;;) Sleep(INFINITE);
}

// Greets the device on connections of its own under thread ids it does not have (the ids the
// next programs' threads will get), as a program that wants to keep them out would.
int Squat()
{
    const char* path = getenv("PPC_SOCKET");
    const char* token = getenv("PPC_TOKEN");
    if (!path || !token) return 1;
    const unsigned long long key = strtoull(token, nullptr, 10);
    DWORD taken = 0;
    for (unsigned i = 1; i <= 200; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
        unsigned char packet[28] = {};
        const unsigned length = 20, version = 1, pid = unsigned(getpid()), tid = pid + i;
        const unsigned short op = 1;
        memcpy(packet, &length, 4);
        memcpy(packet + 4, &op, 2);
        memcpy(packet + 8, &version, 4);
        memcpy(packet + 12, &key, 8);
        memcpy(packet + 20, &pid, 4);
        memcpy(packet + 24, &tid, 4);
        unsigned char reply[12] = {};
        if (write(fd, packet, sizeof packet) != ssize_t(sizeof packet)) break;
        size_t got = 0;
        while (got < sizeof reply) {
            ssize_t n = read(fd, reply + got, sizeof reply - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        unsigned error = 1;
        if (got == sizeof reply) memcpy(&error, reply + 8, 4);
        if (error == 0) ++taken;   // the connection stays open, holding the id
        else close(fd);
    }
    Report(TEXT("Squatted"), taken);
    return Loop();
}

// Busy without end, never waiting in the device, until HKCU\Software\Hog "Stop" is set.
int Spin()
{
    for (;;) {
        DWORD stop = 0, size = sizeof stop;
        if (RegQueryValueExW(g_report, TEXT("Stop"), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&stop), &size) == ERROR_SUCCESS && stop)
            return 0;
    }
}

// What a mode gets of the command line: the two words after its name, as numbers and as text.
struct HogArgs {
    HINSTANCE instance;
    DWORD n, m;
    LPWSTR second;
};

// The modes, by the first word of the command line.
const struct {
    const WCHAR* name;
    int (*run)(const HogArgs& a);
} kModes[] = {
    {TEXT("windows"), [](const HogArgs& a) { return Windows(a.n, a.instance); }},
    {TEXT("values"), [](const HogArgs& a) { return Values(a.n, a.m); }},
    {TEXT("keys"), [](const HogArgs& a) { return Keys(a.n); }},
    {TEXT("spin"), [](const HogArgs&) { return Spin(); }},
    {TEXT("squat"), [](const HogArgs&) { return Squat(); }},
    {TEXT("closeothers"), [](const HogArgs&) { return CloseOthers(); }},
    {TEXT("hang"),
     [](const HogArgs& a) { return Hang(a.instance, a.second ? a.second : TEXT("HogWindow")); }},
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Hog"), 0, nullptr, 0, 0, nullptr,
                    &g_report, nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HogProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("HogWindow");
    RegisterClassW(&wc);

    WCHAR line[256];
    wcsncpy(line, commandLine, 255);
    line[255] = 0;
    LPWSTR arg = wcschr(line, ' ');
    LPWSTR arg2 = nullptr;
    if (arg) {
        *arg++ = 0;
        arg2 = wcschr(arg, ' ');
        if (arg2) *arg2++ = 0;
    }
    const HogArgs a{instance, arg ? DWORD(_wtoi(arg)) : 0, arg2 ? DWORD(_wtoi(arg2)) : 0, arg2};
    for (const auto& mode : kModes)
        if (wcscmp(line, mode.name) == 0) return mode.run(a);
    return 100;
}
