#include "look/SmartButton.h"

#include "look/TitleColour.h"
#include "resources/resource.h"
#include "shell/AppState.h"
#include "shell/Layout.h"

namespace {

const UINT_PTR kPollTimer = 1;
const UINT kPollPeriod = 500;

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

SmartButton::SmartButton() : buttonState(NothingInFront), action(0), refreshPending(1)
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

void SmartButton::Paint()
{
    if (refreshPending) {
        RefreshTitleColour();
        Relayout();
    }

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    // Off screen first, so that the gradient and the image reach the screen in one copy.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);

    POINT origin = {0, 0};
    ClientToScreen(m_hwnd, &origin);
    PaintTitleGradient(memory, QueryTitleColour(FALSE), &client, origin.x);

    // The image is 26 x scale high, centred on the 24 or 22 x scale high window.
    const int s = AppState.displayScale;
    const int y = -(1 + (AppState.osVersion >= kCe5 ? 1 : 0)) * s;
    HICON image = buttonState != NothingInFront ? AppState.smartButtonImages[0][buttonState]
                                                : nullptr;
    if (image) DrawIconEx(memory, 0, y, image, 0, 0, 0, nullptr, DI_NORMAL);

    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_hwnd, &ps);
}
