#include "taskbar/TaskBarWindow.h"

#include "dialogs/Dialogs.h"
#include "dialogs/DictionaryLookup.h"
#include "look/TitleColour.h"
#include "resources/resource.h"
#include "settings/AppFlags.h"
#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/ShellConstants.h"
#include "tasks/TaskList.h"

#include <pkfuncs.h>

namespace {

const UINT_PTR kRefreshTimer = 1;
const UINT kRefreshPeriod = 1000;

// The per-program menu, built at run time.
const UINT kCloseProgramCommand = 40024;
const UINT kKeepAliveCommand = 40029;
const UINT kHideWhenInactiveCommand = 40031;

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

const WCHAR kResetQuestion[] =
    TEXT("Do you want to soft-reset the Pocket PC?\nMake sure you save all open documents ")
    TEXT("before continue. Unsaved data will be lost.");
const WCHAR kResetTitle[] = TEXT("Soft Reset");

void DrawTableIcon(HDC dc, int entry, int x, int y)
{
    HICON icon = AppState.taskBarIcons[entry];
    if (icon) DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

bool Meets(const RECT& a, const RECT& b)
{
    RECT overlap;
    return IntersectRect(&overlap, &a, &b) != FALSE;
}

// Starts a device program with no handles inherited and nothing else given; the handles it
// returns are closed at once, since nothing waits for the program.
bool StartProgram(LPCWSTR image, LPCWSTR commandLine)
{
    WCHAR line[MAX_PATH];
    line[0] = 0;
    if (commandLine) lstrcpynW(line, commandLine, MAX_PATH);
    PROCESS_INFORMATION started;
    if (!CreateProcessW(image, commandLine ? line : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace

int SlotCountFor(int clientWidth, int scale, int taskCount)
{
    const int U = 18 * scale;
    int n = clientWidth / U - 1;
    if (n < taskCount) n = (clientWidth - U / 2 - scale) / U - 1;
    return n < 0 ? 0 : n;
}

RECT TaskButtonRect(int i, int clientHeight, int scale)
{
    const int U = 18 * scale;
    const int left = (18 * i + 1) * scale;
    const int top = (clientHeight - U) / 2;
    return {left, top, left + U, top + U};
}

RECT OverflowButtonRect(int slotCount, int clientHeight, int scale)
{
    const int U = 18 * scale;
    const int left = slotCount * U;
    const int top = (clientHeight - U) / 2;
    return {left, top, left + 9 * scale, top + U};
}

RECT MenuButtonRect(int clientWidth, int clientHeight, int scale)
{
    const int U = 18 * scale;
    const int top = (clientHeight - U) / 2;
    return {clientWidth - U, top, clientWidth, top + U};
}

COLORREF TitleTextColour(COLORREF title)
{
    int red = GetRValue(title) + 55, green = GetGValue(title) + 55, blue = GetBValue(title) + 55;
    return RGB(red > 255 ? 255 : red, green > 255 ? 255 : green, blue > 255 ? 255 : blue);
}

TaskBarWindow::TaskBarWindow() : trackers(nullptr), captured(nullptr), slotCount(0), menusOpen(0)
{
}

TaskBarWindow::~TaskBarWindow()
{
    DestroyOwnWindow();
    // The window was never created, or its WM_DESTROY has already freed the block.
    if (trackers) LocalFree(trackers);
    trackers = nullptr;
}

LRESULT TaskBarWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:      return OnCreate();
    case WM_DESTROY:     OnDestroy(); return 0;
    case WM_SIZE:        Layout(); return 0;
    case WM_PAINT:       Paint(); return 0;
    case WM_ERASEBKGND:  return 1;   // the paint covers the whole client area
    case WM_TIMER:       OnTimer(wp); return 0;
    case WM_LBUTTONDOWN:
        // The first button that holds the point takes the press.
        TrackerButtonDown(&captured, trackers, trackers ? slotCount + 2 : 0, LOWORD(lp),
                          HIWORD(lp));
        return 0;
    case WM_MOUSEMOVE:   TrackerMouseMove(&captured, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONUP:   TrackerButtonUp(&captured, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_COMMAND:     OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_MEASUREITEM: OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)); return 0;
    case WM_DRAWITEM:    OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return 0;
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
    Layout();
    SetTimer(m_hwnd, kRefreshTimer, kRefreshPeriod, nullptr);
    return 0;
}

void TaskBarWindow::OnDestroy()
{
    captured = nullptr;
    if (trackers) LocalFree(trackers);
    trackers = nullptr;
    KillTimer(m_hwnd, kRefreshTimer);
}

// ---- layout -----------------------------------------------------------------------------------

void TaskBarWindow::Layout()
{
    RECT client;
    if (!GetClientRect(m_hwnd, &client)) return;
    const int s = AppState.displayScale;
    const int W = client.right;
    const int H = client.bottom;
    TaskList& tasks = AppState.taskList;
    const int count = tasks.Count();
    const int n = SlotCountFor(W, s, count);

    // The two extra records need a block even when no task button fits.
    if ((!trackers || n != slotCount) && !ReplaceTrackers(n, H)) return;

    trackers[n].Setup(OverflowButtonRect(n, H, s), m_hwnd, kOverflowCommand, TRUE);
    trackers[n + 1].Setup(MenuButtonRect(W, H, s), m_hwnd, kMenuButtonCommand, TRUE);

    for (int j = 0; j < n; ++j) trackers[j].Enable(j < count);
    const bool overflowing = n < count;
    trackers[n].Enable(overflowing);
    if (!overflowing) return;

    // With more programs than buttons the active program is always shown, in the first one.
    for (int j = 0; j < n; ++j)
        if (tasks.IsActive(j)) return;
    for (int j = n; j < count; ++j) {
        if (tasks.IsActive(j)) {
            tasks.MoveToFront(j);
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
    }
}

// A new block of count + 2 records. Task records carry over with their state; a press in
// progress follows its record into the new block, or ends without a command when its button
// is gone.
bool TaskBarWindow::ReplaceTrackers(int count, int clientHeight)
{
    PressTracker* block =
        static_cast<PressTracker*>(LocalAlloc(LPTR, sizeof(PressTracker) * size_t(count + 2)));
    if (!block) return false;

    int copied = 0;
    if (trackers) {
        copied = count < slotCount ? count : slotCount;
        for (int i = 0; i < copied; ++i) block[i] = trackers[i];
        if (captured) {
            const int record = int(captured - trackers);
            if (record < copied) {
                captured = &block[record];
            } else if (record == slotCount || record == slotCount + 1) {
                PressTracker* extra = &block[count + (record - slotCount)];
                *extra = *captured;
                captured = extra;
            } else {
                EndCapturedPress();
            }
        }
        LocalFree(trackers);
    }
    trackers = block;
    slotCount = count;

    const int s = AppState.displayScale;
    for (int i = copied; i < count; ++i)
        trackers[i].Setup(TaskButtonRect(i, clientHeight, s), m_hwnd, kFirstTaskCommand + i,
                          TRUE);
    return true;
}

// The captured button is no longer there: the press ends as a release outside would end it.
void TaskBarWindow::EndCapturedPress()
{
    captured = nullptr;
    ReleaseCapture();
    KillTimer(m_hwnd, kHoldTimer);
}

void TaskBarWindow::LayoutAndRepaint()
{
    Layout();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// ---- painting ---------------------------------------------------------------------------------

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

    const int s = AppState.displayScale;
    TaskList& tasks = AppState.taskList;
    const int count = tasks.Count();
    const int shown = count < slotCount ? count : slotCount;
    const RECT& area = ps.rcPaint;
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

    DrawTableIcon(dc, ApplicationIcon, 4 * s, 4 * s);
}

// ---- timers -----------------------------------------------------------------------------------

void TaskBarWindow::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer) {
        // A hidden bar leaves the list alone.
        if (IsShown() && !menusOpen && AppState.taskList.Refresh()) LayoutAndRepaint();
    } else if (id == kHoldTimer) {
        TrackerHoldTimer(&captured);
    }
}

// ---- commands ---------------------------------------------------------------------------------

void TaskBarWindow::OnCommand(UINT id, UINT code)
{
    // A menu of the bar holds task indexes; nothing may change the list under it.
    if (menusOpen) return;

    const int count = AppState.taskList.Count();
    if (id >= kFirstTaskCommand && id < kFirstTaskCommand + UINT(count)) {
        const int i = int(id - kFirstTaskCommand);
        if (code == 1)
            ShowProgramMenu(i);
        else
            SwitchToTask(i);
        return;
    }

    switch (id) {
    case kOverflowCommand:
        ShowOverflowMenu();
        break;
    case kMenuButtonCommand:
        if (code == 0)
            ShowDesktop();
        else
            ShowMainMenu();
        break;
    case IDM_EXIT:
        PostQuitMessage(0);
        break;
    case IDM_SETTINGS:
        ShowSettingsDialog();
        break;
    case IDM_ABOUT:
        ShowAboutDialog();
        break;
    case IDM_TURN_OFF:
        TurnOff();
        break;
    case IDM_CLOSE_ALL:
        AppState.taskList.CloseAll(nullptr);
        LayoutAndRepaint();
        break;
    case IDM_CLOSE_ALL_BUT_ACTIVE:
        CloseAllButActive();
        break;
    case IDM_HELP:
        StartProgram(TEXT("peghelp.exe"), TEXT("file:dknob.htm#main_contents"));
        break;
    case IDM_RESET:
        AskToReset();
        break;
    case IDM_RUNNING_PROGRAMS:
        StartProgram(TEXT("\\Windows\\ctlpnl.exe"), TEXT("cplmain.cpl,4,2"));
        break;
    case IDM_DICTIONARY_LOOKUP:
        DictionaryLookup();
        break;
    }
}

void TaskBarWindow::SwitchToTask(int i)
{
    TaskList& tasks = AppState.taskList;
    HWND window = tasks.WindowAt(i);
    if (window) SetForegroundWindow(window);
    if (tasks.Refresh()) LayoutAndRepaint();
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::ShowDesktop()
{
    HWND desktop = GetDesktopWindow();
    if (desktop) SetForegroundWindow(desktop);
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::CloseAllButActive()
{
    TaskList& tasks = AppState.taskList;
    const int active = tasks.FirstActive();
    if (active < 0) {
        tasks.CloseAll(nullptr);
        LayoutAndRepaint();
        return;
    }
    // The kept program is recognised by process and title, so it survives a new window.
    TaskEntry keep;
    tasks.CopyEntry(active, &keep);
    tasks.CloseAll(&keep);
    SetForegroundWindow(keep.window);
    LayoutAndRepaint();
}

void TaskBarWindow::TurnOff()
{
    if (!StartProgram(TEXT("nsturnoff.exe"), nullptr)) {
        // The power key does the same.
        keybd_event(VK_OFF, 0, 0, 0);
        keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP, 0);
    }
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::AskToReset()
{
    if (MessageBoxW(nullptr, kResetQuestion, kResetTitle,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) == IDYES)
        KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
}

// ---- menus ------------------------------------------------------------------------------------

// Menus open at the left edge of their button, 24 x scale below the top of the bar.
POINT TaskBarWindow::MenuPoint(int record) const
{
    POINT at = {trackers ? trackers[record].GetRect().left : 0, 0};
    ClientToScreen(m_hwnd, &at);
    at.y += 24 * AppState.displayScale;
    return at;
}

// Lists the programs that have no button. The chosen one is switched to at once, while the
// item's index still names it.
void TaskBarWindow::ShowOverflowMenu()
{
    TaskList& tasks = AppState.taskList;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (int i = slotCount; i < tasks.Count(); ++i)
        AppendMenuW(menu, MF_OWNERDRAW, kFirstTaskCommand + i,
                    reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(i)));
    const POINT at = MenuPoint(slotCount);
    ++menusOpen;
    const UINT chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, m_hwnd, nullptr);
    --menusOpen;
    DestroyMenu(menu);

    if (chosen >= kFirstTaskCommand && chosen < kFirstTaskCommand + UINT(tasks.Count()))
        SwitchToTask(int(chosen - kFirstTaskCommand));
    if (tasks.Refresh()) LayoutAndRepaint();
}

void TaskBarWindow::ShowMainMenu()
{
    HMENU loaded = LoadMenuW(AppState.instance, MAKEINTRESOURCEW(IDR_MAIN_MENU));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);   // "WINDOWMENU"
    if (popup) {
        const POINT at = MenuPoint(slotCount + 1);
        ++menusOpen;
        TrackPopupMenuEx(popup, 0, at.x, at.y, m_hwnd, nullptr);
        --menusOpen;
    }
    DestroyMenu(loaded);
}

void TaskBarWindow::ShowProgramMenu(int i)
{
    // Only a task button's hold opens it, and it opens below that button.
    if (!trackers || i >= slotCount) return;
    TaskList& tasks = AppState.taskList;
    TaskEntry entry;
    tasks.CopyEntry(i, &entry);

    WCHAR text[MAX_PATH];
    lstrcpyW(text, TEXT("Close "));
    lstrcpynW(text + 6, entry.title, MAX_PATH - 6);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, kCloseProgramCommand, text);

    // The marks are filed under the title followed by the executable's path, or under the
    // title alone when the path cannot be read.
    WCHAR key[MAX_PATH];
    lstrcpynW(key, entry.title, MAX_PATH);
    const int length = lstrlenW(key);
    AppFlags flags = 0;
    if (tasks.GetModulePath(i, key + length, MAX_PATH - length))
        flags = ReadAppFlags(key);
    else
        key[length] = 0;

    AppendMenuW(menu, MF_STRING | ((flags & kKeepAlive) ? MF_CHECKED : 0), kKeepAliveCommand,
                TEXT("Keep Alive"));
    AppendMenuW(menu, MF_STRING | ((flags & kHideWhenInactive) ? MF_CHECKED : 0),
                kHideWhenInactiveCommand, TEXT("Don't Show When Inactive"));

    const POINT at = MenuPoint(i);
    ++menusOpen;
    const UINT chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, at.x, at.y, m_hwnd, nullptr);
    --menusOpen;

