// What the predefined controls, dialogs, menus and message boxes of the client library share.
// Not an SDK header.
//
// Controls keep their state behind a pointer in the first extra bytes of their window (the
// user data stays the program's). Everything here runs on the thread that owns the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "res/dialog_template.h"

namespace coredll::ui {

// ---- classes ----------------------------------------------------------------------------------

// Registers BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX, the combo box's drop-down list and the
// dialog class in this process; the first call does it, later calls return at once.
void RegisterSystemClasses();

// Registers a window class whose windows keep their state behind a pointer in their first extra
// bytes (ControlState below); the predefined controls are global classes, serving every module.
void RegisterStateClass(const char16_t* name, WNDPROC proc, UINT style = CS_GLOBALCLASS);

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListClasses();
void RegisterComboClass();
void RegisterDialogClass();
// SIPPREF, which programs get from SHInitExtraControls.
void RegisterSipPrefClass();

constexpr const char16_t* kDialogClass = u"Dialog";
constexpr const char16_t* kComboListClass = u"ComboLBox";
constexpr const char16_t* kMenuClass = u"MNU";

// ---- look -------------------------------------------------------------------------------------

int Scale();   // 2 on a 192-dpi screen, else 1
int ScreenWidth();
int ScreenHeight();
int TaskbarHeight();   // the shell's bar at the top, and a menu bar at the bottom

// The Pocket PC's interface font (Tahoma, 8 points at the screen's dpi), created once.
HFONT DefaultFont();
// A font by its point size and face as a dialog template names it ("System" and the desktop's
// dialog faces are the device's Tahoma). The caller deletes it.
HFONT CreatePointFont(int pointSize, int weight, bool italic, BYTE charset, const char16_t* face);

struct FontMetrics {
    int height = 13;     // tmHeight
    int aveWidth = 5;    // the dialog manager's average character width
};
FontMetrics MeasureFont(HFONT font);

// The brush and text colours the parent chooses for a control (WM_CTLCOLOR*), or the default.
HBRUSH ControlColours(HWND control, HDC dc, UINT message);

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
void FrameSolid(HDC dc, const RECT& rect, COLORREF colour);   // a one-pixel frame inside rect
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width = 1);
// A check mark fitted into box, as menus and check boxes show it.
void DrawCheckMark(HDC dc, const RECT& box, COLORREF colour);
// A small solid triangle, centred in box: right for submenus, down and up for combo boxes
// and scroll bars.
enum class Arrow { Right, Down, Up };
void DrawArrow(HDC dc, const RECT& box, COLORREF colour, Arrow direction);

// The text of a window of this process, and "&" prefixes taken out for display.
std::u16string WindowText(HWND hwnd);
std::u16string StripPrefix(const std::u16string& text);

// Text extents: positions[i] is the width of the first i characters (positions[0] = 0).
std::vector<int> TextPositions(HDC dc, const std::u16string& text);
int TextWidth(HDC dc, const std::u16string& text);

// ---- controls ---------------------------------------------------------------------------------

template <class T> T* ControlState(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}
inline void SetControlState(HWND hwnd, void* state) { SetWindowLongPtrW(hwnd, 0, LONG_PTR(state)); }

// WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, UINT code);

// Repaints a window now (its whole client area).
void Redraw(HWND hwnd);

// A control's WM_PAINT from BeginPaint to EndPaint: the DC with the control's font selected
// (the default font when it has none) and the client rectangle. Leaving the scope puts the old
// font back and ends the paint. False when BeginPaint gave no DC.
class ControlPaint {
public:
    ControlPaint(HWND hwnd, HFONT font);
    ~ControlPaint();
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    explicit operator bool() const { return dc != nullptr; }

    HDC dc = nullptr;
    RECT rc{};

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HGDIOBJ oldFont_ = nullptr;
};

// DefWindowProcW for the simple controls (buttons and statics), which also paint their own
// background, repaint on a new text or enabled state, and keep the font they draw with in font.
LRESULT DefSimpleControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, HFONT& font);

// ---- modal loops ------------------------------------------------------------------------------

// The queue as a nested modal loop (a dialog's, a menu's) reads it: Get is GetMessageW, false
// when the loop must end. A WM_QUIT ends the loop and is posted again by RepostQuit once the loop
// has cleaned up, so that the program's own loop ends too.
class ModalMessages {
public:
    bool Get(MSG& msg)
    {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit_ = true;
            code_ = int(msg.wParam);
        }
        return got > 0;
    }
    void RepostQuit() const
    {
        if (quit_) PostQuitMessage(code_);
    }

private:
    bool quit_ = false;
    int code_ = 0;
};

// ---- dialogs ----------------------------------------------------------------------------------

// Creates a dialog from a parsed template: the window, its controls in template order, the
// font, and WM_INITDIALOG. Null on failure with the last error set.
HWND CreateDialogFromTemplate(HINSTANCE instance, const res::Dialog& tmpl, HWND parent,
                              DLGPROC proc, LPARAM param);
// Runs a dialog modally: disables the owner, shows it, dispatches until EndDialog, destroys it.
INT_PTR RunModalDialog(HWND dialog, HWND owner);
// The dialog's controls in tab order: template order, then any added later.
std::vector<HWND> DialogControls(HWND dialog);
bool IsDialog(HWND hwnd);

// ---- the input panel (shell/sip.cpp) ----------------------------------------------------------

// Raises or lowers the soft keyboard.
void ShowInputPanel(bool up);
bool InputPanelUp();
int InputPanelHeight();

// ---- menu bars (shell/aygshell.cpp) -----------------------------------------------------------

// Shows or hides the menu bar of a top-level window of this thread as the window gains or loses
// activation; called once the window has had its WM_ACTIVATE.
void MenuBarFollowsActivation(HWND owner, bool active);

}  // namespace coredll::ui
