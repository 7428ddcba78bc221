// Notes: an ordinary program for the device. One window, "Notes", that quits on Ctrl+Q and
// closes on WM_CLOSE; the exit code is 0.
//
// Options for tests (anything else on the command line is ignored):
//   -exitcode N   exit with N when the window is closed by WM_CLOSE (Ctrl+Q still gives 0)
//   -okbutton     the window has the caption OK button (WS_EX_CAPTIONOKBTN); IDOK closes it
//                 like WM_CLOSE
#include <windows.h>
#include <aygshell.h>

#include "common/Paint.h"
#include "common/Window.h"
#include "Argument.h"
#include "resource.h"

#ifndef WS_EX_CAPTIONOKBTN
#define WS_EX_CAPTIONOKBTN 0x80000000L
#endif

namespace {

constexpr WCHAR kClassName[] = TEXT("NotesWindow");
SHACTIVATEINFO g_activate = {sizeof(SHACTIVATEINFO)};
constexpr WCHAR kTitle[] = TEXT("Notes");
constexpr WCHAR kText[] = TEXT("Tap here to write. Ctrl+Q quits.");
constexpr WCHAR kCtrlQ = 0x11;


notes::Options g_options;
int g_exitCode = 0;


void Quit(HWND hwnd, int exitCode)
{
    g_exitCode = exitCode;
    DestroyWindow(hwnd);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HDC dc = programs::BeginFilledPaint(hwnd, &ps, &client, white, RGB(0, 0, 0));
    RECT line = client;
    line.left += 4;
    line.top += 4;
    DrawTextW(dc, kText, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;   // the paint fills the whole client area
    case WM_SETTINGCHANGE:
        // A turned screen: the window fills the new one.
        SHHandleWMSettingChange(hwnd, wp, lp, &g_activate);
        return 0;
    case WM_KEYDOWN:
        if (wp == 'Q' && GetKeyState(VK_CONTROL) < 0) Quit(hwnd, 0);
        return 0;
    case WM_CHAR:
        if (wp == kCtrlQ) Quit(hwnd, 0);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK && g_options.okButton) Quit(hwnd, g_options.closeExitCode);
        return 0;
    case WM_CLOSE:
        g_exitCode = g_options.closeExitCode;
        break;   // DefWindowProcW destroys the window
    case WM_DESTROY:
        PostQuitMessage(g_exitCode);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show)
{
    g_options = notes::ParseOptions(commandLine);

    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    DWORD exStyle = g_options.okButton ? WS_EX_CAPTIONOKBTN : 0;
    HWND hwnd = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_NOTES, white},
                                           kTitle, exStyle);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    return programs::RunMessageLoop();
}
