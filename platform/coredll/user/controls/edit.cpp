// EDIT: a single-line text field with a caret, a selection, horizontal scrolling, a text limit,
// a one-step undo and the clipboard. The text lives here; the server's copy of the window text
// follows every change, so other processes (and the test harness) read what the field shows.
#include "controls.h"

#include "../../client.h"
#include "base/text.h"

#include <algorithm>

namespace coredll::ui {

namespace {

constexpr size_t kMaxEditText = 32767;   // what the server keeps of a window text

struct Edit {
    std::u16string text;
    size_t limit = kMaxEditText;
    size_t anchor = 0, caret = 0;   // the selection runs between them
    int scroll = 0;                 // pixels of text scrolled out on the left
    bool focused = false, tracking = false, modified = false;
    HFONT font = nullptr;
    char16_t passwordChar = 0;
    int leftMargin = 0, rightMargin = 0;
    // The previous text, for EM_UNDO.
    bool canUndo = false;
    std::u16string undoText;
    size_t undoCaret = 0;
    // Pixel positions of the characters as shown, rebuilt after each change.
    std::vector<int> positions;
    bool positionsValid = false;
    int textHeight = 13;

    size_t Low() const { return std::min(anchor, caret); }
    size_t High() const { return std::max(anchor, caret); }
};

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

std::u16string Shown(const Edit* e)
{
    return e->passwordChar ? std::u16string(e->text.size(), e->passwordChar) : e->text;
}

// Text measurement happens on a memory DC with the field's font.
void Measure(Edit* e)
{
    if (e->positionsValid) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, e->font ? e->font : DefaultFont());
    e->positions = TextPositions(dc, Shown(e));
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) e->textHeight = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
    e->positionsValid = true;
}

RECT ViewRect(HWND hwnd, const Edit* e)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.left += e->leftMargin;
    rc.right = std::max(rc.left, rc.right - e->rightMargin);
    return rc;
}

int TotalWidth(Edit* e)
{
    Measure(e);
    return e->positions.back();
}

// Where the text starts inside the view: centred or right-aligned text that fits is not
// scrolled.
int AlignOffset(HWND hwnd, Edit* e, DWORD style)
{
    RECT view = ViewRect(hwnd, e);
    int room = view.right - view.left - TotalWidth(e);
    if (room <= 0) return 0;
    if (style & ES_CENTER) return room / 2;
    if (style & ES_RIGHT) return room;
    return 0;
}

int XOf(HWND hwnd, Edit* e, size_t index, DWORD style)
{
    Measure(e);
    index = std::min(index, e->text.size());
    return ViewRect(hwnd, e).left + AlignOffset(hwnd, e, style) + e->positions[index] - e->scroll;
}

size_t CharFromX(HWND hwnd, Edit* e, int x, DWORD style)
{
    Measure(e);
    int rel = x - ViewRect(hwnd, e).left - AlignOffset(hwnd, e, style) + e->scroll;
    const std::vector<int>& p = e->positions;
    auto it = std::lower_bound(p.begin(), p.end(), rel);
    if (it == p.end()) return e->text.size();
    size_t i = size_t(it - p.begin());
    if (i > 0 && rel - p[i - 1] < p[i] - rel) --i;
    return i;
}

void ScrollToCaret(HWND hwnd, Edit* e, DWORD style)
{
    if (!(style & ES_AUTOHSCROLL)) {
        e->scroll = 0;
        return;
    }
    Measure(e);
    RECT view = ViewRect(hwnd, e);
    int width = std::max(1, int(view.right - view.left));
    int x = e->positions[std::min(e->caret, e->text.size())];
    if (x - e->scroll < 0) e->scroll = std::max(0, x - width / 3);
    else if (x - e->scroll > width - 1) e->scroll = x - width + 1;
    e->scroll = std::clamp(e->scroll, 0, std::max(0, e->positions.back() - width + 1));
}

// The server's copy follows the text; a password field shows other processes nothing.
void Mirror(HWND hwnd, const Edit* e, DWORD style)
{
    std::u16string copy = (style & ES_PASSWORD) || e->passwordChar ? std::u16string() : e->text;
    DefWindowProcW(hwnd, WM_SETTEXT, 0, LPARAM(copy.c_str()));
}

