// A device program that stands in for a running dknob's task bar window when the setup library
// removes the program: a child of the system taskbar with the name the test gives, recording
// under HKEY_CURRENT_USER\Software\DKBarStandIn what reaches it:
//
//   dkbarstandin quit|stay|freeze NAME
//
// "Messages" lists "1225@T" for the quit request and "16@T" for WM_CLOSE, T the device's tick
// count, separated by commas; "ProgramThere" is 1 when dknob.exe was still installed at the
// quit request. With quit it ends on the quit request, as dknob does; with stay it ends only on
// WM_CLOSE; with freeze it makes its window and then waits for an event nobody sets, reading no
// message again, as a program stuck on a lock does: only the end of its process ends it.
#include <windows.h>

#include <string>

namespace {

const UINT kQuitRequest = WM_USER + 201;
HKEY g_report;
bool g_quitOnRequest;
std::u16string g_messages;

std::u16string Number(DWORD value)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value);
    return digits;
}

void Record(UINT msg)
{
    if (!g_messages.empty()) g_messages += u",";
    g_messages += Number(msg) + u"@" + Number(GetTickCount());
    RegSetValueExW(g_report, TEXT("Messages"), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(g_messages.c_str()),
                   DWORD((g_messages.size() + 1) * sizeof(WCHAR)));
}

LRESULT CALLBACK BarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kQuitRequest: {
        Record(msg);
        DWORD there = GetFileAttributesW(TEXT("\\Program Files\\Deft Knob\\dknob.exe")) !=
                      INVALID_FILE_ATTRIBUTES;
        RegSetValueExW(g_report, TEXT("ProgramThere"), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&there), sizeof(there));
        if (g_quitOnRequest) PostQuitMessage(0);
        return 0;
    }
    case WM_CLOSE:
        Record(msg);
        PostQuitMessage(0);
        break;   // the default handling destroys the window
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::u16string line = commandLine ? commandLine : u"";
    size_t space = line.find(u' ');
    if (space == std::u16string::npos) return 2;
    g_quitOnRequest = line.substr(0, space) == u"quit";
    const std::u16string name = line.substr(space + 1);

    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKBarStandIn"), 0, nullptr, 0, 0,
                        nullptr, &g_report, &disposition) != ERROR_SUCCESS)
        return 1;
    RegSetValueExW(g_report, TEXT("Messages"), 0, REG_SZ, reinterpret_cast<const BYTE*>(u""),
                   sizeof(WCHAR));

    WNDCLASSW wc = {};
    wc.lpfnWndProc = BarProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("DKBarStandIn");
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    if (!RegisterClassW(&wc) || !taskbar ||
        !CreateWindowExW(0, TEXT("DKBarStandIn"), name.c_str(), WS_CHILD, 0, 0, 10, 10, taskbar,
                         nullptr, instance, nullptr))
        return 1;

    if (line.substr(0, space) == u"freeze") {
        WaitForSingleObject(CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
        return 3;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
