// COMBOBOX as a drop-down list: a field showing the selected item with an arrow button; a tap
// opens the list below it (above, when there is no room), a tap on an item chooses it and a tap
// anywhere else closes it. The height a template gives the control is the height with the list
// open, so the control shrinks to its field at creation, as the platform's does.
#include "list.h"

#include "../../client.h"

#include <algorithm>

namespace coredll::ui {

namespace {

struct Combo {
    ListModel m;
    HFONT font = nullptr;
    bool focused = false;
    HWND list = nullptr;      // the drop-down while it is open
    bool closing = false;
    int totalHeight = 0;      // the control's height with the list open, as created
    int fieldHeight = 0;
    int droppedWidth = 0;
    bool extendedUi = false;
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

void FitField(HWND hwnd, Combo* c, int fieldHeight)
{
    c->fieldHeight = fieldHeight;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, fieldHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UseFont(HWND hwnd, Combo* c, HFONT font)
{
    c->font = font;
    int height = MeasureFont(font).height;
    c->m.itemHeight = height;
    FitField(hwnd, c, height + 6 * Scale());
}

// The server's copy of the window text is the selected item's text.
void MirrorSelection(HWND hwnd, const Combo* c)
{
    std::u16string text = c->m.Valid(c->m.selected) ? c->m.items[size_t(c->m.selected)].text
                                                    : std::u16string();
    DefWindowProcW(hwnd, WM_SETTEXT, 0, LPARAM(text.c_str()));
}

void SetSelection(HWND hwnd, Combo* c, int index, bool notify)
{
    int next = c->m.Valid(index) ? index : -1;
    if (next == c->m.selected) return;
    c->m.selected = next;
    MirrorSelection(hwnd, c);
    Redraw(hwnd);
    if (notify) NotifyParent(hwnd, CBN_SELCHANGE);
}

RECT DropRect(HWND hwnd, const Combo* c)
{
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int itemHeight = std::max(1, c->m.itemHeight);
    int rows = std::max(1, (c->totalHeight - c->fieldHeight) / itemHeight);
    int shown = std::clamp(c->m.Count(), 1, rows);
    int height = shown * itemHeight + 2;   // and the list's one-pixel frame
    int width = std::max<int>(wr.right - wr.left, c->droppedWidth);
    RECT r{wr.left, wr.bottom, wr.left + width, wr.bottom + height};
    if (r.bottom > ScreenHeight() && wr.top - height >= 0) r = RECT{wr.left, wr.top - height, r.right, wr.top};
    if (r.right > ScreenWidth()) OffsetRect(&r, std::max<int>(-r.left, ScreenWidth() - r.right), 0);
    return r;
}

void Open(HWND hwnd, Combo* c)
{
    if (c->list || !IsWindowEnabled(hwnd)) return;
    NotifyParent(hwnd, CBN_DROPDOWN);
    c->list = CreateComboList(hwnd, &c->m, DropRect(hwnd, c), c->font);
    if (!c->list) return;
    SetCapture(c->list);
    Redraw(hwnd);
}

void Close(HWND hwnd, Combo* c, bool chosen, int index)
{
    if (!c->list || c->closing) return;
    c->closing = true;
    HWND list = c->list;
    c->list = nullptr;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    c->closing = false;
    if (chosen) {
        SetSelection(hwnd, c, index, true);
        NotifyParent(hwnd, CBN_SELENDOK);
    } else {
        NotifyParent(hwnd, CBN_SELENDCANCEL);
    }
    NotifyParent(hwnd, CBN_CLOSEUP);
    Redraw(hwnd);
}

void Paint(HWND hwnd, Combo* c)
{
    ControlPaint p(hwnd, c->font);
    if (!p) return;
    HDC dc = p.dc;
    const RECT& rc = p.rc;
    DWORD style = StyleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLOREDIT);
    COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    int s = Scale();
    int buttonWidth = GetSystemMetrics(SM_CXVSCROLL);
    if (buttonWidth <= 0) buttonWidth = 13 * s;
    RECT button{std::max<int>(rc.left, rc.right - buttonWidth), rc.top, rc.right, rc.bottom};
    RECT field{rc.left, rc.top, button.left, rc.bottom};
    FillRect(dc, &field, back ? back : GetSysColorBrush(COLOR_WINDOW));
    bool lit = c->focused && !c->list;
    RECT inner{field.left + 2, field.top + 2, field.right - 1, field.bottom - 2};
    if (lit) FillSolid(dc, inner, GetSysColor(COLOR_HIGHLIGHT));
    if (c->m.Valid(c->m.selected)) {
        const std::u16string& text = c->m.items[size_t(c->m.selected)].text;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        RECT tr{field.left + 3 * s, field.top, field.right - s, field.bottom};
        DrawTextW(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    FillSolid(dc, button, GetSysColor(c->list ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    Line(dc, button.left, button.top, button.left, button.bottom, frame);
    DrawArrow(dc, RECT{button.left + 1, button.top, button.right, button.bottom},
              c->list ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (enabled ? frame : GetSysColor(COLOR_GRAYTEXT)),
              Arrow::Down);
    FrameSolid(dc, rc, frame);
}

void OnKeyDown(HWND hwnd, Combo* c, WPARAM vk)
{
    if (c->list) {
        int hot = ComboListHotItem(c->list);
        switch (vk) {
        case VK_UP: ComboListHot(c->list, std::max(0, hot - 1)); break;
        case VK_DOWN: ComboListHot(c->list, std::min(c->m.Count() - 1, hot + 1)); break;
        case VK_RETURN: case VK_F4: Close(hwnd, c, c->m.Valid(hot), hot); break;
        case VK_ESCAPE: Close(hwnd, c, false, -1); break;
        }
        return;
    }
    int cur = c->m.selected, n = c->m.Count();
    if (n == 0) return;
    switch (vk) {
    case VK_UP: case VK_LEFT: SetSelection(hwnd, c, cur <= 0 ? 0 : cur - 1, true); break;
    case VK_DOWN: case VK_RIGHT: SetSelection(hwnd, c, std::min(n - 1, cur + 1), true); break;
    case VK_HOME: SetSelection(hwnd, c, 0, true); break;
    case VK_END: SetSelection(hwnd, c, n - 1, true); break;
    case VK_F4: Open(hwnd, c); break;
    }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Combo* c = ControlState<Combo>(hwnd);
    if (!c && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        c = new Combo;
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        c->m.sorted = (cs->style & CBS_SORT) != 0;
        c->totalHeight = cs->cy;
        SetControlState(hwnd, c);
        UseFont(hwnd, c, nullptr);
        DefWindowProcW(hwnd, WM_SETTEXT, 0, LPARAM(u""));
        return 0;
    }
    case WM_DESTROY:
        if (c->list) {
            c->closing = true;
            if (GetCapture() == c->list) ReleaseCapture();
            DestroyWindow(c->list);
        }
        SetControlState(hwnd, nullptr);
        delete c;
        return 0;
    case WM_PAINT:
        Paint(hwnd, c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        UseFont(hwnd, c, reinterpret_cast<HFONT>(wp));
        if (lp) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return LRESULT(c->font);
    case WM_ENABLE:
        if (!wp) Close(hwnd, c, false, -1);
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        c->focused = true;
        Redraw(hwnd);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        Close(hwnd, c, false, -1);
        Redraw(hwnd);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (c->list) Close(hwnd, c, false, -1);
        else Open(hwnd, c);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, c, wp);
        return 0;
    case WM_CHAR: {
        if (c->list || wp < 0x20) return 0;
        int found = c->m.Find(c->m.selected, std::u16string(1, char16_t(wp)), false);
        if (found >= 0) SetSelection(hwnd, c, found, true);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->list ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: {
        int found = c->m.Find(-1, ItemText(reinterpret_cast<LPCWSTR>(lp)), true);
        if (found < 0) return CB_ERR;
        SetSelection(hwnd, c, found, false);
        return TRUE;
    }
    case WM_GETTEXT:
        return c->m.Valid(c->m.selected)
                   ? CopyOut(c->m.items[size_t(c->m.selected)].text, reinterpret_cast<LPWSTR>(lp),
                             int(std::min<WPARAM>(wp, 0x7FFFFFFF)))
                   : CopyOut(std::u16string(), reinterpret_cast<LPWSTR>(lp), int(std::min<WPARAM>(wp, 1)));
    case WM_GETTEXTLENGTH:
        return c->m.Valid(c->m.selected) ? LRESULT(c->m.items[size_t(c->m.selected)].text.size()) : 0;
    case CB_ADDSTRING: {
        int at = c->m.Add(ItemText(reinterpret_cast<LPCWSTR>(lp)));
        if (c->list) Redraw(c->list);
        return at;
    }
    case CB_INSERTSTRING: {
        int at = c->m.Insert(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)));
        if (c->list) Redraw(c->list);
        return at < 0 ? CB_ERR : at;
    }
    case CB_DELETESTRING: {
        int before = c->m.selected;
        if (!c->m.Delete(int(INT_PTR(wp)))) return CB_ERR;
        if (before != c->m.selected) MirrorSelection(hwnd, c);
        Redraw(hwnd);
        return c->m.Count();
    }
    case CB_RESETCONTENT:
        Close(hwnd, c, false, -1);
        c->m.Clear();
        MirrorSelection(hwnd, c);
        Redraw(hwnd);
        return CB_OKAY;
    case CB_GETCOUNT:
        return c->m.Count();
    case CB_GETCURSEL:
        return c->m.selected;
    case CB_SETCURSEL: {
        int index = int(INT_PTR(wp));
        SetSelection(hwnd, c, index, false);
        return c->m.Valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT:
        return c->m.CopyText(int(INT_PTR(wp)), reinterpret_cast<WCHAR*>(lp));
    case CB_GETLBTEXTLEN:
        return c->m.TextLength(int(INT_PTR(wp)));
    case CB_GETITEMDATA:
        return c->m.Data(int(INT_PTR(wp)));
    case CB_SETITEMDATA:
        return c->m.SetData(int(INT_PTR(wp)), ULONG_PTR(lp));
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return c->m.Find(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)),
                         msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        int found = c->m.Find(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)), false);
        if (found >= 0) SetSelection(hwnd, c, found, false);
        return found;
    }
    case CB_SHOWDROPDOWN:
        if (wp) Open(hwnd, c);
        else Close(hwnd, c, false, -1);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->list != nullptr;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lp) return CB_ERR;
        RECT r;
        if (!c->list || !GetWindowRect(c->list, &r)) r = DropRect(hwnd, c);
        *reinterpret_cast<RECT*>(lp) = r;
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        return INT_PTR(wp) == -1 ? c->fieldHeight : c->m.itemHeight;
    case CB_SETITEMHEIGHT: {
        int height = int(INT_PTR(lp));
        if (height <= 0 || height > 255) return CB_ERR;
        if (INT_PTR(wp) == -1) FitField(hwnd, c, height);
        else c->m.itemHeight = height;
        Redraw(hwnd);
        return CB_OKAY;
    }
    case CB_GETTOPINDEX:
        return c->m.top;
    case CB_SETTOPINDEX:
        if (!c->m.Valid(int(INT_PTR(wp)))) return CB_ERR;
        c->m.top = int(INT_PTR(wp));
        if (c->list) Redraw(c->list);
        return CB_OKAY;
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        return std::max<int>(c->droppedWidth, wr.right - wr.left);
    }
    case CB_SETDROPPEDWIDTH:
        c->droppedWidth = int(INT_PTR(wp));
        return std::max(c->droppedWidth, 0);
    case CB_SETEXTENDEDUI:
        c->extendedUi = wp != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return c->extendedUi;
    case CB_LIMITTEXT:
        return TRUE;   // a drop-down list has no text to limit
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
        return CB_ERR;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void ComboChoose(HWND combo, int index)
{
    if (Combo* c = ControlState<Combo>(combo)) Close(combo, c, true, index);
}

void ComboCancel(HWND combo)
{
    if (Combo* c = ControlState<Combo>(combo)) Close(combo, c, false, -1);
}

void RegisterComboClass()
{
    RegisterStateClass(u"COMBOBOX", ComboProc);
}

}  // namespace coredll::ui
