// The task bar window "DKTaskBar" over the system taskbar's title area: a row of icon buttons
// for the running programs, an overflow button for those that do not fit, and a menu button at
// the right end. With no programs to show it shows the foreground window's title beside the
// program's icon.
#pragma once

#include "look/PressTracker.h"
#include "shell/WindowObject.h"

// Command ids of the buttons. Task button i, and item i of the overflow menu, is
// kFirstTaskCommand + i, i being an index into the task list.
const UINT kFirstTaskCommand = 200;
const UINT kOverflowCommand = 300;
const UINT kMenuButtonCommand = 301;

class TaskBarWindow : public WindowObject {
public:
    TaskBarWindow();
    ~TaskBarWindow() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Recomputes the slot count and the buttons from the client rectangle and the task list.
    // It does not repaint, except when it brings the active program forward into view.
    void Layout();

    // slotCount + 2 records from the local heap: the task buttons, then the overflow button,
    // then the menu button. Null until the first layout and after the window is destroyed.
    PressTracker* trackers;
    // The record following the stylus between button-down and button-up, or null.
    PressTracker* captured;
    int slotCount;

private:
    LRESULT OnCreate();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnCommand(UINT id, UINT code);
    void OnMeasureItem(MEASUREITEMSTRUCT* item);
    void OnDrawItem(const DRAWITEMSTRUCT* item);

    bool ReplaceTrackers(int count, int clientHeight);
    void EndCapturedPress();
    void LayoutAndRepaint();
    void Paint();
    void PaintInto(HDC memory, const RECT& area);
    void DrawTitleText(HDC dc);

    void SwitchToTask(int i);
    void ShowDesktop();
    void ShowOverflowMenu();
    void ShowMainMenu();
    void ShowProgramMenu(int i);
    POINT MenuPoint(int record) const;
    void CloseAllButActive();
    void TurnOff();
    void AskToReset();

    // Popup menus of the bar open at the moment. While one is open the list stays as it was
    // when the menu was built, so that the indexes its items stand for stay right.
    int menusOpen;
};

// The layout's arithmetic: s is the display scale, U = 18 x s the slot width.

// The number of task buttons for a client W pixels wide showing taskCount programs: one slot
// fewer than fit, and room for the half-width overflow button when not all programs fit.
// Never below 0.
int SlotCountFor(int clientWidth, int scale, int taskCount);
RECT TaskButtonRect(int i, int clientHeight, int scale);
// Right after the last task button; it lies under the menu button while it is not needed.
RECT OverflowButtonRect(int slotCount, int clientHeight, int scale);
RECT MenuButtonRect(int clientWidth, int clientHeight, int scale);

// The title colour brightened for text: each channel raised by 55, at most 255.
COLORREF TitleTextColour(COLORREF title);
