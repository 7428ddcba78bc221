#include "battery/BatteryStrip.h"

#include "resources/resource.h"
#include "shell/AppState.h"

namespace {

const UINT_PTR kPollTimer = 1;
const UINT kPollPeriod = 5000;

}  // namespace

BYTE PercentForUnknownCharge(BYTE batteryFlag)
{
    switch (batteryFlag) {
    case BATTERY_FLAG_LOW:          return 50;
    case 3:                         return 10;
    case BATTERY_FLAG_CRITICAL:     return 10;   // a critical battery is never shown as full
    case BATTERY_FLAG_NO_BATTERY:   return 0;
    }
    return 100;
}

// The first poll fills the power status record before the window exists.
BatteryStrip::BatteryStrip() : state(0)
{
    UpdateStatus();
}

BatteryStrip::~BatteryStrip()
{
    DestroyOwnWindow();
}

LRESULT BatteryStrip::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:     return OnCreate();
    case WM_DESTROY:    KillTimer(m_hwnd, kPollTimer); return 0;
    case WM_PAINT:      Paint(); return 0;
    case WM_ERASEBKGND: return EraseWithTitleBrush(reinterpret_cast<HDC>(wp));
    case WM_TIMER:      if (wp == kPollTimer) OnPollTimer(); return 0;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

LRESULT BatteryStrip::OnCreate()
{
    const int s = AppState.displayScale;
    if (!AppState.batteryFrame)
        AppState.batteryFrame = static_cast<HICON>(
            LoadImageW(AppState.instance, MAKEINTRESOURCEW(IDI_BATTERY_FRAME), IMAGE_ICON, 4 * s,
                       24 * s, 0));
    if (!AppState.batteryGauge)
        AppState.batteryGauge = LoadBitmapW(
            AppState.instance, MAKEINTRESOURCEW(s == 1 ? IDB_BATTERY_GAUGE : IDB_BATTERY_GAUGE_2X));
    SetTimer(m_hwnd, kPollTimer, kPollPeriod, nullptr);
    return 0;
}

bool BatteryStrip::UpdateStatus()
{
    SYSTEM_POWER_STATUS_EX& status = AppState.powerStatus;
    if (!GetSystemPowerStatusEx(&status, TRUE)) {
        // Shown as an empty gauge until a later poll succeeds.
        status.ACLineStatus = 0;
        status.BatteryLifePercent = 0;
    } else if (status.BatteryLifePercent > 100) {
        status.BatteryLifePercent = PercentForUnknownCharge(status.BatteryFlag);
    }
    const DWORD reading = DWORD(status.ACLineStatus) << 8 | status.BatteryLifePercent;
    if (reading == state) return false;
    state = reading;
    return true;
}

// Only a changed reading repaints; the AC-line status alone counts as a change.
void BatteryStrip::OnPollTimer()
{
    if (UpdateStatus()) InvalidateRect(m_hwnd, nullptr, TRUE);
}

LRESULT BatteryStrip::EraseWithTitleBrush(HDC dc)
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, AppState.titleBrush);
    return 1;
}

void BatteryStrip::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int W = client.right;
    const int H = client.bottom;
    int percent = AppState.powerStatus.BatteryLifePercent;
    if (percent > 100) percent = 100;

    if (W > H) {
        // The bar grows from the left over the background the erase painted.
        RECT bar = {0, 0, W * percent / 100, H};
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        // The gauge fills the frame from the bottom.
        if (AppState.batteryFrame)
            DrawIconEx(dc, 0, 0, AppState.batteryFrame, 0, 0, 0, nullptr, DI_NORMAL);
        if (AppState.batteryGauge) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ previous = SelectObject(memory, AppState.batteryGauge);
            GetClientRect(m_hwnd, &client);
            const int h = client.bottom * percent / 100;
            BitBlt(dc, 0, H - h, W, h, memory, 0, H - h, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
    }
    EndPaint(m_hwnd, &ps);
}
