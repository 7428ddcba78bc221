// The taskbar window: its painting, its poll of the foreground window and its taps.
#include "TaskBar.h"

#include <cmath>

#include "CaptionShade.h"
#include "Shell.h"
#include "StartMenu.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

namespace shell {

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 500;
constexpr UINT_PTR kMinuteTimer = 2;

constexpr int kStartWidth = 26;    // base pixels, times the scale
constexpr int kCornerWidth = 26;
constexpr int kTrayIconWidth = 21;
constexpr int kIconSize = 16;
constexpr int kAnalogWidth = 22;
constexpr int kTitleMaxChars = 64;

constexpr WCHAR kStartTitle[] = TEXT("Start");
constexpr COLORREF kWhite = RGB(255, 255, 255);

RECT Rect(int left, int top, int right, int bottom)
{
    RECT r = {left, top, right, bottom};
    return r;
}

void DrawIconCentred(HDC dc, const RECT& area, HICON icon)
{
    if (!icon) return;
    int size = Scaled(kIconSize);
    int x = area.left + (area.right - area.left - size) / 2;
    int y = area.top + (area.bottom - area.top - size) / 2;
    DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
}

HICON LoadShellIcon(HINSTANCE instance, int id)
{
    int size = Scaled(kIconSize);
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
}

}  // namespace

bool TaskBar::View::operator==(const View& o) const
{
    return foreground == o.foreground && title == o.title && okButton == o.okButton &&
           clockShown == o.clockShown && hour == o.hour && minute == o.minute &&
           caption == o.caption;
}

TaskBar& TaskBar::Instance()
{
    static TaskBar taskBar;
    return taskBar;
}

HWND TaskBar::Create(HINSTANCE instance)
{
    if (!programs::RegisterWindowClass(instance, {InstanceWindowProc<TaskBar>, kTaskBarClass}))
        return nullptr;
    m_startIcon = LoadShellIcon(instance, IDI_START);
    m_volumeIcon = LoadShellIcon(instance, IDI_VOLUME);
    m_signalIcon = LoadShellIcon(instance, IDI_SIGNAL);
    const Metrics& m = GetMetrics();
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskBarClass, nullptr,
                           WS_POPUP | WS_VISIBLE, 0, 0, m.screenWidth, m.taskBarHeight(),
                           nullptr, nullptr, instance, nullptr);
}

