#include "fake_platform.h"

#include "shell/WindowObject.h"
#include "registry/roots.h"

#include <cstring>

namespace fake {

namespace {

Platform& Scene()
{
    static Platform platform;
    return platform;
}

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

// The root's short name in lower case ("hklm"): how the scene's registry paths begin.
std::u16string RootName(HKEY root)
{
    const uintptr_t n = reinterpret_cast<uintptr_t>(root) - reg::kRootHandleBase;
    if (n >= uintptr_t(reg::kRootCount)) return u"?";
    return Lower(std::u16string(reg::kRoots[n].brief));
}

// Open keys are indexes into this list, offset so that they never look like a root.
std::vector<std::u16string>& OpenKeys()
{
    static std::vector<std::u16string> keys;
    return keys;
}

HDC ScreenDc() { return reinterpret_cast<HDC>(uintptr_t(0x5C)); }

}  // namespace

Platform& Device() { return Scene(); }

void Reset()
{
    Scene() = Platform();
    OpenKeys().clear();
}

void SetValue(HKEY root, const std::u16string& key, const std::u16string& name, DWORD type,
              const std::vector<BYTE>& data)
{
    Scene().registry[RootName(root) + u"\\" + Lower(key)][Lower(name)] = {type, data};
}

void SetDword(HKEY root, const std::u16string& key, const std::u16string& name, DWORD value)
{
    std::vector<BYTE> data(4);
    std::memcpy(data.data(), &value, 4);
    SetValue(root, key, name, REG_DWORD, data);
}

}  // namespace fake

using fake::Scene;

extern "C" {

// ---- registry -------------------------------------------------------------------------------

LONG WINAPI RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    ++Scene().keysOpened;
    std::u16string path = fake::RootName(root) + u"\\" + fake::Lower(subKey ? subKey : u"");
    if (!Scene().registry.count(path)) return ERROR_FILE_NOT_FOUND;
    fake::OpenKeys().push_back(path);
    *result = reinterpret_cast<HKEY>(uintptr_t(0x1000 + fake::OpenKeys().size() - 1));
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                             LPDWORD size)
{
    size_t index = reinterpret_cast<uintptr_t>(key) - 0x1000;
    if (index >= fake::OpenKeys().size()) return ERROR_INVALID_HANDLE;
    auto& values = Scene().registry[fake::OpenKeys()[index]];
    auto found = values.find(fake::Lower(name ? name : u""));
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    const auto& value = found->second;
    if (type) *type = value.type;
    if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD needed = DWORD(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY) { return ERROR_SUCCESS; }

// ---- version, time, locale --------------------------------------------------------------------

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info)
{
    info->dwMajorVersion = Scene().osMajor;
    info->dwMinorVersion = Scene().osMinor;
    return TRUE;
}

void WINAPI GetLocalTime(LPSYSTEMTIME now)
{
    *now = SYSTEMTIME{};
    now->wYear = 2007;
    now->wMonth = 9;
    now->wDay = 12;
    now->wHour = Scene().hour;
    now->wMinute = Scene().minute;
}

int WINAPI GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size)
{
    if (type != LOCALE_ITIME || size < 2) return 0;
    data[0] = Scene().clock24 ? u'1' : u'0';
    data[1] = 0;
    return 2;
}

// ---- power ------------------------------------------------------------------------------------

BOOL WINAPI GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL update)
{
    ++Scene().powerPolls;
    Scene().powerUpdateAsked = update;
    if (Scene().powerFails) return FALSE;
    *status = Scene().power;
    return TRUE;
}

