// EDIT: a text field with a caret, a selection, scrolling, a text limit, a one-step undo and the
// clipboard. Single-line fields scroll sideways (ES_AUTOHSCROLL); multi-line ones break lines at
// CR LF and, without ES_AUTOHSCROLL, wrap words at the field's width. The text lives here; the
// server's copy of the window text follows every change, so other processes (and the test
// harness) read what the field shows.
#include "controls.h"

#include "../../client.h"
#include "base/text.h"

#include <algorithm>

namespace coredll::ui {

namespace {

constexpr size_t kMaxEditText = 32767;   // what the server keeps of a window text

// A line as shown: text[start, end); a line break or a wrap follows it.
struct Line {
    size_t start = 0, end = 0;
};

struct Edit {
    std::u16string text;
    size_t limit = kMaxEditText;
    size_t anchor = 0, caret = 0;   // the selection runs between them
    int scroll = 0;                 // pixels scrolled out on the left
    int topLine = 0;                // first line shown (multi-line)
    int goalX = -1;                 // where Up and Down aim, in text pixels
    bool focused = false, tracking = false, modified = false;
    bool swallowChar = false;       // the dialog took this key; its character goes nowhere
    HFONT font = nullptr;
    char16_t passwordChar = 0;
    int leftMargin = 0, rightMargin = 0;
    // The previous text, for EM_UNDO.
    bool canUndo = false;
    std::u16string undoText;
    size_t undoCaret = 0;
    // Layout, rebuilt after each change of text, font or width.
    std::vector<Line> lines;
    bool layoutValid = false;
    int layoutWidth = -1;
    int textHeight = 13;

