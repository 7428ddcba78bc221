// Every window of the program belongs to an object derived from WindowObject, and all of them
// are of the one class "MxWndClass": its procedure finds the object through the window's user
// data and hands it the message.
#pragma once

#include <windows.h>

class WindowObject {
public:
    WindowObject() {}
    virtual ~WindowObject();

    // The object's window procedure; it uses its own window handle.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) = 0;

    HWND Handle() const { return m_hwnd; }

    // Shows and enables the window for a non-zero flag, hides and disables it for 0, so that
    // the enabled state records whether the window is shown.
    void Show(BOOL flag);
    BOOL IsShown() const;

    // Destroys the window, if there is one; its WM_DESTROY unbinds the object.
    void DestroyOwnWindow();

protected:
    HWND m_hwnd = nullptr;

private:
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    friend LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

// Registers "MxWndClass"; 0 on failure.
ATOM RegisterWindowClass();

// Creates a window of "MxWndClass" bound to the object, which has its handle already while the
// window handles WM_CREATE. The caller need not store the result.
HWND CreateOverlayWindow(WindowObject* object, DWORD style, int x, int y, int width, int height,
                         HWND parent, UINT id, LPCWSTR windowName);

LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
