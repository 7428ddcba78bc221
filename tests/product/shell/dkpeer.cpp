// A device program that stands in for a first dknob that is still starting: it holds the
// single-instance mutex and gives the system taskbar hidden children with the names on its
// command line. It counts the toggle messages its children receive under
// HKEY_CURRENT_USER\Software\DKPeer "Toggles", and quits when a child gets WM_CLOSE.
#include <windows.h>

namespace {

const UINT kToggleTaskBar = WM_USER + 200;
HKEY g_report;
DWORD g_toggles;

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kToggleTaskBar:
        ++g_toggles;
        RegSetValueExW(g_report, TEXT("Toggles"), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&g_toggles), sizeof(g_toggles));
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, TEXT("MxDeftKnobMutex"));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 2;
    DWORD disposition;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKPeer"), 0, nullptr, 0, 0, nullptr,
                    &g_report, &disposition);
    RegSetValueExW(g_report, TEXT("Toggles"), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&g_toggles), sizeof(g_toggles));

    WNDCLASSW wc = {};
    wc.lpfnWndProc = ChildProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("DKPeerChild");
    RegisterClassW(&wc);

    // The names are separated by '|', so that they may hold spaces.
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    WCHAR names[256];
    lstrcpynW(names, commandLine ? commandLine : TEXT(""), 256);
    for (WCHAR* name = names; taskbar && *name;) {
        WCHAR* end = name;
        while (*end && *end != '|') ++end;
        bool last = *end == 0;
        *end = 0;
        CreateWindowExW(0, TEXT("DKPeerChild"), name, WS_CHILD, 0, 0, 10, 10, taskbar, nullptr,
                        instance, nullptr);
        if (last) break;
        name = end + 1;
    }

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    CloseHandle(mutex);
    return 0;
}
