// A program for the StartUp folder in the soft-reset test. Each start adds one to the "Runs"
// value of HKEY_CURRENT_USER\Software\InstallerTest\Reset and writes its process id to "Pid";
// then it stays running (an invisible window and a message loop) until the device ends it.
#include <windows.h>

namespace {

constexpr WCHAR kKey[] = TEXT("Software\\InstallerTest\\Reset");

void CountThisStart()
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    DWORD runs = 0, size = sizeof runs, type = 0;
    if (RegQueryValueExW(key, TEXT("Runs"), nullptr, &type, reinterpret_cast<BYTE*>(&runs),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        runs = 0;
    ++runs;
    DWORD pid = GetCurrentProcessId();
    RegSetValueExW(key, TEXT("Runs"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&runs),
                   sizeof runs);
    RegSetValueExW(key, TEXT("Pid"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pid), sizeof pid);
    RegCloseKey(key);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    CountThisStart();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("StartMark");
    RegisterClassW(&wc);
    CreateWindowExW(0, TEXT("StartMark"), TEXT("StartMark"), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                    instance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