    size_t Low() const { return std::min(anchor, caret); }
    size_t High() const { return std::max(anchor, caret); }
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Multi(DWORD style) { return style & ES_MULTILINE; }

// Text measurement happens on a memory DC with the field's font.
class MeasureDC {
public:
    explicit MeasureDC(const Edit* e) : dc_(CreateCompatibleDC(nullptr))
    {
        old_ = SelectObject(dc_, e->font ? e->font : DefaultFont());
    }
    ~MeasureDC()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    operator HDC() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

RECT ViewRect(HWND hwnd, const Edit* e, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.left += e->leftMargin;
    rc.right = std::max(rc.left, rc.right - e->rightMargin);
    if (Multi(style)) rc.top += 1;
    return rc;
}

std::u16string Shown(const Edit* e, const Line& line)
{
    size_t n = line.end - line.start;
    return e->passwordChar ? std::u16string(n, e->passwordChar) : e->text.substr(line.start, n);
}

void LayOut(HWND hwnd, Edit* e, DWORD style)
{
    RECT view = ViewRect(hwnd, e, style);
    int width = std::max(1, int(view.right - view.left));
    bool wrap = Multi(style) && !(style & ES_AUTOHSCROLL);
    if (e->layoutValid && (!wrap || width == e->layoutWidth)) return;
    MeasureDC dc(e);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) e->textHeight = tm.tmHeight;
    e->lines.clear();
    const std::u16string& t = e->text;
    size_t n = t.size();
    if (!Multi(style)) {
        e->lines.push_back(Line{0, n});
    } else {
        auto add = [&](size_t start, size_t end) {
            if (!wrap || start == end) {
                e->lines.push_back(Line{start, end});
                return;
            }
            std::vector<int> pos = TextPositions(dc, t.substr(start, end - start));
            size_t s = 0, len = end - start;
            while (s < len) {
                size_t k = s;
                while (k < len && pos[k + 1] - pos[s] <= width) ++k;
                if (k == len) {
                    e->lines.push_back(Line{start + s, end});
                    return;
                }
                if (k == s) k = s + 1;   // a character wider than the field still takes a line
                size_t cut = k;          // break after the last space that fits
                for (size_t j = k; j > s; --j)
                    if (t[start + j - 1] == u' ') {
                        cut = j;
                        break;
                    }
                e->lines.push_back(Line{start + s, start + cut});
                s = cut;
            }
        };
        size_t i = 0;
        for (;;) {
            size_t brk = t.find_first_of(u"\r\n", i);
            add(i, brk == std::u16string::npos ? n : brk);
            if (brk == std::u16string::npos) break;
            i = brk + (t[brk] == u'\r' && brk + 1 < n && t[brk + 1] == u'\n' ? 2 : 1);
        }
    }
    e->layoutValid = true;
    e->layoutWidth = width;
}

size_t LineOf(const Edit* e, size_t index)
{
    for (size_t i = e->lines.size(); i-- > 0;)
        if (e->lines[i].start <= index) return i;
    return 0;
}

std::vector<int> LinePositions(const Edit* e, const Line& line)
{
    MeasureDC dc(e);
    return TextPositions(dc, Shown(e, line));
}

// Where the text of a line starts inside the view: centred or right-aligned single-line text
// that fits is not scrolled.
int AlignOffset(HWND hwnd, Edit* e, DWORD style, int lineWidth)
{
    if (Multi(style)) return 0;
    RECT view = ViewRect(hwnd, e, style);
    int room = view.right - view.left - lineWidth;
    if (room <= 0) return 0;
    if (style & ES_CENTER) return room / 2;
    if (style & ES_RIGHT) return room;
    return 0;
}

int LineTop(HWND hwnd, const Edit* e, DWORD style, size_t line)
{
    RECT view = ViewRect(hwnd, e, style);
    if (!Multi(style)) return std::max(0, int(view.bottom - e->textHeight) / 2);
    return view.top + (int(line) - e->topLine) * e->textHeight;
}

int VisibleRows(HWND hwnd, const Edit* e, DWORD style)
{
    RECT view = ViewRect(hwnd, e, style);
    return std::max(1, int(view.bottom - view.top) / std::max(1, e->textHeight));
}

// The caret's x in the line's own pixels, and in the field's.
int TextX(const Edit* e, size_t index, const Line& line, const std::vector<int>& pos)
{
    size_t at = std::clamp(index, line.start, line.end) - line.start;
    return pos[at];
}

int FieldX(HWND hwnd, Edit* e, DWORD style, int textX, int lineWidth)
{
    return ViewRect(hwnd, e, style).left + AlignOffset(hwnd, e, style, lineWidth) + textX - e->scroll;
}

size_t CharInLine(const Edit* e, const Line& line, const std::vector<int>& pos, int textX)
{
    auto it = std::lower_bound(pos.begin(), pos.end(), textX);
    if (it == pos.end()) return line.end;
    size_t i = size_t(it - pos.begin());
    if (i > 0 && textX - pos[i - 1] < pos[i] - textX) --i;
    return line.start + i;
}

size_t CharFromPoint(HWND hwnd, Edit* e, int x, int y, DWORD style)
{
    LayOut(hwnd, e, style);
    size_t line = 0;
    if (Multi(style)) {
        int row = y - ViewRect(hwnd, e, style).top;
        int index = e->topLine + (row < 0 ? -1 : row / std::max(1, e->textHeight));
        line = size_t(std::clamp(index, 0, int(e->lines.size()) - 1));
    }
    const Line& l = e->lines[line];
    std::vector<int> pos = LinePositions(e, l);
    int textX = x - ViewRect(hwnd, e, style).left - AlignOffset(hwnd, e, style, pos.back()) + e->scroll;
    return CharInLine(e, l, pos, textX);
}

void ScrollToCaret(HWND hwnd, Edit* e, DWORD style)
{
    LayOut(hwnd, e, style);
    size_t li = LineOf(e, e->caret);
    if (Multi(style)) {
        int rows = VisibleRows(hwnd, e, style);
        if (int(li) < e->topLine) e->topLine = int(li);
        else if (int(li) >= e->topLine + rows) e->topLine = int(li) - rows + 1;
        e->topLine = std::clamp(e->topLine, 0, std::max(0, int(e->lines.size()) - rows));
    }
    if (!(style & ES_AUTOHSCROLL)) {
        e->scroll = 0;
        return;
    }
    const Line& line = e->lines[li];
    std::vector<int> pos = LinePositions(e, line);
    RECT view = ViewRect(hwnd, e, style);
    int width = std::max(1, int(view.right - view.left));
    int x = TextX(e, e->caret, line, pos);
    if (x - e->scroll < 0) e->scroll = std::max(0, x - width / 3);
    else if (x - e->scroll > width - 1) e->scroll = x - width + 1;
    if (!Multi(style)) e->scroll = std::clamp(e->scroll, 0, std::max(0, pos.back() - width + 1));
}

// The server's copy follows the text; a password field shows other processes nothing.
void Mirror(HWND hwnd, const Edit* e, DWORD style)
{
    std::u16string copy = (style & ES_PASSWORD) || e->passwordChar ? std::u16string() : e->text;
    DefWindowProcW(hwnd, WM_SETTEXT, 0, LPARAM(copy.c_str()));
}

void Changed(HWND hwnd, Edit* e, DWORD style, bool notify)
{
    e->layoutValid = false;
    e->caret = std::min(e->caret, e->text.size());
    e->anchor = std::min(e->anchor, e->text.size());
    e->goalX = -1;
    ScrollToCaret(hwnd, e, style);
    Mirror(hwnd, e, style);
    if (notify) NotifyParent(hwnd, EN_UPDATE);
    Redraw(hwnd);
    if (notify) NotifyParent(hwnd, EN_CHANGE);
}

void RememberForUndo(Edit* e)
{
    e->undoText = e->text;
    e->undoCaret = e->caret;
    e->canUndo = true;
}

// Replaces the selection with text, cut to what the limit (and, for a single line without
// ES_AUTOHSCROLL, the field's width) leaves room for. False when nothing changed.
bool ReplaceSelection(HWND hwnd, Edit* e, std::u16string insert, DWORD style)
{
    if (style & ES_READONLY) return false;
    if (style & ES_UPPERCASE) insert = base::ToUpper(insert);
    else if (style & ES_LOWERCASE) insert = base::ToLower(insert);
    if (!Multi(style)) {
        // One line: the text up to the first line break.
        size_t brk = insert.find_first_of(u"\r\n");
        if (brk != std::u16string::npos) insert.resize(brk);
    }
    size_t lo = e->Low(), hi = e->High();
    size_t kept = e->text.size() - (hi - lo);
    size_t room = e->limit > kept ? e->limit - kept : 0;
    bool cut = false;
    if (insert.size() > room) {
        insert.resize(room);
        if (!insert.empty() && insert.back() == u'\r') insert.pop_back();   // never half a break
        cut = true;
    }
    if (!Multi(style) && !(style & ES_AUTOHSCROLL) && !insert.empty()) {
        // A field that does not scroll takes only what fits.
        RECT view = ViewRect(hwnd, e, style);
        MeasureDC dc(e);
        std::u16string candidate = e->text;
        candidate.replace(lo, hi - lo, insert);
        while (!insert.empty()) {
            std::u16string shown = e->passwordChar
                                       ? std::u16string(candidate.size(), e->passwordChar)
                                       : candidate;
            if (TextWidth(dc, shown) <= view.right - view.left) break;
            insert.pop_back();
            candidate.erase(lo + insert.size(), 1);
            cut = true;
        }
    }
    if (cut) NotifyParent(hwnd, EN_MAXTEXT);
    if (insert.empty() && lo == hi) return false;
    RememberForUndo(e);
    e->text.replace(lo, hi - lo, insert);
    e->caret = e->anchor = lo + insert.size();
    e->modified = true;
    Changed(hwnd, e, style, true);
    return true;
}

void DeleteRange(HWND hwnd, Edit* e, size_t lo, size_t hi, DWORD style)
{
    if ((style & ES_READONLY) || lo >= hi) return;
    RememberForUndo(e);
    e->text.erase(lo, hi - lo);
    e->caret = e->anchor = lo;
    e->modified = true;
    Changed(hwnd, e, style, true);
}

// Steps over a CR LF pair as one character.
size_t Before(const Edit* e, size_t i)
{
    if (i >= 2 && e->text[i - 2] == u'\r' && e->text[i - 1] == u'\n') return i - 2;
    return i ? i - 1 : 0;
}

size_t After(const Edit* e, size_t i)
{
    if (i + 1 < e->text.size() && e->text[i] == u'\r' && e->text[i + 1] == u'\n') return i + 2;
    return std::min(i + 1, e->text.size());
}

void Copy(HWND hwnd, const Edit* e, DWORD style)
{
    size_t lo = e->Low(), hi = e->High();
    if (lo == hi || (style & ES_PASSWORD) || e->passwordChar) return;
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    size_t n = hi - lo;
    HLOCAL mem = LocalAlloc(LPTR, (n + 1) * sizeof(WCHAR));
    if (mem) {
        auto* out = static_cast<WCHAR*>(mem);
        std::copy(e->text.begin() + long(lo), e->text.begin() + long(hi), out);
        out[n] = 0;
        if (!SetClipboardData(CF_UNICODETEXT, mem)) LocalFree(mem);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, Edit* e, DWORD style)
{
    if (!OpenClipboard(hwnd)) return;
    std::u16string text;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        // The clipboard's memory may lack a terminator: read no further than its size.
        auto* in = static_cast<const WCHAR*>(mem);
        size_t max = LocalSize(mem) / sizeof(WCHAR);
        for (size_t i = 0; i < max && in[i] && i < kMaxEditText; ++i) text.push_back(in[i]);
    }
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(hwnd, e, text, style);
}

void MoveCaret(HWND hwnd, Edit* e, size_t to, bool extend, DWORD style, bool keepGoal = false)
{
    e->caret = std::min(to, e->text.size());
    if (!extend) e->anchor = e->caret;
    if (!keepGoal) e->goalX = -1;
    ScrollToCaret(hwnd, e, style);
    Redraw(hwnd);
}

// Up and Down keep aiming at the x where the vertical move began.
void MoveLines(HWND hwnd, Edit* e, int delta, bool extend, DWORD style)
{
    LayOut(hwnd, e, style);
    size_t li = LineOf(e, e->caret);
    const Line& from = e->lines[li];
    if (e->goalX < 0) e->goalX = TextX(e, e->caret, from, LinePositions(e, from));
    int target = std::clamp(int(li) + delta, 0, int(e->lines.size()) - 1);
    const Line& to = e->lines[size_t(target)];
    size_t index = CharInLine(e, to, LinePositions(e, to), e->goalX);
    MoveCaret(hwnd, e, index, extend, style, true);
}

// The keys a multi-line field in a dialog hands back to the dialog.
bool DialogKey(HWND hwnd, Edit* e, WPARAM vk, DWORD style)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !IsDialog(parent)) return false;
    switch (vk) {
    case VK_TAB:
        SendMessageW(parent, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
        break;
    case VK_RETURN: {
        if (style & ES_WANTRETURN) return false;
        LRESULT def = SendMessageW(parent, DM_GETDEFID, 0, 0);
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(uint16_t(id), BN_CLICKED),
                     LPARAM(GetDlgItem(parent, id)));
        break;
    }
    case VK_ESCAPE:
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     LPARAM(GetDlgItem(parent, IDCANCEL)));
        break;
    default:
        return false;
    }
    e->swallowChar = true;
    return true;
}

