// MessageBoxW: a small modal dialog with a caption band, an icon, the text and a row of
// buttons, laid out for the screen it shows on. It is answered by a tap on a button, or by
// keys: Enter presses the default button, Escape cancels where there is something to cancel.
#include "controls/controls.h"

#include "../client.h"

#include <algorithm>

namespace coredll::ui {

namespace {

struct Box {
    std::u16string text, caption;
    UINT type = MB_OK;
    std::vector<int> buttons;   // ids, left to right
    int defaultButton = 0;      // index into buttons
};

const char16_t* Label(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"Abort";
    case IDRETRY: return u"Retry";
    case IDIGNORE: return u"Ignore";
    case IDYES: return u"Yes";
    case IDNO: return u"No";
    }
    return u"";
}

bool ButtonsOf(UINT type, std::vector<int>& ids)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: ids = {IDOK}; return true;
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; return true;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; return true;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; return true;
    case MB_YESNO: ids = {IDYES, IDNO}; return true;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; return true;
    }
    return false;
}

struct Layout {
    int width = 0, height = 0;
    int caption = 0;
    RECT icon{}, text{};
    int buttonTop = 0, buttonWidth = 0, buttonHeight = 0, gap = 0;
};

Layout LayOut(const Box& box)
{
    int s = Scale();
    Layout l;
    l.width = std::min(ScreenWidth() - 16 * s, 224 * s);
    l.caption = 20 * s;
    int margin = 8 * s;
    int iconSize = (box.type & MB_ICONMASK) ? 32 * s : 0;
    int textLeft = margin + (iconSize ? iconSize + margin : 0);
    l.icon = RECT{margin, l.caption + margin, margin + iconSize, l.caption + margin + iconSize};
    RECT measure{0, 0, l.width - 2 - textLeft - margin, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DefaultFont());
    DrawTextW(dc, box.text.c_str(), int(box.text.size()), &measure,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    int maxText = ScreenHeight() - TaskbarHeight() - l.caption - 60 * s;
    int textHeight = std::clamp(int(measure.bottom - measure.top), 13 * s, std::max(13 * s, maxText));
    l.text = RECT{textLeft, l.caption + margin, l.width - 2 - margin,
                  l.caption + margin + textHeight};
    l.buttonTop = l.caption + margin + std::max(textHeight, iconSize) + 10 * s;
    l.buttonHeight = 20 * s;
    l.gap = 6 * s;
    int n = int(box.buttons.size());
    l.buttonWidth = std::min(50 * s, (l.width - 2 - 2 * margin - (n - 1) * l.gap) / std::max(1, n));
    l.height = l.buttonTop + l.buttonHeight + margin + 2;
    return l;
}

void DrawIcon(HDC dc, const RECT& r, UINT icon)
{
    if (r.right <= r.left) return;
    int s = Scale();
    COLORREF fill, ink;
    const char16_t* glyph;
    switch (icon) {
    case MB_ICONHAND: fill = RGB(0xD0, 0x20, 0x20); ink = RGB(0xFF, 0xFF, 0xFF); glyph = u"X"; break;
    case MB_ICONQUESTION: fill = RGB(0x20, 0x50, 0xC0); ink = RGB(0xFF, 0xFF, 0xFF); glyph = u"?"; break;
    case MB_ICONEXCLAMATION: fill = RGB(0xF0, 0xC0, 0x20); ink = RGB(0, 0, 0); glyph = u"!"; break;
    default: fill = RGB(0x20, 0x50, 0xC0); ink = RGB(0xFF, 0xFF, 0xFF); glyph = u"i"; break;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    if (icon == MB_ICONEXCLAMATION) {
        POINT triangle[3] = {{(r.left + r.right) / 2, r.top + s},
                             {r.right - s, r.bottom - 2 * s},
                             {r.left + s, r.bottom - 2 * s}};
        Polygon(dc, triangle, 3);
    } else {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    HFONT bold = CreateFontW(-(r.bottom - r.top) * 5 / 8, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT text = r;
    if (icon == MB_ICONEXCLAMATION) text.top += (r.bottom - r.top) / 6;
    DrawTextW(dc, glyph, 1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(bold);
}

void Paint(HWND hwnd, const Box& box)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    Layout l = LayOut(box);
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT band{0, 0, rc.right, l.caption};
    FillSolid(dc, band, GetSysColor(COLOR_ACTIVECAPTION));
    HFONT captionFont = CreatePointFont(8, FW_BOLD, false, DEFAULT_CHARSET, u"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, captionFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT title{4 * Scale(), 0, rc.right - 4 * Scale(), l.caption};
    DrawTextW(dc, box.caption.c_str(), int(box.caption.size()), &title,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(captionFont);
    if (box.type & MB_ICONMASK) DrawIcon(dc, l.icon, box.type & MB_ICONMASK);
    EndPaint(hwnd, &ps);
}

INT_PTR CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, LONG_PTR(box));
        Layout l = LayOut(*box);
        int top = TaskbarHeight();
        int x = (ScreenWidth() - l.width) / 2;
        int y = top + std::max(0, (ScreenHeight() - top - l.height) / 2);
        SetWindowPos(hwnd, nullptr, x, y, l.width, l.height, SWP_NOZORDER | SWP_NOACTIVATE);
        HWND text = CreateWindowExW(0, u"STATIC", box->text.c_str(),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, l.text.left,
                                    l.text.top, l.text.right - l.text.left,
                                    l.text.bottom - l.text.top, hwnd,
                                    reinterpret_cast<HMENU>(uintptr_t(0xFFFF)), nullptr, nullptr);
        if (text) SendMessageW(text, WM_SETFONT, WPARAM(DefaultFont()), FALSE);
        int n = int(box->buttons.size());
        int row = n * l.buttonWidth + (n - 1) * l.gap;
        int bx = (l.width - 2 - row) / 2;
        HWND focus = nullptr;
        for (int i = 0; i < n; ++i) {
            int id = box->buttons[size_t(i)];
            DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                          (i == box->defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            HWND b = CreateWindowExW(0, u"BUTTON", Label(id), style, bx, l.buttonTop,
                                     l.buttonWidth, l.buttonHeight, hwnd,
                                     reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
            if (b) SendMessageW(b, WM_SETFONT, WPARAM(DefaultFont()), FALSE);
            if (i == box->defaultButton) focus = b;
            bx += l.buttonWidth + l.gap;
        }
        SendMessageW(hwnd, DM_SETDEFID, box->buttons[size_t(box->defaultButton)], 0);
        if (focus) SetFocus(focus);
        return FALSE;   // the focus is set
    }
    case WM_PAINT:
        if (box) Paint(hwnd, *box);
        return TRUE;
    case WM_COMMAND: {
        if (!box) return FALSE;
        int id = LOWORD(wp);
        auto& ids = box->buttons;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            EndDialog(hwnd, id);
        } else if (id == IDCANCEL && ids.size() == 1) {
            EndDialog(hwnd, ids.front());   // Escape closes a box with one button
        }
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

}  // namespace coredll::ui

using namespace coredll;
using namespace coredll::ui;

extern "C" int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    Box box;
    if (!ButtonsOf(type, box.buttons)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (size_t i = 0; text && text[i] && i < 4096; ++i) box.text.push_back(text[i]);
    box.caption = caption ? std::u16string(caption).substr(0, 256) : u"Error";
    box.type = type;
    box.defaultButton = std::min<int>(int((type & MB_DEFMASK) >> 8), int(box.buttons.size()) - 1);

    proto::WindowRecord w;
    HWND top = owner;
    while (top && QueryWindow(top, w) && w.parent) top = FromWire<HWND>(w.parent);
    if (owner && !IsWindow(top)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    res::Dialog t;
    t.style = WS_POPUP | WS_BORDER;
    t.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    t.title = box.caption;
    HWND dlg = CreateDialogFromTemplate(nullptr, t, top, BoxProc, LPARAM(&box));
    if (!dlg) return 0;
    INT_PTR result = RunModalDialog(dlg, top);
    return result > 0 ? int(result) : 0;
}