    switch (chosen) {
    case kCloseProgramCommand:
        // A closed program leaves the bar at the next refresh.
        tasks.CloseTask(i);
        break;
    case kKeepAliveCommand:
        WriteAppFlags(key, flags ^ kKeepAlive);
        break;
    case kHideWhenInactiveCommand:
        WriteAppFlags(key, flags ^ kHideWhenInactive);
        break;
    }
    DestroyMenu(menu);
}

// Overflow menu items: the program's icon and title, in the menu's own colours.
void TaskBarWindow::OnMeasureItem(MEASUREITEMSTRUCT* item)
{
    TaskList& tasks = AppState.taskList;
    const int i = int(item->itemData);
    if (item->CtlType != ODT_MENU || i < 0 || i >= tasks.Count()) return;
    const TaskEntry& entry = tasks.Entry(i);

    const int s = AppState.displayScale;
    HDC dc = GetDC(m_hwnd);
    SIZE size = {0, 0};
    GetTextExtentExPointW(dc, entry.title, lstrlenW(entry.title), 0, nullptr, nullptr, &size);
    ReleaseDC(m_hwnd, dc);
    int height = GetSystemMetrics(SM_CYMENU);
    if (AppState.osVersion >= kCe5) height *= s;
    item->itemHeight = UINT(height);
    item->itemWidth = UINT(size.cx + 24 * s);
}

void TaskBarWindow::OnDrawItem(const DRAWITEMSTRUCT* item)
{
    TaskList& tasks = AppState.taskList;
    const int i = int(item->itemData);
    if (item->CtlType != ODT_MENU || i < 0 || i >= tasks.Count()) return;
    const TaskEntry& entry = tasks.Entry(i);

    const int s = AppState.displayScale;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    const COLORREF previousText =
        SetTextColor(dc, GetSysColor(SYS_COLOR_INDEX_FLAG |
                                     (selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &item->rcItem,
             GetSysColorBrush(SYS_COLOR_INDEX_FLAG | (selected ? COLOR_HIGHLIGHT : COLOR_MENU)));

    RECT text = item->rcItem;
    text.left += 26 * s;
    DrawTextW(dc, entry.title, -1, &text, DT_SINGLELINE | DT_VCENTER);
    HICON icon = tasks.IconAt(i);
    if (icon)
        DrawIconEx(dc, item->rcItem.left + 5 * s, item->rcItem.top + 3 * s, icon, 0, 0, 0, nullptr,
                   DI_NORMAL);

    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousText);
}
