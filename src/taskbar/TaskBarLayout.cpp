// The task bar's layout: the slot count, the buttons' places and the press-tracker block.
#include "taskbar/TaskBarWindow.h"

#include "shell/AppState.h"
#include "tasks/TaskList.h"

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

