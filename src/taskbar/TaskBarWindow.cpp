#include "taskbar/TaskBarWindow.h"

#include "look/TitleColour.h"
#include "resources/resource.h"
#include "shell/AppState.h"
#include "shell/ShellConstants.h"

namespace {

const UINT_PTR kRefreshTimer = 1;
const UINT kRefreshPeriod = 1000;

// The icons the bar and its menus share, by table entry; sizes are times the display scale.
enum TaskBarIcon {
    OverflowGlyph = 0,
    MenuGlyph = 1,
    PressedHighlight = 2,
    OverflowPressedHighlight = 3,
    ActiveHighlight = 4,
    ApplicationIcon = 5,
};
struct IconEntry {
    WORD id;
    int width, height;
};
const IconEntry kIcons[] = {
    {IDI_OVERFLOW, 8, 16},
    {IDI_MENU_BUTTON, 16, 16},
    {IDI_PRESSED_HIGHLIGHT, 20, 20},
    {IDI_OVERFLOW_PRESSED_HIGHLIGHT, 10, 20},
    {IDI_ACTIVE_HIGHLIGHT, 20, 20},
    {IDI_DKNOB, 16, 16},
};

// The title colour brightened for text: each channel raised by 55, at most 255.
COLORREF TitleTextColour(COLORREF title)
{
    int red = GetRValue(title) + 55, green = GetGValue(title) + 55, blue = GetBValue(title) + 55;
    return RGB(red > 255 ? 255 : red, green > 255 ? 255 : green, blue > 255 ? 255 : blue);
}

}  // namespace

TaskBarWindow::TaskBarWindow()
{
}

TaskBarWindow::~TaskBarWindow()
{
    DestroyOwnWindow();
}

LRESULT TaskBarWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:     return OnCreate();
    case WM_DESTROY:    KillTimer(m_hwnd, kRefreshTimer); return 0;
    case WM_PAINT:      Paint(); return 0;
    case WM_ERASEBKGND: return 1;   // the paint covers the whole client area
    case WM_CLOSE:
        // The default handling then destroys the window.
        PostQuitMessage(0);
        break;
    case ToggleTaskBarMsg:
        Show(!IsShown());
        return 0;
    case QuitRequestMsg:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

LRESULT TaskBarWindow::OnCreate()
{
    const int s = AppState.displayScale;
    for (int i = 0; i < 6; ++i) {
        if (!AppState.taskBarIcons[i])
            AppState.taskBarIcons[i] = static_cast<HICON>(
                LoadImageW(AppState.instance, MAKEINTRESOURCEW(kIcons[i].id), IMAGE_ICON,
                           kIcons[i].width * s, kIcons[i].height * s, 0));
    }
    SetTimer(m_hwnd, kRefreshTimer, kRefreshPeriod, nullptr);
    return 0;
}

void TaskBarWindow::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    // Off screen first, and no erasing, so that repainting the bar does not flicker.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);

    // The gradient lines up with the rest of the caption through the screen position.
    POINT origin = {0, 0};
    ClientToScreen(m_hwnd, &origin);
    PaintTitleGradient(memory, QueryTitleColour(FALSE), &client, origin.x);
    DrawTitleText(memory);

    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_hwnd, &ps);
}

void TaskBarWindow::DrawTitleText(HDC dc)
{
    const int s = AppState.displayScale;
    LOGFONTW font = {};
    font.lfHeight = 14 * s;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(font.lfFaceName, TEXT("Tahoma"));
    HFONT bold = CreateFontIndirectW(&font);
    HGDIOBJ previousFont = SelectObject(dc, bold);
    SetTextColor(dc, TitleTextColour(AppState.titleColour));
    SetBkMode(dc, TRANSPARENT);

    WCHAR title[32];
    title[0] = 0;
    HWND front = GetForegroundWindow();
    if (!front || GetWindowTextW(front, title, 31) <= 0) lstrcpyW(title, TEXT("Pocket PC"));

    RECT client;
    GetClientRect(m_hwnd, &client);
    client.left = 22 * s;
    client.right -= 20 * s;
    DrawTextW(dc, title, -1, &client, DT_SINGLELINE | DT_VCENTER);

    SelectObject(dc, previousFont);
    DeleteObject(bold);

    if (AppState.taskBarIcons[ApplicationIcon])
        DrawIconEx(dc, 4 * s, 4 * s, AppState.taskBarIcons[ApplicationIcon], 0, 0, 0, nullptr,
                   DI_NORMAL);
}