LRESULT TaskBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:        OnCreate(); return 0;
    case WM_TIMER:
        if (wp == kPollTimer) OnPollTimer();
        else if (wp == kMinuteTimer) OnMinuteTimer();
        return 0;
    case WM_TIMECHANGE:    OnTimeChange(); return 0;
    case WM_DISPLAYCHANGE: {
        // The screen turned: the taskbar spans its new width.
        const Metrics& m = GetMetrics();
        SetWindowPos(m_hwnd, nullptr, 0, 0, m.screenWidth, m.taskBarHeight(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE: OnSettingChange(); return 0;
    case WM_LBUTTONDOWN:   OnButtonDown(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
    case WM_LBUTTONUP:     OnButtonUp(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
    case WM_CAPTURECHANGED: m_pressed = Part::None; return 0;
    case WM_ERASEBKGND:    return 1;   // the paint covers every pixel
    case WM_PAINT:         Paint(); return 0;
    case WM_CLOSE:         return 0;   // the taskbar lives as long as the device
    case WM_DESTROY:
        KillTimer(m_hwnd, kPollTimer);
        KillTimer(m_hwnd, kMinuteTimer);
        return 0;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

void TaskBar::OnCreate()
{
    // Programs are laid out below the taskbar. The work area keeps its distances from the
    // screen's edges as the screen turns, so this holds for every shape.
    const Metrics& m = GetMetrics();
    RECT workArea = {0, m.taskBarHeight(), m.screenWidth, m.screenHeight};
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &workArea, 0);
    m_clock = ReadClockSettings();
    SetTimer(m_hwnd, kPollTimer, kPollMs, nullptr);
    ArmMinuteTimer();
}

void TaskBar::ArmMinuteTimer()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetTimer(m_hwnd, kMinuteTimer, MillisecondsToNextMinute(now), nullptr);
}

void TaskBar::OnPollTimer()
{
    if (!(CurrentView() == m_painted)) InvalidateRect(m_hwnd, nullptr, FALSE);
}

void TaskBar::OnMinuteTimer()
{
    m_clock = ReadClockSettings();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    ArmMinuteTimer();   // re-set each minute, so that a changed clock is followed
}

// The device says so while it changes the setting, so the clock is shown anew before whoever
// changed it carries on: painted now, not at the next poll.
void TaskBar::OnSettingChange()
{
    m_clock = ReadClockSettings();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
}

void TaskBar::OnTimeChange()
{
    ArmMinuteTimer();   // the next minute is at another distance now
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
}

TaskBar::Part TaskBar::PartAt(int x, int y) const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    if (y < client.top || y >= client.bottom || x < client.left || x >= client.right)
        return Part::None;
    if (x >= client.right - Scaled(kCornerWidth)) return Part::Corner;
    if (x < client.left + Scaled(kStartWidth)) return Part::Start;
    return Part::None;
}

void TaskBar::OnButtonDown(int x, int y)
{
    m_pressed = PartAt(x, y);
    if (m_pressed != Part::None) SetCapture(m_hwnd);
}

void TaskBar::OnButtonUp(int x, int y)
{
    Part pressed = m_pressed;
    m_pressed = Part::None;
    if (GetCapture() == m_hwnd) ReleaseCapture();
    if (pressed == Part::None || PartAt(x, y) != pressed) return;
    if (pressed == Part::Corner) OnCornerTap();
    else if (pressed == Part::Start) OnStartTap();
}

void TaskBar::OnStartTap()
{
    // The menu drops from the start button's lower left corner.
    POINT below = {0, Scaled(kTaskBarBaseHeight)};
    ClientToScreen(m_hwnd, &below);
    ShowStartMenu(m_hwnd, below.x, below.y);
    OnPollTimer();
}

void TaskBar::OnCornerTap()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground || foreground == GetDesktopWindow() || foreground == m_hwnd) return;
    if (GetWindowLongW(foreground, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN)
        PostMessageW(foreground, WM_COMMAND, IDOK, 0);
    else
        ShowWindow(foreground, SW_MINIMIZE);   // behind the others; the next one comes forward
    OnPollTimer();
}

TaskBar::View TaskBar::CurrentView() const
{
    View v;
    v.foreground = GetForegroundWindow();
    HWND desktop = GetDesktopWindow();
    v.desktopInFront = !v.foreground || v.foreground == desktop;
    if (v.desktopInFront) {
        v.title = kStartTitle;
    } else {
        WCHAR title[kTitleMaxChars + 1] = {};
        int n = GetWindowTextW(v.foreground, title, kTitleMaxChars + 1);
        v.title.assign(title, n > 0 ? size_t(n) : 0);
        v.okButton = (GetWindowLongW(v.foreground, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) != 0;
    }
    // The limited clock shows only on the Today screen. From Windows Mobile 6 (CE 5.2) the Today
    // screen shows the time itself and its taskbar has none: the tray icons move up to ok.
    if (v.desktopInFront)
        v.clockShown = GetMetrics().osVersion < 502;
    else
        v.clockShown = !m_clock.limited;
    SYSTEMTIME now;
    GetLocalTime(&now);
    v.hour = now.wHour;
    v.minute = now.wMinute;
    FormatClock(now, m_clock.hour24, v.clockText);
    v.caption = CaptionColour(GetMetrics().osVersion);
    return v;
}

TaskBar::Layout TaskBar::LayOut(HDC dc, const View& view) const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    int top = client.top, bottom = client.bottom;
    Layout l;
    l.start = Rect(client.left, top, client.left + Scaled(kStartWidth), bottom);
    l.corner = Rect(client.right - Scaled(kCornerWidth), top, client.right, bottom);
    int clockWidth = 0;
    if (view.clockShown && m_clock.analog) {
        clockWidth = Scaled(kAnalogWidth);
    } else if (view.clockShown) {
        HFONT font = CreateShellFont(12, false);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size = {};
        int length = int(std::char_traits<char16_t>::length(view.clockText));
        GetTextExtentPoint32W(dc, view.clockText, length, &size);
        SelectObject(dc, old);
        DeleteObject(font);
        clockWidth = size.cx + Scaled(6);
    }
    l.clock = Rect(l.corner.left - clockWidth, top, l.corner.left, bottom);
    l.volume = Rect(l.clock.left - Scaled(kTrayIconWidth), top, l.clock.left, bottom);
    l.signal = Rect(l.volume.left - Scaled(kTrayIconWidth), top, l.volume.left, bottom);
    l.title = Rect(l.start.right + Scaled(2), top, l.signal.left - Scaled(2), bottom);
    return l;
}

void TaskBar::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    View view = CurrentView();
    // Drawn off screen and copied in one step, so that the shading never shows half done.
    programs::PaintOffscreen(dc, client, [&](HDC mem) { PaintInto(mem, client, view); });
    EndPaint(m_hwnd, &ps);
    m_painted = view;
}