void OnKeyDown(HWND hwnd, Edit* e, WPARAM vk)
{
    DWORD style = StyleOf(hwnd);
    if (Multi(style) && DialogKey(hwnd, e, vk, style)) return;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    size_t lo = e->Low(), hi = e->High();
    LayOut(hwnd, e, style);
    const Line& line = e->lines[LineOf(e, e->caret)];
    switch (vk) {
    case VK_LEFT:
        if (!shift && lo != hi) MoveCaret(hwnd, e, lo, false, style);
        else MoveCaret(hwnd, e, Before(e, e->caret), shift, style);
        break;
    case VK_RIGHT:
        if (!shift && lo != hi) MoveCaret(hwnd, e, hi, false, style);
        else MoveCaret(hwnd, e, After(e, e->caret), shift, style);
        break;
    case VK_UP:
    case VK_DOWN:
        if (Multi(style)) MoveLines(hwnd, e, vk == VK_UP ? -1 : 1, shift, style);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (Multi(style)) {
            int rows = VisibleRows(hwnd, e, style);
            MoveLines(hwnd, e, vk == VK_PRIOR ? -rows : rows, shift, style);
        }
        break;
    case VK_HOME:
        MoveCaret(hwnd, e, control || !Multi(style) ? 0 : line.start, shift, style);
        break;
    case VK_END:
        MoveCaret(hwnd, e, control || !Multi(style) ? e->text.size() : line.end, shift, style);
        break;
    case VK_DELETE:
        if (shift && lo != hi) {
            Copy(hwnd, e, style);
            DeleteRange(hwnd, e, lo, hi, style);
        } else if (lo != hi) {
            DeleteRange(hwnd, e, lo, hi, style);
        } else if (lo < e->text.size()) {
            DeleteRange(hwnd, e, lo, After(e, lo), style);
        }
        break;
    case VK_INSERT:
        if (shift) Paste(hwnd, e, style);
        else if (control) Copy(hwnd, e, style);
        break;
    }
}

