// Painting the task bar: the buttons with their highlights, or the foreground window's title.
#include "taskbar/TaskBarWindow.h"
#include "taskbar/TaskBarIcons.h"

#include "look/CaptionCanvas.h"
#include "shell/AppState.h"
#include "tasks/TaskList.h"

namespace {

bool Meets(const RECT& a, const RECT& b)
{
    RECT overlap;
    return IntersectRect(&overlap, &a, &b) != FALSE;
}

}  // namespace

COLORREF TitleTextColour(COLORREF title)
{
    int red = GetRValue(title) + 55, green = GetGValue(title) + 55, blue = GetBValue(title) + 55;
    return RGB(red > 255 ? 255 : red, green > 255 ? 255 : green, blue > 255 ? 255 : blue);
}

// ---- painting ---------------------------------------------------------------------------------

void TaskBarWindow::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    {
        // Off screen first, and no erasing, so that repainting the bar does not flicker; the
        // canvas is gone before the paint ends.
        CaptionCanvas canvas(m_hwnd, dc);
        PaintInto(canvas.Dc(), ps.rcPaint);
        canvas.Present();
    }
    EndPaint(m_hwnd, &ps);
}

// The buttons that meet area (their highlights, glyphs and icons), or the title when no program
// runs, over the caption already in memory.
void TaskBarWindow::PaintInto(HDC memory, const RECT& area)
{
    const int s = AppState.displayScale;
    TaskList& tasks = AppState.taskList;
    const int count = tasks.Count();
    const int shown = count < slotCount ? count : slotCount;
    if (trackers) {
        // Highlights lie under the glyphs and the program icons.
        for (int j = 0; j < shown; ++j) {
            const RECT r = trackers[j].GetRect();
            if (Meets(r, area) && tasks.IsActive(j))
                DrawTableIcon(memory, ActiveHighlight, r.left, r.top);
        }
        for (int k = 0; k < slotCount + 2; ++k) {
            const RECT r = trackers[k].GetRect();
            if (trackers[k].GetState() == 1 && Meets(r, area))
                DrawTableIcon(memory, k == slotCount ? OverflowPressedHighlight : PressedHighlight,
                              r.left, r.top);
        }
        for (int k = slotCount; k < slotCount + 2; ++k) {
            const RECT r = trackers[k].GetRect();
            if (Meets(r, area) && trackers[k].GetState() != 3)
                DrawTableIcon(memory, k == slotCount ? OverflowGlyph : MenuGlyph, r.left + s,
                              r.top + s);
        }
        for (int j = 0; j < shown; ++j) {
            const RECT r = trackers[j].GetRect();
            HICON icon = tasks.IconAt(j);
            if (icon && Meets(r, area))
                DrawIconEx(memory, r.left + s, r.top + s, icon, 0, 0, 0, nullptr, DI_NORMAL);
        }
    }
    if (count == 0) DrawTitleText(memory);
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

    DrawTableIcon(dc, ApplicationIcon, 4 * s, 4 * s);
}