void Changed(HWND hwnd, Edit* e, DWORD style, bool notify)
{
    e->positionsValid = false;
    e->caret = std::min(e->caret, e->text.size());
    e->anchor = std::min(e->anchor, e->text.size());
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

// Replaces the selection with text, cut to what the limit (and, without ES_AUTOHSCROLL, the
// field's width) leaves room for. False when nothing changed.
bool ReplaceSelection(HWND hwnd, Edit* e, std::u16string insert, DWORD style)
{
    if (style & ES_READONLY) return false;
    if (style & ES_UPPERCASE) insert = base::ToUpper(insert);
    else if (style & ES_LOWERCASE) insert = base::ToLower(insert);
    size_t lo = e->Low(), hi = e->High();
    size_t kept = e->text.size() - (hi - lo);
    size_t room = e->limit > kept ? e->limit - kept : 0;
    bool cut = false;
    if (insert.size() > room) {
        insert.resize(room);
        cut = true;
    }
    if (!(style & ES_AUTOHSCROLL) && !insert.empty()) {
        // A field that does not scroll takes only what fits.
        RECT view = ViewRect(hwnd, e);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, e->font ? e->font : DefaultFont());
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
        SelectObject(dc, old);
        DeleteDC(dc);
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
        auto* in = static_cast<const WCHAR*>(mem);
        size_t max = LocalSize(mem) / sizeof(WCHAR);
        // One line: the text up to the first line break.
        for (size_t i = 0; i < max && in[i] && in[i] != u'\r' && in[i] != u'\n'; ++i)
            text.push_back(in[i]);
    }
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(hwnd, e, text, style);
}

void MoveCaret(HWND hwnd, Edit* e, size_t to, bool extend, DWORD style)
{
    e->caret = std::min(to, e->text.size());
    if (!extend) e->anchor = e->caret;
    ScrollToCaret(hwnd, e, style);
    Redraw(hwnd);
}

