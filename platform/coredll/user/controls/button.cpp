// BUTTON: push buttons, check boxes, radio buttons and group boxes, drawn flat with one-pixel
// frames as on a Pocket PC, worked by the stylus (press inside, lift inside) and by Space.
#include "controls.h"

#include "../../client.h"
#include "base/text.h"

#include <algorithm>

namespace coredll::ui {

namespace {

struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;     // drawn pressed
    bool tracking = false;   // the stylus went down on it and has not come up
    bool focused = false;
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

UINT TypeOf(HWND hwnd) { return UINT(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}
bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsPushType(UINT type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX;
}

// An automatic radio button unchecks the others of its group (up to the next WS_GROUP).
void UncheckGroupSiblings(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    std::vector<HWND> controls;
    if (IsDialog(parent)) {
        controls = DialogControls(parent);
    } else {
        // Creation order: the server lists the newest child first.
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            controls.insert(controls.begin(), h);
    }
    auto self = std::find(controls.begin(), controls.end(), hwnd);
    if (self == controls.end()) return;
    auto first = self;
    while (first != controls.begin() && !(GetWindowLongW(*first, GWL_STYLE) & WS_GROUP)) --first;
    for (auto it = first; it != controls.end(); ++it) {
        if (it != first && (GetWindowLongW(*it, GWL_STYLE) & WS_GROUP)) break;
        if (*it == hwnd || !IsOwnThreadWindow(*it)) continue;
        WCHAR cls[16] = {};
        GetClassNameW(*it, cls, 16);
        if (!base::EqualsNoCase(std::u16string(cls), u"BUTTON")) continue;
        if (TypeOf(*it) == BS_AUTORADIOBUTTON) SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Click(HWND hwnd, Button* b)
{
    switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
        b->check = b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(hwnd);
        break;
    case BS_AUTO3STATE:
        b->check = (b->check + 1) % 3;
        Redraw(hwnd);
        break;
    case BS_AUTORADIOBUTTON:
        if (b->check != BST_CHECKED) {
            b->check = BST_CHECKED;
            Redraw(hwnd);
        }
        UncheckGroupSiblings(hwnd);
        break;
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void PaintPush(HWND hwnd, HDC dc, Button* b, const RECT& rc, DWORD style)
{
    HBRUSH face = ControlColours(hwnd, dc, WM_CTLCOLORBTN);
    bool enabled = !(style & WS_DISABLED);
    bool pressed = b->pushed || b->check == BST_CHECKED;
    RECT inside = rc;
    if (pressed) FillSolid(dc, inside, GetSysColor(COLOR_HIGHLIGHT));
    else FillRect(dc, &inside, face ? face : GetSysColorBrush(COLOR_BTNFACE));
    FrameSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME));
    // The default button, and the one with the focus, carry a second frame.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || b->focused) {
        RECT in2{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        FrameSolid(dc, in2, GetSysColor(pressed ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWFRAME));
    }
    std::u16string text = WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                 : pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    RECT tr{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom - 1};
    UINT format = DT_CENTER | DT_VCENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, text.c_str(), -1, &tr, format);
}

void PaintCheck(HWND hwnd, HDC dc, Button* b, const RECT& rc, DWORD style)
{
    UINT type = style & BS_TYPEMASK;
    HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    COLORREF textColour = GetTextColor(dc);
    if (back) FillRect(dc, &rc, back);
    bool enabled = !(style & WS_DISABLED);
    int s = Scale();
    int box = std::min<int>(12 * s + 1, rc.bottom - rc.top);
    bool right = (style & BS_LEFTTEXT) != 0;
    int top = rc.top + (rc.bottom - rc.top - box) / 2;
    RECT boxRect = right ? RECT{rc.right - box, top, rc.right, top + box}
                         : RECT{rc.left, top, rc.left + box, top + box};
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    COLORREF paper = GetSysColor(b->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    if (IsRadioType(type)) {
        HBRUSH brush = CreateSolidBrush(paper);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        Ellipse(dc, boxRect.left, boxRect.top, boxRect.right, boxRect.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        if (b->check == BST_CHECKED) {
            int inset = box / 3;
            HBRUSH dot = CreateSolidBrush(ink);
            HPEN none = CreatePen(PS_SOLID, 1, ink);
            oldBrush = SelectObject(dc, dot);
            oldPen = SelectObject(dc, none);
            Ellipse(dc, boxRect.left + inset, boxRect.top + inset, boxRect.right - inset,
                    boxRect.bottom - inset);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(dot);
            DeleteObject(none);
        }
    } else {
        FillSolid(dc, boxRect, paper);
        FrameSolid(dc, boxRect, GetSysColor(COLOR_WINDOWFRAME));
        RECT mark{boxRect.left + 1, boxRect.top + 1, boxRect.right - 1, boxRect.bottom - 1};
        if (b->check == BST_CHECKED) DrawCheckMark(dc, mark, ink);
        else if (b->check == BST_INDETERMINATE) DrawCheckMark(dc, mark, GetSysColor(COLOR_GRAYTEXT));
    }
    std::u16string text = WindowText(hwnd);
    RECT tr = right ? RECT{rc.left, rc.top, boxRect.left - 4 * s, rc.bottom}
                    : RECT{boxRect.right + 4 * s, rc.top, rc.right, rc.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? textColour : GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_VCENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    if (right) format |= DT_RIGHT;
    DrawTextW(dc, text.c_str(), -1, &tr, format);
    if (b->focused && !text.empty()) {
        RECT measure = tr;
        DrawTextW(dc, text.c_str(), -1, &measure, format | DT_CALCRECT);
        int h = measure.bottom - measure.top;
        int y = tr.top + (tr.bottom - tr.top - h) / 2;
        RECT focus{measure.left - 1, std::max<int>(rc.top, y - 1),
                   std::min<int>(rc.right, measure.right + 1), std::min<int>(rc.bottom, y + h + 1)};
        if (right) OffsetRect(&focus, tr.right - measure.right, 0);
        FrameSolid(dc, focus, GetSysColor(COLOR_BTNSHADOW));
    }
}

void PaintGroup(HWND hwnd, HDC dc, const RECT& rc)
{
    HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    COLORREF textColour = GetTextColor(dc);
    if (back) FillRect(dc, &rc, back);
    std::u16string text = WindowText(hwnd);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int mid = tm.tmHeight / 2;
    RECT frame{rc.left, rc.top + mid, rc.right, rc.bottom};
    FrameSolid(dc, frame, GetSysColor(COLOR_BTNSHADOW));
    if (!text.empty()) {
        int s = Scale();
        RECT tr{rc.left + 6 * s, rc.top, rc.right - 6 * s, rc.top + tm.tmHeight};
        RECT measure = tr;
        DrawTextW(dc, text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
        RECT gap{tr.left - 2 * s, tr.top, std::min<int>(tr.right, measure.right + 2 * s), tr.bottom};
        if (back) FillRect(dc, &gap, back);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour);
        DrawTextW(dc, text.c_str(), -1, &tr, DT_SINGLELINE);
    }
}

void PaintOwnerDraw(HWND hwnd, HDC dc, Button* b, const RECT& rc, DWORD style)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !IsOwnThreadWindow(parent)) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0) | (b->focused ? ODS_FOCUS : 0) |
                    ((style & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
}

void Paint(HWND hwnd, Button* b)
{
    ControlPaint p(hwnd, b->font);
    if (!p) return;
    DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
    UINT type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) PaintOwnerDraw(hwnd, p.dc, b, p.rc, style);
    else if (type == BS_GROUPBOX) PaintGroup(hwnd, p.dc, p.rc);
    else if (IsPushType(type) || (style & BS_PUSHLIKE)) PaintPush(hwnd, p.dc, b, p.rc, style);
    else PaintCheck(hwnd, p.dc, b, p.rc, style);
}

bool Inside(HWND hwnd, LPARAM lp)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
    return PtInRect(&rc, pt);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Button* b = ControlState<Button>(hwnd);
    if (!b && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    UINT type = msg == WM_CREATE ? 0 : TypeOf(hwnd);
    switch (msg) {
    case WM_CREATE:
        SetControlState(hwnd, new Button);
        return 0;
    case WM_DESTROY:
        if (GetCapture() == hwnd) ReleaseCapture();
        SetControlState(hwnd, nullptr);
        delete b;
        return 0;
    case WM_PAINT:
        Paint(hwnd, b);
        return 0;
    case WM_SETFOCUS:
        b->focused = true;
        Redraw(hwnd);
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        b->spaceDown = false;
        if (!b->tracking) b->pushed = false;
        Redraw(hwnd);
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetCapture(hwnd);
        b->tracking = true;
        b->pushed = true;
        Redraw(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking && Inside(hwnd, lp) != b->pushed) {
            b->pushed = !b->pushed;
            Redraw(hwnd);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!b->tracking) return 0;
        b->tracking = false;
        bool inside = Inside(hwnd, lp);
        b->pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        Redraw(hwnd);
        if (inside) Click(hwnd, b);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (b->tracking && HWND(lp) != hwnd) {
            b->tracking = false;
            b->pushed = false;
            Redraw(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && type != BS_GROUPBOX && !b->spaceDown) {
            b->spaceDown = true;
            b->pushed = true;
            Redraw(hwnd);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            b->pushed = false;
            Redraw(hwnd);
            Click(hwnd, b);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPushType(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return IsCheckType(type) || IsRadioType(type) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckType(type) && !IsRadioType(type)) return 0;
        UINT check = UINT(wp);
        if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && type != BS_3STATE &&
                                          type != BS_AUTO3STATE))
            check = check ? BST_CHECKED : BST_UNCHECKED;
        if (check != b->check) {
            b->check = check;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (bool(wp) != b->pushed) {
            b->pushed = wp != 0;
            Redraw(hwnd);
        }
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        SetWindowLongW(hwnd, GWL_STYLE, LONG((DWORD(style) & ~0xFFFFu) | (DWORD(wp) & 0xFFFFu)));
        if (lp) Redraw(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) Click(hwnd, b);
        return 0;
    case BM_GETIMAGE:
        return LRESULT(b->image);
    case BM_SETIMAGE: {
        HANDLE old = b->image;
        b->image = reinterpret_cast<HANDLE>(lp);
        Redraw(hwnd);
        return LRESULT(old);
    }
    }
    return DefSimpleControlProc(hwnd, msg, wp, lp, b->font);
}

}  // namespace

void RegisterButtonClass()
{
    RegisterStateClass(u"BUTTON", ButtonProc);
}

}  // namespace coredll::ui
