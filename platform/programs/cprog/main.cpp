// Phone: the dialer, a modeless dialog (class "Dialog") titled "Phone" that fills the screen.
// The keypad builds a number in the display; Talk "calls" it (this device has no radio, so the
// display says so), End hangs up and clears it. The Phone is an ordinary program despite its
// class: it has no OK, ignores Ctrl+Q and ends on WM_CLOSE.
//
// The shell starts it through "\Windows\Start Menu\Phone.lnk". A second start brings the
// running Phone forward.
#include <windows.h>
#include <aygshell.h>

#include "resource.h"

namespace {

constexpr WCHAR kTitle[] = TEXT("Phone");
constexpr int kNumberLimit = 32;

WCHAR g_number[kNumberLimit + 1];
bool g_calling = false;

void ShowNumber(HWND dialog)
{
    WCHAR text[kNumberLimit + 40];
    if (g_calling)
        wsprintfW(text, TEXT("No network: cannot call %s"), g_number);
    else
        lstrcpynW(text, g_number, kNumberLimit + 1);
    SetDlgItemTextW(dialog, IDC_DISPLAY, text);
}

WCHAR KeyOf(int id)
{
    if (id >= IDC_KEY0 && id <= IDC_KEY0 + 9) return WCHAR('0' + (id - IDC_KEY0));
    if (id == IDC_KEYSTAR) return '*';
    if (id == IDC_KEYHASH) return '#';
    return 0;
}

void OnCommand(HWND dialog, int id)
{
    if (WCHAR key = KeyOf(id)) {
        size_t length = wcslen(g_number);
        if (g_calling || length >= kNumberLimit) return;
        g_number[length] = key;
        g_number[length + 1] = 0;
    } else if (id == IDC_TALK) {
        if (!g_number[0]) return;
        g_calling = true;
    } else if (id == IDC_END) {
        g_calling = false;
        g_number[0] = 0;
    } else {
        return;   // IDOK and IDCANCEL: a phone has neither
    }
    ShowNumber(dialog);
}

INT_PTR CALLBACK PhoneProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&info);
        ShowNumber(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wp));
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

// The running Phone, if any: a "Dialog" titled "Phone".
HWND FindPhone() { return FindWindowW(TEXT("Dialog"), kTitle); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    if (HWND running = FindPhone()) {
        SetForegroundWindow(running);
        return 0;
    }
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PHONE), nullptr, PhoneProc, 0);
    if (!dialog) return 1;
    ShowWindow(dialog, show);
    SetForegroundWindow(dialog);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
