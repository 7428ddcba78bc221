// LISTBOX (single selection) and the drop-down list of a combo box ("ComboLBox"): a column of
// rows with a flat scroll bar when they do not all fit.
#include "list.h"

#include "../../client.h"
#include "base/text.h"

#include <algorithm>

namespace coredll::ui {

// ---- the model --------------------------------------------------------------------------------

std::u16string ItemText(LPCWSTR text)
{
    std::u16string s;
    for (size_t i = 0; text && text[i] && i < kMaxItemText; ++i) s.push_back(text[i]);
    return s;
}

int ListModel::Add(std::u16string text)
{
    int at = Count();
    if (sorted) {
        auto it = std::upper_bound(items.begin(), items.end(), text,
                                   [](const std::u16string& t, const ListItem& item) {
                                       return base::CompareNoCase(t, item.text) < 0;
                                   });
        at = int(it - items.begin());
    }
    items.insert(items.begin() + at, ListItem{std::move(text), 0});
    if (selected >= at) ++selected;
    return at;
}

int ListModel::Insert(int index, std::u16string text)
{
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return -1;
    items.insert(items.begin() + index, ListItem{std::move(text), 0});
    if (selected >= index) ++selected;
    return index;
}

bool ListModel::Delete(int index)
{
    if (!Valid(index)) return false;
    items.erase(items.begin() + index);
    if (selected == index) selected = -1;
    else if (selected > index) --selected;
    top = std::min(top, std::max(0, Count() - 1));
    return true;
}

void ListModel::Clear()
{
    items.clear();
    selected = -1;
    top = 0;
}

int ListModel::Find(int after, const std::u16string& text, bool exact) const
{
    int n = Count();
    if (n == 0) return -1;
    int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::u16string& t = items[size_t(i)].text;
        if (exact ? base::EqualsNoCase(t, text)
                  : t.size() >= text.size() &&
                        base::EqualsNoCase(std::u16string_view(t).substr(0, text.size()), text))
            return i;
    }
    return -1;
}

static_assert(LB_ERR == -1 && CB_ERR == -1 && LB_OKAY == 0 && CB_OKAY == 0);

LRESULT ListModel::CopyText(int index, WCHAR* out) const
{
    if (!Valid(index) || !out) return -1;
    const std::u16string& t = items[size_t(index)].text;
    std::copy(t.begin(), t.end(), out);
    out[t.size()] = 0;
    return LRESULT(t.size());
}

LRESULT ListModel::TextLength(int index) const
{
    return Valid(index) ? LRESULT(items[size_t(index)].text.size()) : -1;
}

LRESULT ListModel::Data(int index) const
{
    return Valid(index) ? LRESULT(items[size_t(index)].data) : -1;
}

LRESULT ListModel::SetData(int index, ULONG_PTR data)
{
    if (!Valid(index)) return -1;
    items[size_t(index)].data = data;
    return 0;
}

// ---- layout and drawing -----------------------------------------------------------------------

ListLayout LayOutList(const ListModel& m, const RECT& area)
{
    ListLayout l;
    l.items = area;
    int h = std::max(1, int(area.bottom - area.top));
    int itemHeight = std::max(1, m.itemHeight);
    l.rows = std::max(1, h / itemHeight);
    if (m.Count() * itemHeight > h) {
        l.scrollBar = true;
        int w = GetSystemMetrics(SM_CXVSCROLL);
        if (w <= 0) w = 13 * Scale();
        l.bar = RECT{area.right - w, area.top, area.right, area.bottom};
        l.items.right = std::max(area.left, l.bar.left);
        int arrow = std::min(w, h / 3);
        l.up = RECT{l.bar.left, l.bar.top, l.bar.right, l.bar.top + arrow};
        l.down = RECT{l.bar.left, l.bar.bottom - arrow, l.bar.right, l.bar.bottom};
        int track = std::max(0, int(l.down.top - l.up.bottom));
        int count = std::max(1, m.Count());
        int thumb = std::clamp(track * l.rows / count, std::min(track, 6 * Scale()), track);
        int range = std::max(1, count - l.rows);
        int pos = (track - thumb) * std::clamp(m.top, 0, range) / range;
        l.thumb = RECT{l.bar.left, l.up.bottom + pos, l.bar.right, l.up.bottom + pos + thumb};
    }
    return l;
}