void OnKeyDown(HWND hwnd, Edit* e, WPARAM vk)
{
    DWORD style = StyleOf(hwnd);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    size_t lo = e->Low(), hi = e->High();
    switch (vk) {
    case VK_LEFT:
        if (!shift && lo != hi) MoveCaret(hwnd, e, lo, false, style);
        else MoveCaret(hwnd, e, e->caret ? e->caret - 1 : 0, shift, style);
        break;
    case VK_RIGHT:
        if (!shift && lo != hi) MoveCaret(hwnd, e, hi, false, style);
        else MoveCaret(hwnd, e, e->caret + 1, shift, style);
        break;
    case VK_HOME:
        MoveCaret(hwnd, e, 0, shift, style);
        break;
    case VK_END:
        MoveCaret(hwnd, e, e->text.size(), shift, style);
        break;
    case VK_DELETE:
        if (shift && lo != hi) {
            Copy(hwnd, e, style);
            DeleteRange(hwnd, e, lo, hi, style);
        } else if (lo != hi) {
            DeleteRange(hwnd, e, lo, hi, style);
        } else if (lo < e->text.size()) {
            DeleteRange(hwnd, e, lo, lo + 1, style);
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
    size_t lo = e->Low(), hi = e->High();
    switch (ch) {
    case 8:   // Backspace
        if (lo != hi) DeleteRange(hwnd, e, lo, hi, style);
        else if (lo > 0) DeleteRange(hwnd, e, lo - 1, lo, style);
        return;
    case 0x03: Copy(hwnd, e, style); return;                                   // Ctrl+C
    case 0x16: Paste(hwnd, e, style); return;                                  // Ctrl+V
    case 0x18: Copy(hwnd, e, style); DeleteRange(hwnd, e, lo, hi, style); return;   // Ctrl+X
    case 0x1A: SendMessageW(hwnd, EM_UNDO, 0, 0); return;                      // Ctrl+Z
    }
    if (ch < 0x20 || ch == 0x7F) return;
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
    ReplaceSelection(hwnd, e, std::u16string(1, ch), style);
}

void Paint(HWND hwnd, Edit* e)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    DWORD style = StyleOf(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, e->font ? e->font : DefaultFont());
    bool enabled = !(style & WS_DISABLED);
    HBRUSH back = ControlColours(hwnd, dc, (style & ES_READONLY) || !enabled
                                               ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &rc, back ? back : GetSysColorBrush(COLOR_WINDOW));
    Measure(e);
    RECT view = ViewRect(hwnd, e);
    int top = std::max(0, int(rc.bottom - e->textHeight) / 2);
    int bottom = std::min<int>(rc.bottom, top + e->textHeight);
    IntersectClipRect(dc, view.left, rc.top, view.right + Scale(), rc.bottom);
    std::u16string shown = Shown(e);
    int x0 = XOf(hwnd, e, 0, style);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT tr{x0, top, x0 + e->positions.back() + 1, bottom};
    if (!shown.empty()) DrawTextW(dc, shown.c_str(), int(shown.size()), &tr, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    size_t lo = e->Low(), hi = e->High();
    if (lo != hi && (e->focused || (style & ES_NOHIDESEL))) {
        int xl = XOf(hwnd, e, lo, style), xh = XOf(hwnd, e, hi, style);
        RECT sel{xl, top, xh, bottom};
        FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT st{xl, top, xh + 1, bottom};
        DrawTextW(dc, shown.c_str() + lo, int(hi - lo), &st, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    if (e->focused && lo == hi) {
        int x = XOf(hwnd, e, e->caret, style);
        FillSolid(dc, RECT{x, top, x + Scale(), bottom}, ink);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Edit* e = ControlState<Edit>(hwnd);
    if (!e && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        e = new Edit;
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        if (cs->lpszName) {
            for (size_t i = 0; cs->lpszName[i] && i < kMaxEditText; ++i)
                e->text.push_back(cs->lpszName[i]);
        }
        if (cs->style & ES_PASSWORD) e->passwordChar = u'*';
        e->leftMargin = e->rightMargin = 2 * Scale();
        SetControlState(hwnd, e);
        if (cs->style & ES_PASSWORD) Mirror(hwnd, e, DWORD(cs->style));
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
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lp);
        e->text.clear();
        for (size_t i = 0; text && text[i] && i < kMaxEditText; ++i) e->text.push_back(text[i]);
        e->caret = e->anchor = 0;
        e->scroll = 0;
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
        e->positionsValid = false;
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
        e->caret = e->anchor = CharFromX(hwnd, e, short(LOWORD(lp)), style);
        e->tracking = true;
        SetCapture(hwnd);
        ScrollToCaret(hwnd, e, style);
        Redraw(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking) {
            DWORD style = StyleOf(hwnd);
            size_t at = CharFromX(hwnd, e, short(LOWORD(lp)), style);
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
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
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
        e->passwordChar = char16_t(wp);
        e->positionsValid = false;
        Mirror(hwnd, e, StyleOf(hwnd));
        Redraw(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR:
        return e->passwordChar;
    case EM_LINELENGTH:
        return LRESULT(e->text.size());
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINEINDEX:
        return INT_PTR(wp) <= 0 ? 0 : -1;
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE:
        return 0;
    case EM_GETLINE: {
        // The buffer's first WORD says how many characters it holds; no terminator is added.
        auto* buffer = reinterpret_cast<WCHAR*>(lp);
        if (!buffer || INT_PTR(wp) > 0) return 0;
        size_t max = *reinterpret_cast<const WORD*>(buffer);
        size_t n = std::min(max, e->text.size());
        std::copy(e->text.begin(), e->text.begin() + long(n), buffer);
        return LRESULT(n);
    }
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd, e, StyleOf(hwnd));
        Redraw(hwnd);
        return TRUE;
    case EM_POSFROMCHAR: {
        if (wp > e->text.size()) return -1;
        Measure(e);
        RECT rc;
        GetClientRect(hwnd, &rc);
        int y = std::max(0, int(rc.bottom - e->textHeight) / 2);
        return MAKELONG(uint16_t(XOf(hwnd, e, size_t(wp), StyleOf(hwnd))), uint16_t(y));
    }
    case EM_CHARFROMPOS:
        return MAKELONG(uint16_t(CharFromX(hwnd, e, short(LOWORD(lp)), StyleOf(hwnd))), 0);
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = ViewRect(hwnd, e);
        return 0;
    case EM_SETMARGINS: {
        int standard = 2 * Scale();
        if (wp & EC_LEFTMARGIN) e->leftMargin = LOWORD(lp) == EC_USEFONTINFO ? standard : LOWORD(lp);
        if (wp & EC_RIGHTMARGIN) e->rightMargin = HIWORD(lp) == EC_USEFONTINFO ? standard : HIWORD(lp);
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
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = EditProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = u"EDIT";
    RegisterClassW(&wc);
}

}  // namespace coredll::ui
