// The server spells the Win32 numbers it uses itself (messages it generates, styles it reads,
// error codes it reports) without the SDK headers, which are the device programs' own. This file
// alone includes both, so that a number the server spells differently from the SDK does not build.
#include "server.h"

#include <windows.h>

namespace gwes {

// Checks at compile time that the server's own Win32 constants equal the SDK's, and adds nothing
// at run time. Each use becomes a static_assert whose message spells both names, so a failed build
// says which pair differs. The SDK side is cast to u32 because its macros come in several integer
// types. A constant is checked only if it has a line here, so a new one needs its own.
#define SAME_AS_SDK(ours, sdk) static_assert(ours == u32(sdk), #ours " is the SDK's " #sdk)

// ERROR_FILE_NOT_FOUND is 2, so this line builds only while kErrFileNotFound is 2 as well.
SAME_AS_SDK(kErrFileNotFound, ERROR_FILE_NOT_FOUND);
SAME_AS_SDK(kErrPathNotFound, ERROR_PATH_NOT_FOUND);
SAME_AS_SDK(kErrAccessDenied, ERROR_ACCESS_DENIED);
SAME_AS_SDK(kErrInvalidHandle, ERROR_INVALID_HANDLE);
SAME_AS_SDK(kErrNotEnoughMemory, ERROR_NOT_ENOUGH_MEMORY);
SAME_AS_SDK(kErrInvalidParameter, ERROR_INVALID_PARAMETER);
SAME_AS_SDK(kErrBadExeFormat, ERROR_BAD_EXE_FORMAT);
SAME_AS_SDK(kErrMoreData, ERROR_MORE_DATA);
SAME_AS_SDK(kErrNoMoreItems, ERROR_NO_MORE_ITEMS);
SAME_AS_SDK(kErrAlreadyExists, ERROR_ALREADY_EXISTS);
SAME_AS_SDK(kErrNotOwner, ERROR_NOT_OWNER);
SAME_AS_SDK(kErrKeyDeleted, ERROR_KEY_DELETED);
SAME_AS_SDK(kErrBadKey, ERROR_BADKEY);
// Sent when a post or a send names a window that is missing or being destroyed.
SAME_AS_SDK(kErrInvalidWindowHandle, ERROR_INVALID_WINDOW_HANDLE);
SAME_AS_SDK(kErrTimeout, ERROR_TIMEOUT);
SAME_AS_SDK(kErrClipboardNotOpen, ERROR_CLIPBOARD_NOT_OPEN);
SAME_AS_SDK(kErrNotSupported, ERROR_NOT_SUPPORTED);
SAME_AS_SDK(kErrBusy, ERROR_BUSY);
SAME_AS_SDK(kWmNull, WM_NULL);
SAME_AS_SDK(kWmDestroy, WM_DESTROY);
SAME_AS_SDK(kWmMove, WM_MOVE);
SAME_AS_SDK(kWmSize, WM_SIZE);
SAME_AS_SDK(kWmActivate, WM_ACTIVATE);
SAME_AS_SDK(kWmSetFocus, WM_SETFOCUS);
SAME_AS_SDK(kWmKillFocus, WM_KILLFOCUS);
SAME_AS_SDK(kWmEnable, WM_ENABLE);
// Compared with the client's message filter and written into the event by completeGetMessage, so a
// wrong number would reach programs directly.
SAME_AS_SDK(kWmPaint, WM_PAINT);
SAME_AS_SDK(kWmClose, WM_CLOSE);
SAME_AS_SDK(kWmQuit, WM_QUIT);
SAME_AS_SDK(kWmShowWindow, WM_SHOWWINDOW);
SAME_AS_SDK(kWmSysColorChange, WM_SYSCOLORCHANGE);
SAME_AS_SDK(kWmSettingChange, WM_SETTINGCHANGE);
SAME_AS_SDK(kSettingChangeReset, SETTINGCHANGE_RESET);
SAME_AS_SDK(kSwpNoSize, SWP_NOSIZE);
SAME_AS_SDK(kSwpNoMove, SWP_NOMOVE);
SAME_AS_SDK(kSwpNoZOrder, SWP_NOZORDER);
SAME_AS_SDK(kSwpNoRedraw, SWP_NOREDRAW);
SAME_AS_SDK(kSwpNoActivate, SWP_NOACTIVATE);
SAME_AS_SDK(kSwpShowWindow, SWP_SHOWWINDOW);
SAME_AS_SDK(kSwpHideWindow, SWP_HIDEWINDOW);
SAME_AS_SDK(kWmTimeChange, WM_TIMECHANGE);
SAME_AS_SDK(kWmWindowPosChanged, WM_WINDOWPOSCHANGED);
SAME_AS_SDK(kWmKeyDown, WM_KEYDOWN);
SAME_AS_SDK(kWmKeyUp, WM_KEYUP);
SAME_AS_SDK(kWmChar, WM_CHAR);
SAME_AS_SDK(kWmCommand, WM_COMMAND);
SAME_AS_SDK(kWmTimer, WM_TIMER);
// Server::post recognises the moves it coalesces by this number.
SAME_AS_SDK(kWmMouseMove, WM_MOUSEMOVE);
SAME_AS_SDK(kWmLButtonDown, WM_LBUTTONDOWN);
SAME_AS_SDK(kWmLButtonUp, WM_LBUTTONUP);
SAME_AS_SDK(kWmCaptureChanged, WM_CAPTURECHANGED);
SAME_AS_SDK(kWsChild, WS_CHILD);
SAME_AS_SDK(kWsVisible, WS_VISIBLE);
SAME_AS_SDK(kWsDisabled, WS_DISABLED);
// This style is the top bit, 0x80000000, where a signed and an unsigned spelling would differ in
// sign; the cast settles that.
SAME_AS_SDK(kWsPopup, WS_POPUP);
SAME_AS_SDK(kWsBorder, WS_BORDER);
SAME_AS_SDK(kWsDlgFrame, WS_DLGFRAME);
SAME_AS_SDK(kWsExTopmost, WS_EX_TOPMOST);
SAME_AS_SDK(kWsExNoActivate, WS_EX_NOACTIVATE);

#undef SAME_AS_SDK

}  // namespace gwes
