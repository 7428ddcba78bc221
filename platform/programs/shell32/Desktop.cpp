// The Today screen: the date, the owner's name and the day's summary lines.
#include "Desktop.h"

#include "Launch.h"
#include "Shell.h"
#include "resource.h"
#include "common/Paint.h"
#include "common/Process.h"
#include "common/Window.h"

#include <string>

namespace shell {

namespace {

constexpr UINT_PTR kDateTimer = 1;
constexpr UINT kDateCheckMs = 60 * 1000;
constexpr int kOwnerChars = 64;
constexpr int kHeaderHeight = 24;   // base pixels, times the scale
constexpr int kRowHeight = 22;

const WCHAR* const kDays[] = {TEXT("Sunday"),   TEXT("Monday"), TEXT("Tuesday"), TEXT("Wednesday"),
                              TEXT("Thursday"), TEXT("Friday"), TEXT("Saturday")};
const WCHAR* const kMonths[] = {TEXT("January"), TEXT("February"), TEXT("March"),
                                TEXT("April"),   TEXT("May"),      TEXT("June"),
                                TEXT("July"),    TEXT("August"),   TEXT("September"),
                                TEXT("October"), TEXT("November"), TEXT("December")};

const WCHAR* const kSummary[] = {TEXT("No upcoming appointments"), TEXT("No unread messages"),
                                 TEXT("No active tasks")};

constexpr COLORREF kHeaderTop = RGB(226, 236, 252);
constexpr COLORREF kHeaderBottom = RGB(176, 202, 242);
constexpr COLORREF kHeaderText = RGB(0, 32, 112);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kRule = RGB(200, 210, 230);

constexpr WCHAR kOwnerPage[] = TEXT("\\Windows\\owner.exe");
constexpr WCHAR kCalendarLink[] = TEXT("\\Windows\\calendar.lnk");
constexpr WCHAR kContactsLink[] = TEXT("\\Windows\\addrbook.lnk");

void Append(std::u16string& out, const WCHAR* text) { out += text; }

void AppendNumber(std::u16string& out, int n)
{
    WCHAR digits[12];
    int count = 0;
    do {
        digits[count++] = WCHAR('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 11);
    while (count > 0) out.push_back(digits[--count]);
}

// "Tuesday, March 4, 2008".
std::u16string DateText(const SYSTEMTIME& t)
{
    std::u16string text;
    Append(text, kDays[t.wDayOfWeek % 7]);
    Append(text, TEXT(", "));
    Append(text, kMonths[(t.wMonth + 11) % 12]);
    Append(text, TEXT(" "));
    AppendNumber(text, t.wDay);
    Append(text, TEXT(", "));
    AppendNumber(text, t.wYear);
    return text;
}

// HKEY_CURRENT_USER "ControlPanel\Owner" "Name", or empty.
std::u16string OwnerName()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("ControlPanel\\Owner"), 0, 0, &key) != ERROR_SUCCESS)
        return {};
    WCHAR name[kOwnerChars + 1] = {};
    DWORD size = kOwnerChars * sizeof(WCHAR), type = 0;
    LONG result = RegQueryValueExW(key, TEXT("Name"), nullptr, &type,
                                   reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return {};
    name[size / sizeof(WCHAR) < kOwnerChars ? size / sizeof(WCHAR) : kOwnerChars] = 0;
    return name;
}

void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2] = {};
    v[0].x = r.left;
    v[0].y = r.top;
    v[0].Red = COLOR16(GetRValue(top) << 8);
    v[0].Green = COLOR16(GetGValue(top) << 8);
    v[0].Blue = COLOR16(GetBValue(top) << 8);
    v[1].x = r.right;
    v[1].y = r.bottom;
    v[1].Red = COLOR16(GetRValue(bottom) << 8);
    v[1].Green = COLOR16(GetGValue(bottom) << 8);
    v[1].Blue = COLOR16(GetBValue(bottom) << 8);
    GRADIENT_RECT rect = {0, 1};
    GradientFill(dc, v, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

void Rule(HDC dc, int left, int right, int y)
{
    RECT r = {left, y, right, y + GetMetrics().scale};
    HBRUSH brush = CreateSolidBrush(kRule);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

Desktop& Desktop::Instance()
{
    static Desktop desktop;
    return desktop;
}

HWND Desktop::Create(HINSTANCE instance)
{
    if (!programs::RegisterWindowClass(instance, {InstanceWindowProc<Desktop>, kDesktopClass}))
        return nullptr;
    const Metrics& m = GetMetrics();
    int top = m.taskBarHeight();
    HWND hwnd = CreateWindowExW(0, kDesktopClass, kDesktopTitle, WS_POPUP | WS_VISIBLE, 0, top,
                                m.screenWidth, m.screenHeight - top, nullptr, nullptr, instance,
                                nullptr);
    if (hwnd) CreateSoftKeys();
    return hwnd;
}

void Desktop::CreateSoftKeys()
{
    SHMENUBARINFO mbi = {};
    mbi.cbSize = sizeof(mbi);
    mbi.hwndParent = m_hwnd;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = IDM_TODAY_SOFTKEYS;
    mbi.hInstRes = GetModuleHandleW(nullptr);
    if (!SHCreateMenuBar(&mbi)) return;
    // The bar shortens the window it serves; the Today screen stays the whole screen's
    // background, under its bar and under programs that have none.
    const Metrics& m = GetMetrics();
    int top = m.taskBarHeight();
    SetWindowPos(m_hwnd, nullptr, 0, top, m.screenWidth, m.screenHeight - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Desktop::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CALENDAR: LaunchShortcut(kCalendarLink); break;
    case IDC_CONTACTS: LaunchShortcut(kContactsLink); break;
    }
}

LRESULT Desktop::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        SetTimer(m_hwnd, kDateTimer, kDateCheckMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wp == kDateTimer) OnDateTimer();
        return 0;
    case WM_DISPLAYCHANGE: {
        // The screen turned: the Today screen fills it again below the taskbar.
        const Metrics& m = GetMetrics();
        int top = m.taskBarHeight();
        SetWindowPos(m_hwnd, nullptr, 0, top, m.screenWidth, m.screenHeight - top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_SETTINGCHANGE:   // the owner's name may have changed
    case WM_TIMECHANGE:      // the date may have changed
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: OnButtonDown(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
    case WM_LBUTTONUP:   OnButtonUp(short(LOWORD(lp)), short(HIWORD(lp))); return 0;
    case WM_CAPTURECHANGED: m_pressed = Spot::None; return 0;
    case WM_COMMAND:    OnCommand(LOWORD(wp)); return 0;
    case WM_ERASEBKGND: return 1;   // the paint covers every pixel
    case WM_PAINT:      Paint(); return 0;
    case WM_CLOSE:      return 0;   // the desktop is never closed
    case WM_DESTROY:    KillTimer(m_hwnd, kDateTimer); return 0;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

void Desktop::OnDateTimer()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (now.wDay != m_paintedDay) InvalidateRect(m_hwnd, nullptr, FALSE);
}

Desktop::Spot Desktop::SpotAt(int x, int y) const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    if (x < client.left || x >= client.right) return Spot::None;
    int ownerTop = client.top + Scaled(kHeaderHeight);
    if (y >= ownerTop && y < ownerTop + Scaled(kRowHeight)) return Spot::Owner;
    return Spot::None;
}

void Desktop::OnButtonDown(int x, int y)
{
    m_pressed = SpotAt(x, y);
    if (m_pressed != Spot::None) SetCapture(m_hwnd);
}

void Desktop::OnButtonUp(int x, int y)
{
    Spot pressed = m_pressed;
    m_pressed = Spot::None;
    if (GetCapture() == m_hwnd) ReleaseCapture();
    if (pressed == Spot::None || SpotAt(x, y) != pressed) return;
    switch (pressed) {
    case Spot::Owner: programs::StartProgram(kOwnerPage, nullptr); break;
    case Spot::None: break;
    }
}

void Desktop::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    SYSTEMTIME today;
    GetLocalTime(&today);
    programs::PaintOffscreen(dc, client, [&](HDC mem) { PaintInto(mem, client, today); });
    EndPaint(m_hwnd, &ps);
    m_paintedDay = today.wDay;
}

void Desktop::PaintInto(HDC dc, const RECT& client, const SYSTEMTIME& today)
{
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    int margin = Scaled(6);
    int row = Scaled(kRowHeight);
    HFONT bold = CreateShellFont(12, true);
    HFONT normal = CreateShellFont(12, false);
    HGDIOBJ old = SelectObject(dc, bold);

    RECT header = {client.left, client.top, client.right, client.top + Scaled(kHeaderHeight)};
    VerticalGradient(dc, header, kHeaderTop, kHeaderBottom);
    SetTextColor(dc, kHeaderText);
    std::u16string date = DateText(today);
    RECT line = {header.left + margin, header.top, header.right - margin, header.bottom};
    DrawTextW(dc, date.c_str(), int(date.size()), &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    SetTextColor(dc, kText);
    std::u16string owner = OwnerName();
    line.top = header.bottom;
    line.bottom = line.top + row;
    if (owner.empty()) {
        SelectObject(dc, normal);
        DrawTextW(dc, TEXT("Tap here to set owner information"), -1, &line,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        DrawTextW(dc, owner.c_str(), int(owner.size()), &line,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    Rule(dc, client.left, client.right, line.bottom);

    SelectObject(dc, normal);
    for (const WCHAR* text : kSummary) {
        line.top = line.bottom + GetMetrics().scale;
        line.bottom = line.top + row;
        DrawTextW(dc, text, -1, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        Rule(dc, client.left, client.right, line.bottom);
    }
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(normal);
}

}  // namespace shell
