// What the controls share: class registration, the interface font, colours and small drawing
// helpers.
#include "controls.h"

#include "../../client.h"
#include "base/text.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace coredll::ui {

void RegisterSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterButtonClass();
        RegisterStaticClass();
        RegisterEditClass();
        RegisterListClasses();
        RegisterComboClass();
        RegisterDialogClass();
    });
}

void RegisterStateClass(const char16_t* name, WNDPROC proc, UINT style)
{
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

int Scale() { return Process().dpi >= 192 ? 2 : 1; }
int ScreenWidth() { return Process().screenWidth; }
int ScreenHeight() { return Process().screenHeight; }
int TaskbarHeight() { return 26 * Scale(); }

HFONT CreatePointFont(int pointSize, int weight, bool italic, BYTE charset, const char16_t* face)
{
    // The desktop's dialog faces and the old "System" font are the device's Tahoma.
    std::u16string name = face ? face : u"";
    static const char16_t* const kSystemFaces[] = {u"", u"System", u"MS Shell Dlg",
                                                   u"MS Shell Dlg 2", u"MS Sans Serif"};
    for (const char16_t* f : kSystemFaces)
        if (base::EqualsNoCase(name, f)) name = u"Tahoma";
    if (pointSize <= 0 || pointSize > 200) pointSize = 8;
    int height = -((pointSize * Process().dpi + 36) / 72);
    return CreateFontW(height, 0, 0, 0, weight ? weight : FW_NORMAL, italic, FALSE, FALSE,
                       charset ? charset : DEFAULT_CHARSET, 0, 0, 0, 0, name.c_str());
}

HFONT DefaultFont()
{
    static HFONT font = CreatePointFont(8, FW_NORMAL, false, DEFAULT_CHARSET, u"Tahoma");
    return font;
}

FontMetrics MeasureFont(HFONT font)
{
    FontMetrics m;
    m.height = 13 * Scale();
    m.aveWidth = 5 * Scale();
    HDC dc = GetDC(nullptr);
    if (!dc) return m;
    HGDIOBJ old = SelectObject(dc, font ? font : DefaultFont());
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) m.height = tm.tmHeight;
    // The dialog manager's average width: the width of the alphabet in both cases, per letter.
    static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    if (GetTextExtentPoint32W(dc, kAlphabet, 52, &size) && size.cx > 0)
        m.aveWidth = (size.cx / 26 + 1) / 2;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return m;
}

HBRUSH ControlColours(HWND control, HDC dc, UINT message)
{
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    // Only a parent of this thread can be handed the DC.
    if (parent && IsOwnThreadWindow(parent))
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, WPARAM(dc), LPARAM(control)));
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, message, WPARAM(dc),
                                                        LPARAM(control)));
    return brush;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& s : sides) FillRect(dc, &s, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width)
{
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF colour)
{
    int w = box.right - box.left, h = box.bottom - box.top;
    int size = std::min(w, h);
    if (size < 4) return;
    int x = box.left + (w - size) / 2, y = box.top + (h - size) / 2;
    int thick = std::max(1, size / 6);
    // Two strokes: down to the bottom of the tick, then up to the right.
    int ax = x + size / 5, ay = y + size / 2;
    int bx = x + size * 2 / 5, by = y + size * 3 / 4;
    int cx = x + size * 4 / 5, cy = y + size / 4;
    for (int i = 0; i < thick; ++i) {
        Line(dc, ax, ay + i, bx, by + i, colour);
        Line(dc, bx, by + i, cx + 1, cy + i - 1, colour);
    }
}

void DrawArrow(HDC dc, const RECT& box, COLORREF colour, Arrow direction)
{
    int w = box.right - box.left, h = box.bottom - box.top;
    int size = std::max(2, std::min(w, h) / 2);   // the triangle's long side
    int half = size / 2;
    int cx = box.left + w / 2, cy = box.top + h / 2;
    // Rows (or columns) of shrinking length make a crisp triangle at any size.
    for (int i = 0; i <= half; ++i) {
        int len = size - 2 * i;
        if (len <= 0) break;
        int at = direction == Arrow::Up     ? cy + half / 2 - i
                 : direction == Arrow::Down ? cy - half / 2 + i
                                            : cx - half / 2 + i;
        RECT r = direction == Arrow::Right
                     ? RECT{at, cy - len / 2, at + 1, cy - len / 2 + len}
                     : RECT{cx - len / 2, at, cx - len / 2 + len, at + 1};
        FillSolid(dc, r, colour);
    }
}

std::u16string WindowText(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::u16string text(size_t(length) + 1, u'\0');
    int n = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(size_t(std::max(0, n)));
    return text;
}

std::u16string StripPrefix(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;   // "&&" shows one ampersand, "&x" shows x
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<int> TextPositions(HDC dc, const std::u16string& text)
{
    std::vector<int> positions(text.size() + 1, 0);
    if (text.empty()) return positions;
    std::vector<int> dx(text.size(), 0);
    SIZE size{};
    if (GetTextExtentExPointW(dc, text.data(), int(text.size()), INT_MAX, nullptr, dx.data(),
                              &size)) {
        for (size_t i = 0; i < text.size(); ++i) positions[i + 1] = dx[i];
        return positions;
    }
    for (size_t i = 1; i <= text.size(); ++i) {
        GetTextExtentPoint32W(dc, text.data(), int(i), &size);
        positions[i] = size.cx;
    }
    return positions;
}

int TextWidth(HDC dc, const std::u16string& text)
{
    SIZE size{};
    if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size)) return 0;
    return size.cx;
}

void NotifyParent(HWND control, UINT code)
{
    HWND parent = GetParent(control);
    if (!parent) return;
    int id = GetDlgCtrlID(control);
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(uint16_t(id), uint16_t(code)), LPARAM(control));
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

ControlPaint::ControlPaint(HWND hwnd, HFONT font) : hwnd_(hwnd)
{
    dc = BeginPaint(hwnd, &ps_);
    if (!dc) return;
    GetClientRect(hwnd, &rc);
    oldFont_ = SelectObject(dc, font ? font : DefaultFont());
}

ControlPaint::~ControlPaint()
{
    if (!dc) return;
    SelectObject(dc, oldFont_);
    EndPaint(hwnd_, &ps_);
}

LRESULT DefSimpleControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, HFONT& font)
{
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        Redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wp);
        if (lp) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return LRESULT(font);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace coredll::ui