void TaskBar::PaintInto(HDC dc, const RECT& client, const View& view)
{
    const Metrics& m = GetMetrics();
    POINT origin = {0, 0};
    ClientToScreen(m_hwnd, &origin);
    // From CE 5 the windows laid over the caption start 2 pixels (scaled) down; the shade's
    // bands start there too, so that their slices continue the taskbar's own.
    int bandTop = m.osVersion >= 500 ? Scaled(2) : 0;
    PaintCaption(dc, client, view.caption, origin.x, bandTop, m.osVersion, m.scale);

    Layout l = LayOut(dc, view);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);

    DrawIconCentred(dc, l.start, m_startIcon);
    DrawIconCentred(dc, l.signal, m_signalIcon);
    DrawIconCentred(dc, l.volume, m_volumeIcon);

    HFONT bold = CreateShellFont(12, true);
    HGDIOBJ old = SelectObject(dc, bold);
    RECT title = l.title;
    DrawTextW(dc, view.title.c_str(), int(view.title.size()), &title,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT corner = l.corner;
    if (!view.desktopInFront)
        DrawTextW(dc, view.okButton ? TEXT("ok") : TEXT("X"), -1, &corner,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(bold);

    if (view.clockShown) PaintClock(dc, l.clock, view);
}

void TaskBar::PaintClock(HDC dc, const RECT& area, const View& view)
{
    if (!m_clock.analog) {
        HFONT font = CreateShellFont(12, false);
        HGDIOBJ old = SelectObject(dc, font);
        RECT text = area;
        DrawTextW(dc, view.clockText, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        DeleteObject(font);
        return;
    }
    int s = GetMetrics().scale;
    int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    int r = 8 * s;
    HPEN pen = CreatePen(PS_SOLID, s, kWhite);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    const double turn = 6.283185307179586;
    double minuteAngle = view.minute / 60.0 * turn;
    double hourAngle = ((view.hour % 12) + view.minute / 60.0) / 12.0 * turn;
    POINT hands[2][2] = {
        {{cx, cy}, {cx + int(std::lround(r * 0.5 * std::sin(hourAngle))),
                    cy - int(std::lround(r * 0.5 * std::cos(hourAngle)))}},
        {{cx, cy}, {cx + int(std::lround(r * 0.8 * std::sin(minuteAngle))),
                    cy - int(std::lround(r * 0.8 * std::cos(minuteAngle)))}},
    };
    Polyline(dc, hands[0], 2);
    Polyline(dc, hands[1], 2);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace shell
