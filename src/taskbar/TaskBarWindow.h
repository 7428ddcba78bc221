// The task bar window "DKTaskBar" over the system taskbar's title area. With no programs to
// show it shows the foreground window's title beside the program's icon.
#pragma once

#include "shell/WindowObject.h"

class TaskBarWindow : public WindowObject {
public:
    TaskBarWindow();
    ~TaskBarWindow() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    LRESULT OnCreate();
    void Paint();
    void DrawTitleText(HDC dc);
};
