// The task bar's popup menus: the overflow menu, the main menu and a program's own menu.
#include "taskbar/TaskBarWindow.h"

#include "resources/resource.h"
#include "settings/AppFlags.h"
#include "shell/AppState.h"
#include "tasks/TaskList.h"

namespace {

// The per-program menu, built at run time.
const UINT kCloseProgramCommand = 40024;
const UINT kKeepAliveCommand = 40029;
const UINT kHideWhenInactiveCommand = 40031;

// Overflow items, in pixels at scale 1: the title starts after the icon and keeps a margin
// from the item's right edge.
const int kOverflowTextLeft = 26;
const int kOverflowTextMargin = 4;

}  // namespace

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
    // The title is drawn from 26 x scale: the item holds all of it and a small margin after it.
    item->itemWidth = UINT(kOverflowTextLeft * s + size.cx + kOverflowTextMargin * s);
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
    text.left += kOverflowTextLeft * s;
    DrawTextW(dc, entry.title, -1, &text, DT_SINGLELINE | DT_VCENTER);
    HICON icon = tasks.IconAt(i);
    if (icon)
        DrawIconEx(dc, item->rcItem.left + 5 * s, item->rcItem.top + 3 * s, icon, 0, 0, 0, nullptr,
                   DI_NORMAL);

    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousText);
}
