#include "look/SmartButton.h"
#include "look/CaptionCanvas.h"

#include "look/TitleColour.h"
#include "resources/resource.h"
#include "settings/AppFlags.h"
#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/Layout.h"

namespace {

const UINT_PTR kPollTimer = 1;
const UINT kPollPeriod = 500;

// The button's one hot spot posts this command.
const WORD kSmartButtonCommand = 40006;

// The images in the order they are loaded, with their slots [pressed][buttonState]; the
// button shows nothing when nothing is in front and it is not pressed.
struct ButtonImage {
    WORD id;
    int pressed;
    int state;
};
const ButtonImage kButtonImages[] = {
    {IDI_NOTHING_PRESSED, 1, NothingInFront},
    {IDI_CLOSE, 0, ProgramInFront},
    {IDI_CLOSE_PRESSED, 1, ProgramInFront},
    {IDI_OK, 0, OkWindowInFront},
    {IDI_OK_PRESSED, 1, OkWindowInFront},
};

}  // namespace

SmartButton::SmartButton()
    : buttonState(NothingInFront), tracker(), captured(nullptr), action(0), refreshPending(1)
{
}

SmartButton::~SmartButton()
{
    DestroyOwnWindow();
}

LRESULT SmartButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_TIMER) refreshPending = 1;

    switch (msg) {
    case WM_CREATE:     return OnCreate();
    case WM_DESTROY:    KillTimer(m_hwnd, kPollTimer); return 0;
    case WM_PAINT:      Paint(); return 0;
    case WM_ERASEBKGND: return 1;   // the paint covers every pixel
    case WM_TIMER:
        if (wp == kPollTimer) {
            OnPollTimer();
            return 0;
        }
        if (wp == kHoldTimer) {
            TrackerHoldTimer(&captured);
            return 0;
        }
        break;
    // The stylus position as unsigned 16-bit client coordinates.
    case WM_LBUTTONDOWN:
        TrackerButtonDown(&captured, &tracker, 1, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_MOUSEMOVE:
        TrackerMouseMove(&captured, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_LBUTTONUP:
        TrackerButtonUp(&captured, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == kSmartButtonCommand) OnCommand(HIWORD(wp));
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

LRESULT SmartButton::OnCreate()
{
    const int s = AppState.displayScale;
    for (const ButtonImage& image : kButtonImages) {
        HICON& slot = AppState.smartButtonImages[image.pressed][image.state];
        if (!slot)
            slot = static_cast<HICON>(LoadImageW(AppState.instance, MAKEINTRESOURCEW(image.id),
                                                 IMAGE_ICON, 24 * s, 26 * s, 0));
    }
    RECT client;
    GetClientRect(m_hwnd, &client);
    tracker.Setup(client, m_hwnd, kSmartButtonCommand, TRUE);
    SetTimer(m_hwnd, kPollTimer, kPollPeriod, nullptr);
    return 0;
}

ButtonState SmartButton::QueryButtonState() const
{
    HWND front = GetForegroundWindow();
    if (!front) return NothingInFront;
    if (static_cast<DWORD>(GetWindowLongW(front, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN)
        return OkWindowInFront;
    if (front != GetDesktopWindow()) return ProgramInFront;
    return NothingInFront;
}

void SmartButton::OnPollTimer()
{
    const ButtonState state = QueryButtonState();
    if (state != buttonState) {
        buttonState = state;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    Relayout();
}

void SmartButton::OnCommand(WORD code)
{
    if (code == kTapCode)
        OnTap();
    else if (code == kTapAndHoldCode)
        SetTaskBarShown(!IsTaskBarShown());
}

// The program in front is read now, after the stylus has been lifted, not taken from the poll.
void SmartButton::OnTap()
{
    TaskList& tasks = AppState.taskList;
    if (buttonState == ProgramInFront && action == 0) {
        HWND front = GetForegroundWindow();
        if (!front) return;
        // The title cut as the task list keeps it, so that the key text is the one the program
        // menu files the marks under.
        WCHAR title[kTaskTitleChars];
        title[0] = 0;
        GetWindowTextW(front, title, kTaskTitleChars);
        WCHAR keyText[kKeyTextChars];
        // Without a title or a path its Keep Alive mark cannot be looked up.
        if (!title[0] || !BuildKeyText(front, title, keyText) ||
            !(ReadAppFlags(keyText) & kKeepAlive))
            tasks.SmartClose(front);
        else
            tasks.SmartMinimize(front);
    } else if (buttonState == OkWindowInFront || (buttonState == ProgramInFront && action == 1)) {
        if (HWND front = GetForegroundWindow()) tasks.SmartMinimize(front);
    } else {
        SetTaskBarShown(!IsTaskBarShown());
    }
}

void SmartButton::Paint()
{
    if (refreshPending) {
        RefreshTitleColour();
        Relayout();
    }

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    {
        // Off screen first, so that the gradient and the image reach the screen in one copy;
        // the canvas is gone before the paint ends.
        CaptionCanvas canvas(m_hwnd, dc);

        // The image is 26 x scale high, centred on the 24 or 22 x scale high window.
        const int s = AppState.displayScale;
        const int y = -(1 + (AppState.osVersion >= kCe5 ? 1 : 0)) * s;
        // Pressed, the button shows what it will do; at rest nothing when nothing is in front.
        const int pressed = tracker.GetState() == kPressPressed ? 1 : 0;
        HICON image = pressed || buttonState != NothingInFront
                          ? AppState.smartButtonImages[pressed][buttonState]
                          : nullptr;
        if (image) DrawIconEx(canvas.Dc(), 0, y, image, 0, 0, 0, nullptr, DI_NORMAL);
        canvas.Present();
    }
    EndPaint(m_hwnd, &ps);
}