// ---- windows ----------------------------------------------------------------------------------

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR)
{
    if (Scene().taskbar && className && std::u16string(className) == u"HHTaskBar")
        return Scene().taskbar;
    return nullptr;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!hwnd || hwnd != Scene().taskbar) return FALSE;
    *rect = Scene().taskbarClient;
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return Scene().foreground; }
HWND WINAPI GetDesktopWindow(void) { return Scene().desktop; }

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    Scene().moves.push_back({hwnd, x, y, width, height, repaint, Scene().windowCalls++});
    return hwnd != nullptr;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    Scene().invalidations.push_back(
        {hwnd, rect == nullptr, erase, rect ? *rect : RECT{}, Scene().windowCalls++});
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int command)
{
    Scene().shown.push_back({hwnd, command});
    return TRUE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    Scene().enabled[hwnd] = enable;
    return TRUE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    auto found = Scene().enabled.find(hwnd);
    return hwnd && found != Scene().enabled.end() && found->second;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    if (index != GWLP_USERDATA) return 0;
    LONG_PTR old = Scene().userData[hwnd];
    Scene().userData[hwnd] = value;
    return old;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index)
{
    if (index != GWLP_USERDATA) return 0;
    auto found = Scene().userData.find(hwnd);
    return found == Scene().userData.end() ? 0 : found->second;
}

LRESULT WINAPI DefWindowProcW(HWND, UINT msg, WPARAM, LPARAM)
{
    Scene().defaultHandled.push_back(msg);
    return 0;
}

// As the window manager does: the window's procedure gets WM_DESTROY before the window goes.
BOOL WINAPI DestroyWindow(HWND hwnd)
{
    Scene().destroyed.push_back(hwnd);
    SharedWindowProc(hwnd, WM_DESTROY, 0, 0);
    return TRUE;
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC)
{
    Scene().timersSet.push_back({hwnd, id});
    Scene().timerPeriods.push_back(period);
    return id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    Scene().timersKilled.push_back({hwnd, id});
    return TRUE;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Scene().posted.push_back({hwnd, msg, wp, lp});
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd)
{
    HWND previous = Scene().capture;
    Scene().capture = hwnd;
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    Scene().capture = nullptr;
    return TRUE;
}

HANDLE WINAPI LoadImageW(HINSTANCE, LPCWSTR, UINT, int, int, UINT) { return nullptr; }
HBITMAP WINAPI LoadBitmapW(HINSTANCE, LPCWSTR) { return nullptr; }

int WINAPI GetSystemMetrics(int index)
{
    return index == SM_CXSCREEN ? Scene().screenWidth : 0;
}

DWORD WINAPI GetSysColor(int index)
{
    Scene().sysColorIndexes.push_back(index);
    return Scene().sysColors[index & ~SYS_COLOR_INDEX_FLAG];
}

// ---- drawing ----------------------------------------------------------------------------------

HDC WINAPI GetDC(HWND hwnd) { return hwnd ? nullptr : fake::ScreenDc(); }
int WINAPI ReleaseDC(HWND, HDC) { return 1; }

int WINAPI GetDeviceCaps(HDC, int index)
{
    return index == LOGPIXELSX ? Scene().dpi : 0;
}

BOOL WINAPI GetTextExtentExPointW(HDC, LPCWSTR text, int length, int, LPINT, LPINT, LPSIZE size)
{
    Scene().measured.push_back(std::u16string(text, size_t(length)));
    size->cx = length * Scene().charWidth;
    size->cy = 13;
    return TRUE;
}

BOOL WINAPI GradientFill(HDC, PTRIVERTEX vertices, ULONG count, PVOID mesh, ULONG meshes,
                         ULONG mode)
{
    const GRADIENT_RECT* rect = static_cast<const GRADIENT_RECT*>(mesh);
    if (count != 2 || meshes != 1 || rect->UpperLeft != 0 || rect->LowerRight != 1) return FALSE;
    Scene().fills.push_back({vertices[0], vertices[1], mode});
    return TRUE;
}

int WINAPI FillRect(HDC, const RECT*, HBRUSH brush)
{
    Scene().rectFills.push_back(brush);
    return 1;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour)
{
    Scene().brushesCreated.push_back(colour);
    return reinterpret_cast<HBRUSH>(uintptr_t(0xB000 + Scene().brushesCreated.size()));
}

BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    Scene().objectsDeleted.push_back(object);
    return TRUE;
}

}  // extern "C"