void EnsureVisible(ListModel& m, const RECT& area, int index)
{
    ListLayout l = LayOutList(m, area);
    if (m.Valid(index)) {
        if (index < m.top) m.top = index;
        else if (index >= m.top + l.rows) m.top = index - l.rows + 1;
    }
    m.top = std::clamp(m.top, 0, std::max(0, m.Count() - l.rows));
}

void ScrollList(ListModel& m, const RECT& area, int rows)
{
    ListLayout l = LayOutList(m, area);
    m.top = std::clamp(m.top + rows, 0, std::max(0, m.Count() - l.rows));
}

ListHit HitList(const ListModel& m, const RECT& area, POINT pt, int* item)
{
    if (item) *item = -1;
    if (!PtInRect(&area, pt)) return ListHit::None;
    ListLayout l = LayOutList(m, area);
    if (l.scrollBar && PtInRect(&l.bar, pt)) {
        if (PtInRect(&l.up, pt)) return ListHit::LineUp;
        if (PtInRect(&l.down, pt)) return ListHit::LineDown;
        if (pt.y < l.thumb.top) return ListHit::PageUp;
        if (pt.y >= l.thumb.bottom) return ListHit::PageDown;
        return ListHit::Thumb;
    }
    int row = (pt.y - l.items.top) / std::max(1, m.itemHeight);
    int index = m.top + row;
    if (!m.Valid(index)) return ListHit::None;
    if (item) *item = index;
    return ListHit::Item;
}