void OnChar(HWND hwnd, Edit* e, WCHAR ch)
{
    DWORD style = StyleOf(hwnd);
    if (e->swallowChar && (ch == u'\t' || ch == u'\r' || ch == 27)) {
        e->swallowChar = false;
        return;
    }
    size_t lo = e->Low(), hi = e->High();
    switch (ch) {
    case 8:   // Backspace
        if (lo != hi) DeleteRange(hwnd, e, lo, hi, style);
        else if (lo > 0) DeleteRange(hwnd, e, Before(e, lo), lo, style);
        return;
    case 0x03: Copy(hwnd, e, style); return;                                       // Ctrl+C
    case 0x16: Paste(hwnd, e, style); return;                                      // Ctrl+V
    case 0x18: Copy(hwnd, e, style); DeleteRange(hwnd, e, lo, hi, style); return;  // Ctrl+X
    case 0x1A: SendMessageW(hwnd, EM_UNDO, 0, 0); return;                          // Ctrl+Z
    case u'\r':
        if (Multi(style)) ReplaceSelection(hwnd, e, u"\r\n", style);
        return;
    case u'\t':
        if (Multi(style)) ReplaceSelection(hwnd, e, u"\t", style);
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return;
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
    ReplaceSelection(hwnd, e, std::u16string(1, ch), style);
}

void Paint(HWND hwnd, Edit* e)
{
    ControlPaint p(hwnd, e->font);
    if (!p) return;
    HDC dc = p.dc;
    const RECT& rc = p.rc;
    DWORD style = StyleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    HBRUSH back = ControlColours(hwnd, dc, (style & ES_READONLY) || !enabled
                                               ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &rc, back ? back : GetSysColorBrush(COLOR_WINDOW));
    LayOut(hwnd, e, style);
    RECT view = ViewRect(hwnd, e, style);
    IntersectClipRect(dc, view.left, rc.top, view.right + Scale(), rc.bottom);
    SetBkMode(dc, TRANSPARENT);
    size_t lo = e->Low(), hi = e->High();
    bool showSelection = lo != hi && (e->focused || (style & ES_NOHIDESEL));
    size_t caretLine = LineOf(e, e->caret);
    size_t first = Multi(style) ? size_t(e->topLine) : 0;
    for (size_t li = first; li < e->lines.size(); ++li) {
        int top = LineTop(hwnd, e, style, li);
        if (top >= rc.bottom) break;
        int bottom = top + e->textHeight;
        const Line& line = e->lines[li];
        std::u16string shown = Shown(e, line);
        std::vector<int> pos = TextPositions(dc, shown);
        int x0 = FieldX(hwnd, e, style, 0, pos.back());
        SetTextColor(dc, ink);
        RECT tr{x0, top, x0 + pos.back() + 1, bottom};
        if (!shown.empty())
            DrawTextW(dc, shown.c_str(), int(shown.size()), &tr,
                      DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
        size_t sl = std::max(lo, line.start), sh = std::min(hi, line.end);
        if (showSelection && sl < sh) {
            int xl = x0 + pos[sl - line.start], xh = x0 + pos[sh - line.start];
            FillSolid(dc, RECT{xl, top, xh, bottom}, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            RECT st{xl, top, xh + 1, bottom};
            DrawTextW(dc, shown.c_str() + (sl - line.start), int(sh - sl), &st,
                      DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
        }
        if (e->focused && lo == hi && li == caretLine) {
            int x = x0 + pos[std::clamp(e->caret, line.start, line.end) - line.start];
            FillSolid(dc, RECT{x, top, x + Scale(), bottom}, ink);
        }
        if (!Multi(style)) break;
    }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit* e = ControlState<Edit>(hwnd);
    if (!e && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        e = new Edit;
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        for (size_t i = 0; cs->lpszName && cs->lpszName[i] && i < kMaxEditText; ++i)
            e->text.push_back(cs->lpszName[i]);
        if ((cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) e->passwordChar = u'*';
        e->leftMargin = e->rightMargin = 2 * Scale();
        SetControlState(hwnd, e);
        if (e->passwordChar) Mirror(hwnd, e, DWORD(cs->style));
        return 0;
    }
    case WM_DESTROY:
        if (GetCapture() == hwnd) ReleaseCapture();
        SetControlState(hwnd, nullptr);
        delete e;
        return 0;
    case WM_PAINT:
        Paint(hwnd, e);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        e->layoutValid = false;
        return 0;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lp);
        e->text.clear();
        for (size_t i = 0; text && text[i] && i < kMaxEditText; ++i) e->text.push_back(text[i]);
        e->caret = e->anchor = 0;
        e->scroll = 0;
        e->topLine = 0;
        e->modified = false;
        e->canUndo = false;
        Changed(hwnd, e, StyleOf(hwnd), true);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyOut(e->text, reinterpret_cast<LPWSTR>(lp), int(std::min<WPARAM>(wp, 0x7FFFFFFF)));
    case WM_GETTEXTLENGTH:
        return LRESULT(e->text.size());
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wp);
        e->layoutValid = false;
        if (lp) Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return LRESULT(e->font);
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        e->focused = true;
        Redraw(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        Redraw(hwnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        DWORD style = StyleOf(hwnd);
        e->caret = e->anchor = CharFromPoint(hwnd, e, short(LOWORD(lp)), short(HIWORD(lp)), style);
        e->tracking = true;
        e->goalX = -1;
        SetCapture(hwnd);
        ScrollToCaret(hwnd, e, style);
        Redraw(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking) {
            DWORD style = StyleOf(hwnd);
            size_t at = CharFromPoint(hwnd, e, short(LOWORD(lp)), short(HIWORD(lp)), style);
            if (at != e->caret) MoveCaret(hwnd, e, at, true, style);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) {
            e->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        e->tracking = false;
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, e, wp);
        return 0;
    case WM_CHAR:
        OnChar(hwnd, e, WCHAR(wp));
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line field takes every key and gives Tab, Escape and (without ES_WANTRETURN)
        // Enter back to its dialog itself.
        if (Multi(StyleOf(hwnd))) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_CUT: {
        DWORD style = StyleOf(hwnd);
        Copy(hwnd, e, style);
        DeleteRange(hwnd, e, e->Low(), e->High(), style);
        return 0;
    }
    case WM_COPY:
        Copy(hwnd, e, StyleOf(hwnd));
        return 0;
    case WM_PASTE:
        Paste(hwnd, e, StyleOf(hwnd));
        return 0;
    case WM_CLEAR:
        DeleteRange(hwnd, e, e->Low(), e->High(), StyleOf(hwnd));
        return 0;
    case EM_GETSEL: {
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(e->Low());
        if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(e->High());
        return MAKELONG(uint16_t(std::min<size_t>(e->Low(), 0xFFFF)),
                        uint16_t(std::min<size_t>(e->High(), 0xFFFF)));
    }
    case EM_SETSEL: {
        int start = int(INT_PTR(wp)), end = int(INT_PTR(lp));
        size_t n = e->text.size();
        if (start == -1) {
            e->anchor = e->caret;
        } else {
            e->anchor = std::min(size_t(std::max(start, 0)), n);
            e->caret = end < 0 ? n : std::min(size_t(end), n);
        }
        e->goalX = -1;
        ScrollToCaret(hwnd, e, StyleOf(hwnd));
        Redraw(hwnd);
        return 0;
    }
    case EM_REPLACESEL: {
        std::u16string text;
        auto* in = reinterpret_cast<LPCWSTR>(lp);
        for (size_t i = 0; in && in[i] && i < kMaxEditText; ++i) text.push_back(in[i]);
        ReplaceSelection(hwnd, e, text, StyleOf(hwnd));
        return 0;
    }
    case EM_LIMITTEXT:
        e->limit = wp == 0 ? kMaxEditText : std::min<size_t>(size_t(wp), kMaxEditText);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(e->limit);
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wp != 0;
        return 0;
    case EM_CANUNDO:
        return e->canUndo;
    case EM_UNDO:
    case WM_UNDO: {
        if (!e->canUndo) return FALSE;
        std::swap(e->text, e->undoText);
        size_t caret = e->undoCaret;
        e->undoCaret = e->caret;
        e->caret = e->anchor = std::min(caret, e->text.size());
        e->modified = true;
        Changed(hwnd, e, StyleOf(hwnd), true);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        e->undoText.clear();
        return 0;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        SetWindowLongW(hwnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~LONG(ES_READONLY)));
        Redraw(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (Multi(StyleOf(hwnd))) return 0;
        e->passwordChar = char16_t(wp);
        e->layoutValid = false;
        Mirror(hwnd, e, StyleOf(hwnd));
        Redraw(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR:
        return e->passwordChar;
    case EM_GETLINECOUNT:
        LayOut(hwnd, e, StyleOf(hwnd));
        return LRESULT(e->lines.size());
    case EM_LINEINDEX: {
        LayOut(hwnd, e, StyleOf(hwnd));
        int line = int(INT_PTR(wp));
        if (line == -1) line = int(LineOf(e, e->caret));
        return line >= 0 && size_t(line) < e->lines.size() ? LRESULT(e->lines[size_t(line)].start) : -1;
    }
    case EM_LINEFROMCHAR: {
        LayOut(hwnd, e, StyleOf(hwnd));
        INT_PTR index = INT_PTR(wp);
        return LRESULT(LineOf(e, index < 0 ? e->caret : std::min(size_t(index), e->text.size())));
    }
    case EM_LINELENGTH: {
        LayOut(hwnd, e, StyleOf(hwnd));
        INT_PTR index = INT_PTR(wp);
        const Line& line = e->lines[LineOf(e, index < 0 ? e->caret : std::min(size_t(index), e->text.size()))];
        return LRESULT(line.end - line.start);
    }
    case EM_GETFIRSTVISIBLELINE:
        return e->topLine;
    case EM_GETLINE: {
        // The buffer's first WORD says how many characters it holds; no terminator is added.
        auto* buffer = reinterpret_cast<WCHAR*>(lp);
        LayOut(hwnd, e, StyleOf(hwnd));
        INT_PTR line = INT_PTR(wp);
        if (!buffer || line < 0 || size_t(line) >= e->lines.size()) return 0;
        const Line& l = e->lines[size_t(line)];
        size_t max = *reinterpret_cast<const WORD*>(buffer);
        size_t n = std::min(max, l.end - l.start);
        std::copy_n(e->text.begin() + long(l.start), n, buffer);
        return LRESULT(n);
    }
    case EM_LINESCROLL:
    case EM_SCROLL: {
        DWORD style = StyleOf(hwnd);
        if (!Multi(style)) return msg == EM_SCROLL ? 0 : FALSE;
        LayOut(hwnd, e, style);
        int rows = VisibleRows(hwnd, e, style);
        int delta = int(INT_PTR(lp));
        if (msg == EM_SCROLL)
            delta = wp == SB_LINEUP ? -1 : wp == SB_LINEDOWN ? 1 : wp == SB_PAGEUP ? -rows
                  : wp == SB_PAGEDOWN ? rows : 0;
        int before = e->topLine;
        e->topLine = std::clamp(e->topLine + delta, 0, std::max(0, int(e->lines.size()) - 1));
        Redraw(hwnd);
        return msg == EM_SCROLL ? MAKELRESULT(uint16_t(e->topLine - before), TRUE) : TRUE;
    }
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd, e, StyleOf(hwnd));
        Redraw(hwnd);
        return TRUE;
    case EM_POSFROMCHAR: {
        if (wp > e->text.size()) return -1;
        DWORD style = StyleOf(hwnd);
        LayOut(hwnd, e, style);
        size_t li = LineOf(e, size_t(wp));
        const Line& line = e->lines[li];
        std::vector<int> pos = LinePositions(e, line);
        int x = FieldX(hwnd, e, style, TextX(e, size_t(wp), line, pos), pos.back());
        return MAKELONG(uint16_t(x), uint16_t(LineTop(hwnd, e, style, li)));
    }
    case EM_CHARFROMPOS: {
        DWORD style = StyleOf(hwnd);
        size_t at = CharFromPoint(hwnd, e, short(LOWORD(lp)), short(HIWORD(lp)), style);
        return MAKELONG(uint16_t(std::min<size_t>(at, 0xFFFF)), uint16_t(LineOf(e, at)));
    }
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = ViewRect(hwnd, e, StyleOf(hwnd));
        return 0;
    case EM_SETMARGINS: {
        int standard = 2 * Scale();
        if (wp & EC_LEFTMARGIN) e->leftMargin = LOWORD(lp) == EC_USEFONTINFO ? standard : LOWORD(lp);
        if (wp & EC_RIGHTMARGIN) e->rightMargin = HIWORD(lp) == EC_USEFONTINFO ? standard : HIWORD(lp);
        e->layoutValid = false;
        Redraw(hwnd);
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELONG(uint16_t(e->leftMargin), uint16_t(e->rightMargin));
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterEditClass()
{
    RegisterStateClass(u"EDIT", EditProc);
}

}  // namespace coredll::ui
