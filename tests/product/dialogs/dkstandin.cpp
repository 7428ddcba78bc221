// Stand-ins that record what dknob's dictionary lookup does to other programs, under
// HKEY_CURRENT_USER\Software\DKStandIn:
//
//   dkstandin [dictionary] a dictionary (also with no command line, as dknob starts it by its
//                          stored path): its window has the class "WCE_VelmoraQuickLookup" and
//                          the title "DKDictionary". At start it copies the dictionary's
//                          "StartWord" value to "StartWord" (or writes "(none)") and adds one to
//                          "Starts". Each WM_COPYDATA adds one to "Copies" and writes "WParam",
//                          "DwData", "CbData" and "Word" (the data as UTF-16 text of cbData
//                          bytes, up to a NUL).
//   dkstandin forms        a program "DKForms" whose frame holds a panel that holds a window of
//                          class "asform" with the focus. "Events" lists what reaches the asform
//                          window: "C" for a key down of C with Ctrl held, "cmd:W:L" for a
//                          WM_COMMAND, separated by spaces.
#include <windows.h>

#include <string>

namespace {

const WCHAR kReportKey[] = TEXT("Software\\DKStandIn");
HKEY g_report;
HWND g_focus;

void ReportDword(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

void ReportText(LPCWSTR name, const std::u16string& text)
{
    RegSetValueExW(g_report, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
}

DWORD ReadDword(LPCWSTR name)
{
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegQueryValueExW(g_report, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

std::u16string Number(unsigned long long value)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value);
    return digits;
}

std::u16string g_events;

void AddEvent(const std::u16string& event)
{
    g_events += g_events.empty() ? event : u" " + event;
    ReportText(TEXT("Events"), g_events);
}

LRESULT CALLBACK DictionaryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        ReportDword(TEXT("Copies"), ReadDword(TEXT("Copies")) + 1);
        ReportDword(TEXT("WParam"), DWORD(wp));
        ReportDword(TEXT("DwData"), DWORD(data->dwData));
        ReportDword(TEXT("CbData"), data->cbData);
        const WCHAR* text = static_cast<const WCHAR*>(data->lpData);
        std::u16string word;
        for (DWORD i = 0; text && i < data->cbData / sizeof(WCHAR) && text[i]; ++i)
            word += text[i];
        ReportText(TEXT("Word"), word);
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormsPageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_KEYDOWN && wp == 'C' && GetKeyState(VK_CONTROL) < 0) AddEvent(u"C");
    if (msg == WM_COMMAND) AddEvent(u"cmd:" + Number(wp) + u":" + Number(lp));
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FormsFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && g_focus) SetFocus(g_focus);
        return 0;
    case WM_SETFOCUS:
        if (g_focus) SetFocus(g_focus);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool Register(HINSTANCE instance, LPCWSTR name, WNDPROC proc)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

bool StartDictionary(HINSTANCE instance)
{
    ReportDword(TEXT("Starts"), ReadDword(TEXT("Starts")) + 1);
    std::u16string startWord = u"(none)";
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Velmora\\lexicard\\settings"), 0, 0,
                      &key) == ERROR_SUCCESS) {
        WCHAR word[128] = {};
        DWORD size = sizeof(word) - sizeof(WCHAR), type = 0;
        if (RegQueryValueExW(key, TEXT("StartWord"), nullptr, &type,
                             reinterpret_cast<BYTE*>(word), &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            startWord = word;
        RegCloseKey(key);
    }
    ReportText(TEXT("StartWord"), startWord);
    if (!Register(instance, TEXT("WCE_VelmoraQuickLookup"), DictionaryProc)) return false;
    return CreateWindowExW(0, TEXT("WCE_VelmoraQuickLookup"), TEXT("DKDictionary"), WS_VISIBLE,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                           nullptr, instance, nullptr) != nullptr;
}

bool StartForms(HINSTANCE instance)
{
    ReportText(TEXT("Events"), u"");
    if (!Register(instance, TEXT("DKFormsFrame"), FormsFrameProc) ||
        !Register(instance, TEXT("DKFormsPanel"), DefWindowProcW) ||
        !Register(instance, TEXT("asform"), FormsPageProc))
        return false;
    HWND frame = CreateWindowExW(0, TEXT("DKFormsFrame"), TEXT("DKForms"), 0, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 instance, nullptr);
    if (!frame) return false;
    HWND panel = CreateWindowExW(0, TEXT("DKFormsPanel"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0,
                                 200, 200, frame, nullptr, instance, nullptr);
    g_focus = CreateWindowExW(0, TEXT("asform"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                              panel, nullptr, instance, nullptr);
    if (!g_focus) return false;
    ShowWindow(frame, SW_SHOW);
    SetFocus(g_focus);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kReportKey, 0, nullptr, 0, 0, nullptr, &g_report,
                        &disposition) != ERROR_SUCCESS)
        return 1;
    const std::u16string mode = commandLine ? commandLine : u"";
    const bool hung = mode == u"hungdictionary";   // its window is up, its messages never read
    bool started = mode == u"forms" ? StartForms(instance)
                   : mode.empty() || mode == u"dictionary" || hung ? StartDictionary(instance)
                                                                   : false;
    if (!started) return 2;
    if (hung) Sleep(INFINITE);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