void PaintList(HDC dc, const ListModel& m, const RECT& area, int hot, bool focused, HBRUSH back,
               COLORREF ink)
{
    ListLayout l = LayOutList(m, area);
    FillRect(dc, &l.items, back ? back : GetSysColorBrush(COLOR_WINDOW));
    int s = Scale();
    int mark = hot >= 0 ? hot : m.selected;
    SetBkMode(dc, TRANSPARENT);
    for (int i = m.top, y = l.items.top; i < m.Count() && y < l.items.bottom;
         ++i, y += m.itemHeight) {
        RECT row{l.items.left, y, l.items.right, std::min<int>(y + m.itemHeight, l.items.bottom)};
        bool lit = i == mark;
        if (lit) FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        RECT text{row.left + 2 * s, row.top, row.right - s, row.bottom};
        const std::u16string& t = m.items[size_t(i)].text;
        DrawTextW(dc, t.c_str(), int(t.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (lit && focused) FrameSolid(dc, row, GetSysColor(COLOR_WINDOWFRAME));
    }
    if (l.scrollBar) {
        FillSolid(dc, l.bar, GetSysColor(COLOR_SCROLLBAR));
        COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
        Line(dc, l.bar.left, l.bar.top, l.bar.left, l.bar.bottom, frame);
        for (const RECT* r : {&l.up, &l.down}) {
            FillSolid(dc, *r, GetSysColor(COLOR_BTNFACE));
            FrameSolid(dc, *r, frame);
        }
        DrawArrow(dc, l.up, frame, Arrow::Up);
        DrawArrow(dc, l.down, frame, Arrow::Down);
        FillSolid(dc, l.thumb, GetSysColor(COLOR_BTNFACE));
        FrameSolid(dc, l.thumb, frame);
    }
}

namespace {

// ---- LISTBOX ----------------------------------------------------------------------------------

struct ListBox {
    ListModel m;
    HFONT font = nullptr;
    bool focused = false;
    bool tracking = false;
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

RECT Area(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc;
}

void Select(HWND hwnd, ListBox* lb, int index, bool notify)
{
    if (index == lb->m.selected) return;
    lb->m.selected = lb->m.Valid(index) ? index : -1;
    EnsureVisible(lb->m, Area(hwnd), lb->m.selected);
    Redraw(hwnd);
    if (notify && (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, LBN_SELCHANGE);
}

void ScrollBy(HWND hwnd, ListModel& m, ListHit hit)
{
    RECT area = Area(hwnd);
    ListLayout l = LayOutList(m, area);
    switch (hit) {
    case ListHit::LineUp: ScrollList(m, area, -1); break;
    case ListHit::LineDown: ScrollList(m, area, 1); break;
    case ListHit::PageUp: ScrollList(m, area, -l.rows); break;
    case ListHit::PageDown: ScrollList(m, area, l.rows); break;
    default: return;
    }
    Redraw(hwnd);
}

void PaintBox(HWND hwnd, ListBox* lb)
{
    ControlPaint p(hwnd, lb->font);
    if (!p) return;
    HBRUSH back = ControlColours(hwnd, p.dc, WM_CTLCOLORLISTBOX);
    COLORREF ink =
        (StyleOf(hwnd) & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(p.dc);
    PaintList(p.dc, lb->m, Area(hwnd), -1, lb->focused, back, ink);
}

int KeyTarget(HWND hwnd, const ListModel& m, WPARAM vk)
{
    ListLayout l = LayOutList(m, Area(hwnd));
    int cur = m.selected;
    switch (vk) {
    case VK_UP: return cur <= 0 ? 0 : cur - 1;
    case VK_DOWN: return cur < 0 ? 0 : std::min(cur + 1, m.Count() - 1);
    case VK_PRIOR: return std::max(0, (cur < 0 ? 0 : cur) - l.rows);
    case VK_NEXT: return std::min(m.Count() - 1, (cur < 0 ? 0 : cur) + l.rows);
    case VK_HOME: return 0;
    case VK_END: return m.Count() - 1;
    }
    return -2;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ListBox* lb = ControlState<ListBox>(hwnd);
    if (!lb && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        lb = new ListBox;
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        lb->m.sorted = (cs->style & LBS_SORT) != 0;
        lb->m.itemHeight = MeasureFont(nullptr).height;
        SetControlState(hwnd, lb);
        return 0;
    }
    case WM_DESTROY:
        if (GetCapture() == hwnd) ReleaseCapture();
        SetControlState(hwnd, nullptr);
        delete lb;
        return 0;
    case WM_PAINT:
        PaintBox(hwnd, lb);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        lb->font = reinterpret_cast<HFONT>(wp);
        lb->m.itemHeight = MeasureFont(lb->font).height;
        if (lp) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return LRESULT(lb->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        lb->focused = msg == WM_SETFOCUS;
        Redraw(hwnd);
        if (StyleOf(hwnd) & LBS_NOTIFY)
            NotifyParent(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int item;
        ListHit hit = HitList(lb->m, Area(hwnd), pt, &item);
        if (hit == ListHit::Item) {
            Select(hwnd, lb, item, true);
            lb->tracking = true;
            SetCapture(hwnd);
        } else {
            ScrollBy(hwnd, lb->m, hit);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (lb->tracking) {
            POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
            int item;
            if (HitList(lb->m, Area(hwnd), pt, &item) == ListHit::Item) Select(hwnd, lb, item, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (lb->tracking) {
            lb->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        lb->tracking = false;
        return 0;
    case WM_KEYDOWN: {
        int target = KeyTarget(hwnd, lb->m, wp);
        if (target >= -1 && lb->m.Count() > 0) Select(hwnd, lb, target, true);
        return 0;
    }
    case WM_CHAR: {
        std::u16string prefix(1, char16_t(wp));
        int found = lb->m.Find(lb->m.selected, prefix, false);
        if (found >= 0) Select(hwnd, lb, found, true);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        int at = lb->m.Add(ItemText(reinterpret_cast<LPCWSTR>(lp)));
        Redraw(hwnd);
        return at;
    }
    case LB_INSERTSTRING: {
        int at = lb->m.Insert(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)));
        Redraw(hwnd);
        return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING:
        if (!lb->m.Delete(int(INT_PTR(wp)))) return LB_ERR;
        Redraw(hwnd);
        return lb->m.Count();
    case LB_RESETCONTENT:
        lb->m.Clear();
        Redraw(hwnd);
        return 0;
    case LB_GETCOUNT:
        return lb->m.Count();
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        return lb->m.selected;
    case LB_SETCURSEL:
    case LB_SETCARETINDEX: {
        int index = int(INT_PTR(wp));
        Select(hwnd, lb, index, false);
        return lb->m.Valid(index) || index == -1 ? (msg == LB_SETCURSEL ? index : 0) : LB_ERR;
    }
    case LB_GETSEL:
        return lb->m.Valid(int(INT_PTR(wp))) ? int(INT_PTR(wp)) == lb->m.selected : LB_ERR;
    case LB_GETTEXT:
        return lb->m.CopyText(int(INT_PTR(wp)), reinterpret_cast<WCHAR*>(lp));
    case LB_GETTEXTLEN:
        return lb->m.TextLength(int(INT_PTR(wp)));
    case LB_GETITEMDATA:
        return lb->m.Data(int(INT_PTR(wp)));
    case LB_SETITEMDATA:
        return lb->m.SetData(int(INT_PTR(wp)), ULONG_PTR(lp));
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return lb->m.Find(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)),
                          msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int found = lb->m.Find(int(INT_PTR(wp)), ItemText(reinterpret_cast<LPCWSTR>(lp)), false);
        if (found >= 0) Select(hwnd, lb, found, false);
        return found;
    }
    case LB_GETTOPINDEX:
        return lb->m.top;
    case LB_SETTOPINDEX:
        if (!lb->m.Valid(int(INT_PTR(wp)))) return LB_ERR;
        lb->m.top = int(INT_PTR(wp));
        EnsureVisible(lb->m, Area(hwnd), -1);
        Redraw(hwnd);
        return 0;
    case LB_GETITEMHEIGHT:
        return lb->m.itemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
        lb->m.itemHeight = LOWORD(lp);
        Redraw(hwnd);
        return 0;
    case LB_GETITEMRECT: {
        int index = int(INT_PTR(wp));
        if (!lb->m.Valid(index) || !lp) return LB_ERR;
        ListLayout l = LayOutList(lb->m, Area(hwnd));
        int y = l.items.top + (index - lb->m.top) * lb->m.itemHeight;
        *reinterpret_cast<RECT*>(lp) = RECT{l.items.left, y, l.items.right, y + lb->m.itemHeight};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int item;
        bool hit = HitList(lb->m, Area(hwnd), pt, &item) == ListHit::Item;
        return MAKELONG(uint16_t(hit ? item : 0), hit ? 0 : 1);
    }
    case LB_SETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        return LB_ERR;   // multiple selection is not offered
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---- the combo box's drop-down ------------------------------------------------------------------

struct DropList {
    HWND combo = nullptr;
    ListModel* model = nullptr;
    HFONT font = nullptr;
    int hot = -1;
    bool tracking = false;   // the stylus went down on a row
};

LRESULT CALLBACK DropListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    DropList* d = ControlState<DropList>(hwnd);
    if (!d && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        SetControlState(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        return 0;
    case WM_DESTROY:
        SetControlState(hwnd, nullptr);
        delete d;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        ControlPaint p(hwnd, d->font);
        if (p)
            PaintList(p.dc, *d->model, Area(hwnd), d->hot, false, GetSysColorBrush(COLOR_WINDOW),
                      GetSysColor(COLOR_WINDOWTEXT));
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int item;
        ListHit hit = HitList(*d->model, Area(hwnd), pt, &item);
        if (hit == ListHit::None) {   // a tap outside the list dismisses it
            ComboCancel(d->combo);
            return 0;
        }
        if (hit == ListHit::Item) {
            d->tracking = true;
            if (item != d->hot) {
                d->hot = item;
                Redraw(hwnd);
            }
        } else {
            ScrollBy(hwnd, *d->model, hit);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int item;
        if (HitList(*d->model, Area(hwnd), pt, &item) == ListHit::Item && item != d->hot) {
            d->hot = item;
            Redraw(hwnd);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // Lifting the stylus on a row chooses it; lifting it elsewhere (the tap that opened the
        // list ends over the combo box) keeps the list open.
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        int item;
        if (HitList(*d->model, Area(hwnd), pt, &item) == ListHit::Item) ComboChoose(d->combo, item);
        else d->tracking = false;
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Someone else took the stylus: the list goes, as it would after a tap outside.
        if (reinterpret_cast<HWND>(lp) != hwnd) ComboCancel(d->combo);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateComboList(HWND combo, ListModel* model, const RECT& screen, HFONT font)
{
    auto* d = new DropList{combo, model, font, model->selected, false};
    HWND list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, u"",
                                WS_POPUP | WS_BORDER, screen.left, screen.top,
                                screen.right - screen.left, screen.bottom - screen.top, nullptr,
                                nullptr, nullptr, d);
    if (!list) {
        delete d;
        return nullptr;
    }
    RECT area;
    GetClientRect(list, &area);
    EnsureVisible(*model, area, model->selected);
    ShowWindow(list, SW_SHOWNOACTIVATE);
    return list;
}

void ComboListHot(HWND list, int index)
{
    DropList* d = ControlState<DropList>(list);
    if (!d || !d->model->Valid(index)) return;
    d->hot = index;
    EnsureVisible(*d->model, Area(list), index);
    Redraw(list);
}

int ComboListHotItem(HWND list)
{
    DropList* d = ControlState<DropList>(list);
    return d ? d->hot : -1;
}

void RegisterListClasses()
{
    RegisterStateClass(u"LISTBOX", ListBoxProc);
    RegisterStateClass(kComboListClass, DropListProc);
}

}  // namespace coredll::ui
