// Owner: the "Owner Information" settings page. Like every settings page it has the OK button
// in its caption (WS_EX_CAPTIONOKBTN): OK (IDOK) stores the name and closes the page. WM_CLOSE
// closes it without storing; Ctrl+Q is not a settings page's key and is ignored.
//
// The name lives in HKEY_CURRENT_USER\ControlPanel\Owner, value "Name".
#include <windows.h>

#include "common/Window.h"
#include "resource.h"

namespace {

constexpr WCHAR kClassName[] = TEXT("OwnerPage");
constexpr WCHAR kTitle[] = TEXT("Owner Information");
constexpr WCHAR kKey[] = TEXT("ControlPanel\\Owner");
constexpr WCHAR kNameValue[] = TEXT("Name");
constexpr int kNameEdit = 100;
constexpr int kNameLimit = 64;

int g_scale = 1;
HWND g_name = nullptr;

void LoadName()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &key) != ERROR_SUCCESS) return;
    WCHAR name[kNameLimit + 1] = {};
    DWORD type = 0, size = sizeof(name) - sizeof(WCHAR);   // room left for a terminator
    if (RegQueryValueExW(key, kNameValue, nullptr, &type, reinterpret_cast<BYTE*>(name),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        SetWindowTextW(g_name, name);
    RegCloseKey(key);
}

void SaveName()
{
    WCHAR name[kNameLimit + 1] = {};
    int length = GetWindowTextW(g_name, name, kNameLimit + 1);
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kNameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   DWORD((length + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        int s = g_scale;
        CreateWindowExW(0, TEXT("STATIC"), TEXT("Name:"), WS_CHILD | WS_VISIBLE | SS_LEFT,
                        6 * s, 10 * s, 50 * s, 18 * s, hwnd, nullptr, nullptr, nullptr);
        g_name = CreateWindowExW(0, TEXT("EDIT"), TEXT(""),
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 60 * s,
                                 8 * s, 170 * s, 20 * s, hwnd,
                                 reinterpret_cast<HMENU>(kNameEdit), nullptr, nullptr);
        if (!g_name) return -1;
        SendMessageW(g_name, EM_LIMITTEXT, kNameLimit, 0);
        LoadName();
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) SetFocus(g_name);
        return 0;
    case WM_CTLCOLORSTATIC:   // the label sits on the page's white, not on a button face
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            SaveName();
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    g_scale = programs::ScreenScale();
    HWND hwnd = programs::CreateMainWindow(
        instance, {WindowProc, kClassName, IDI_OWNER, GetSysColorBrush(COLOR_WINDOW)}, kTitle,
        WS_EX_CAPTIONOKBTN);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    return programs::RunMessageLoop();
}
