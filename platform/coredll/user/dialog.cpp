// Dialogs: creation from DLGTEMPLATE resources and memory, the dialog manager's keyboard
// (Tab and the arrows move the focus, Enter presses the default button, Escape means IDCANCEL),
// DefDlgProcW, the modal loop and the dialog item helpers.
#include "controls/controls.h"

#include "../client.h"
#include "../kernel/resource.h"
#include "base/text.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace coredll::ui {

namespace {

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ownFont = false;
    int baseX = 5, baseY = 13;    // pixels per 4 horizontal and per 8 vertical dialog units
    std::vector<HWND> controls;   // template order
    HWND lastFocus = nullptr;
    int defId = 0;                // DM_SETDEFID, 0 until set
    bool modal = false;
    bool ended = false;
    bool destroyed = false;
    INT_PTR result = 0;
};

std::mutex g_dialogLock;
std::unordered_map<uint32_t, std::shared_ptr<DialogState>> g_dialogs;

std::shared_ptr<DialogState> Find(HWND hwnd)
{
    std::lock_guard lock(g_dialogLock);
    auto it = g_dialogs.find(Wire(hwnd));
    return it == g_dialogs.end() ? nullptr : it->second;
}

int ToPixels(int units, int base, int per)
{
    int64_t v = int64_t(units) * base;
    return int((v + (v >= 0 ? per / 2 : -per / 2)) / per);
}

bool Describe(HWND hwnd, proto::WindowRecord& w) { return hwnd && QueryWindow(hwnd, w); }

// By the controls' own styles: a dialog that is not shown yet still has its tab order.
bool CanTakeFocus(const proto::WindowRecord& w)
{
    return (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED);
}

HWND TopLevelOf(HWND hwnd)
{
    proto::WindowRecord w;
    while (Describe(hwnd, w) && w.parent) hwnd = FromWire<HWND>(w.parent);
    return hwnd;
}

// Focus moves inside a dialog: an edit field that the Tab key enters gets its text selected.
void MoveFocus(HWND control, bool selectText)
{
    if (selectText && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

HWND FirstTabItem(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

void RestoreFocus(HWND dialog, DialogState* st)
{
    HWND target = nullptr;
    proto::WindowRecord w;
    if (st && st->lastFocus && Describe(st->lastFocus, w) && CanTakeFocus(w) &&
        IsChild(dialog, st->lastFocus))
        target = st->lastFocus;
    if (!target) target = FirstTabItem(dialog);
    if (target) SetFocus(target);
}

void SaveFocus(HWND dialog, DialogState* st)
{
    HWND focus = GetFocus();
    if (st && focus && IsChild(dialog, focus)) st->lastFocus = focus;
}

bool IsPushButton(HWND control)
{
    return (SendMessageW(control, WM_GETDLGCODE, 0, 0) &
            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

LRESULT DefaultId(HWND dialog, DialogState* st)
{
    if (st && st->defId) return MAKELONG(uint16_t(st->defId), DC_HASDEFID);
    for (HWND control : DialogControls(dialog)) {
        if (!IsOwnThreadWindow(control)) continue;
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return MAKELONG(uint16_t(GetDlgCtrlID(control)), DC_HASDEFID);
    }
    return 0;
}

// Enter: the push button with the focus, else the default button, else IDOK.
void PressDefault(HWND dialog, HWND focus)
{
    int id;
    HWND control;
    if (focus && focus != dialog && IsPushButton(focus)) {
        control = focus;
        id = GetDlgCtrlID(focus);
    } else {
        LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        control = GetDlgItem(dialog, id);
        if (control && !IsWindowEnabled(control)) return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(uint16_t(id), BN_CLICKED), LPARAM(control));
}

LRESULT DefaultDialogHandling(HWND hdlg, UINT msg, WPARAM wp, LPARAM lp)
{
    std::shared_ptr<DialogState> st = Find(hdlg);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wp);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hdlg, WM_CTLCOLORDLG, wp, LPARAM(hdlg)));
        RECT rc;
        GetClientRect(hdlg, &rc);
        FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        // Pocket PC dialogs are white, and so is what their labels and check boxes stand on.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hdlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        PostMessageW(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
        return 0;
    }
    case WM_SETFOCUS:
        RestoreFocus(hdlg, st.get());
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            SaveFocus(hdlg, st.get());
        } else {
            HWND focus = GetFocus();
            if (!focus || (focus != hdlg && !IsChild(hdlg, focus))) RestoreFocus(hdlg, st.get());
        }
        return 0;
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                 : GetNextDlgTabItem(hdlg, GetFocus(), wp != 0);
        if (target) MoveFocus(target, true);
        return 0;
    }
    case DM_GETDEFID:
        return DefaultId(hdlg, st.get());
    case DM_SETDEFID:
        if (st) st->defId = int(wp);
        return TRUE;
    case WM_SETFONT:
        if (st) {
            if (st->ownFont && st->font && st->font != reinterpret_cast<HFONT>(wp))
                DeleteObject(st->font);
            st->font = reinterpret_cast<HFONT>(wp);
            st->ownFont = false;
        }
        return 0;
    case WM_GETFONT:
        return st ? LRESULT(st->font) : 0;
    case WM_DESTROY:
        if (st) {
            st->destroyed = true;
            if (st->ownFont && st->font) DeleteObject(st->font);
            st->font = nullptr;
            std::lock_guard lock(g_dialogLock);
            g_dialogs.erase(Wire(hdlg));
        }
        return 0;
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_GETDLGCODE:
        return 0;
    }
    return DefWindowProcW(hdlg, msg, wp, lp);
}

DLGPROC ProcOf(HWND hdlg)
{
    // A class with the dialog's extra bytes keeps the procedure there, where a program may
    // replace it; other dialog classes keep it with the dialog's state.
    LONG_PTR p = GetWindowLongPtrW(hdlg, DWLP_DLGPROC);
    if (p) return reinterpret_cast<DLGPROC>(p);
    std::shared_ptr<DialogState> st = Find(hdlg);
    return st ? st->proc : nullptr;
}

}  // namespace

bool IsDialog(HWND hwnd) { return Find(hwnd) != nullptr; }

std::vector<HWND> DialogControls(HWND dialog)
{
    proto::Relatives::Reply r =
        Call(proto::Relatives{Wire(dialog), proto::Relation::Children, 0});
    std::vector<HWND> children;   // in z-order: the first control created is the top one
    for (uint32_t h : r.windows) children.push_back(FromWire<HWND>(h));
    std::shared_ptr<DialogState> st = Find(dialog);
    if (!st) return children;
    std::vector<HWND> ordered;
    for (HWND h : st->controls)
        if (std::find(children.begin(), children.end(), h) != children.end()) ordered.push_back(h);
    for (HWND h : children)
        if (std::find(st->controls.begin(), st->controls.end(), h) == st->controls.end())
            ordered.push_back(h);
    return ordered;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const res::Dialog& t, HWND parent,
                              DLGPROC proc, LPARAM param)
{
    RegisterSystemClasses();
    auto st = std::make_shared<DialogState>();
    st->proc = proc;
    if (t.hasFont && t.pointSize != 0x7FFF) {
        st->font = CreatePointFont(t.pointSize, t.weight, t.italic, t.charset, t.faceName.c_str());
        st->ownFont = st->font != nullptr;
    }
    if (!st->font) st->font = DefaultFont();
    FontMetrics fm = MeasureFont(st->font);
    st->baseX = std::max(1, fm.aveWidth);
    st->baseY = std::max(1, fm.height);

    DWORD style = t.style & ~DWORD(WS_VISIBLE);
    // A dialog that is not a child is a popup owned by its parent, whatever its template says:
    // made with a parent and without WS_POPUP, a window would be the parent's child.
    if (parent && !(style & WS_CHILD)) style |= WS_POPUP;
    int border = (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
    int width = ToPixels(t.cx, st->baseX, 4) + 2 * border;
    int height = ToPixels(t.cy, st->baseY, 8) + 2 * border;
    int x = ToPixels(t.x, st->baseX, 4), y = ToPixels(t.y, st->baseY, 8);
    if (style & DS_CENTER) {
        int top = TaskbarHeight();
        x = (ScreenWidth() - width) / 2;
        y = top + (ScreenHeight() - top - height) / 2;
    } else if (parent && !(style & WS_CHILD) && !(style & DS_ABSALIGN)) {
        POINT origin{0, 0};   // relative to the owner's client area
        ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    std::u16string className = t.windowClass.IsNone() ? std::u16string(kDialogClass)
                               : t.windowClass.isOrdinal ? std::u16string()
                                                         : t.windowClass.name;
    LPCWSTR cls = t.windowClass.isOrdinal ? MAKEINTATOM(t.windowClass.ordinal) : className.c_str();
    HWND dlg = CreateWindowExW(t.exStyle, cls, t.title.c_str(), style, x, y, width, height,
                               parent, nullptr, instance, nullptr);
    if (!dlg) {
        if (st->ownFont) DeleteObject(st->font);
        return nullptr;
    }
    {
        std::lock_guard lock(g_dialogLock);
        g_dialogs[Wire(dlg)] = st;
    }
    // Classes with the dialog's extra bytes keep the procedure where DWLP_DLGPROC finds it.
    SetLastError(0);
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, LONG_PTR(proc));

    for (const res::DialogItem& item : t.items) {
        std::u16string text;
        if (item.title.isOrdinal) text = {char16_t(0xFFFF), char16_t(item.title.ordinal)};
        else text = item.title.name;
        std::vector<uint8_t> creation;
        if (!item.creationData.empty()) {
            uint16_t size = uint16_t(std::min<size_t>(item.creationData.size(), 0xFFFF));
            creation.resize(2 + size);
            creation[0] = uint8_t(size);
            creation[1] = uint8_t(size >> 8);
            std::copy_n(item.creationData.begin(), size, creation.begin() + 2);
        }
        HWND control = CreateWindowExW(
            item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), text.c_str(),
            item.style | WS_CHILD, ToPixels(item.x, st->baseX, 4), ToPixels(item.y, st->baseY, 8),
            ToPixels(item.cx, st->baseX, 4), ToPixels(item.cy, st->baseY, 8), dlg,
            reinterpret_cast<HMENU>(uintptr_t(t.extended ? item.id : uint16_t(item.id))),
            instance, creation.empty() ? nullptr : creation.data());
        if (!control) {
            if (style & DS_NOFAILCREATE) continue;
            DWORD error = GetLastError();
            DestroyWindow(dlg);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        st->controls.push_back(control);
        SendMessageW(control, WM_SETFONT, WPARAM(st->font), FALSE);
    }

    HWND first = FirstTabItem(dlg);
    LRESULT focus = SendMessageW(dlg, WM_INITDIALOG, WPARAM(first), param);
    if (st->destroyed) return nullptr;
    if (focus && first) MoveFocus(first, true);
    SaveFocus(dlg, st.get());
    if ((t.style & WS_VISIBLE) && !st->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

INT_PTR RunModalDialog(HWND dialog, HWND owner)
{
    std::shared_ptr<DialogState> st = Find(dialog);
    if (!st) return -1;
    st->modal = true;
    bool disabledOwner = false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabledOwner = true;
    }
    // A modal dialog shows whether or not its template says WS_VISIBLE.
    if (!st->ended && !st->destroyed) ShowWindow(dialog, SW_SHOW);
    ModalMessages queue;
    MSG msg;
    while (!st->ended && !st->destroyed && queue.Get(msg)) {
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (disabledOwner) EnableWindow(owner, TRUE);
    bool front = GetForegroundWindow() == dialog;
    INT_PTR result = st->ended ? st->result : 0;
    if (!st->destroyed) DestroyWindow(dialog);
    if (owner && front && IsWindowVisible(owner)) SetForegroundWindow(owner);
    queue.RepostQuit();
    return result;
}

}  // namespace coredll::ui

using namespace coredll;
using namespace coredll::ui;

namespace {

INT_PTR RunDialog(HINSTANCE instance, const res::Dialog& t, HWND parent, DLGPROC proc,
                  LPARAM param)
{
    HWND owner = parent ? TopLevelOf(parent) : nullptr;
    HWND dlg = CreateDialogFromTemplate(instance, t, owner, proc, param);
    if (!dlg) return -1;
    return RunModalDialog(dlg, owner);
}

bool ParseInt(const std::u16string& text, bool isSigned, UINT& value)
{
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        if (negative && !isSigned) return false;
        ++i;
    }
    if (i >= n || text[i] < u'0' || text[i] > u'9') return false;
    uint64_t v = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + uint64_t(text[i] - u'0');
        if (v > 0xFFFFFFFFull) return false;
    }
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i != n) return false;
    if (isSigned) {
        if (negative ? v > uint64_t(INT_MAX) + 1 : v > uint64_t(INT_MAX)) return false;
        value = negative ? UINT(-int64_t(v)) : UINT(v);
    } else {
        value = UINT(v);
    }
    return true;
}

}  // namespace

extern "C" {

LRESULT WINAPI DefDlgProcW(HWND hdlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (DLGPROC proc = ProcOf(hdlg)) {
        SetWindowLongPtrW(hdlg, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(hdlg, msg, wp, lp);
        switch (msg) {
        case WM_INITDIALOG:
            return r;
        // These answer with the procedure's result itself.
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            if (r) return r;
            break;
        default:
            if (r) return GetWindowLongPtrW(hdlg, DWLP_MSGRESULT);
            break;
        }
    }
    return DefaultDialogHandling(hdlg, msg, wp, lp);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent,
                                       DLGPROC proc, LPARAM param)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::optional<res::Dialog> t = ParseDialogTemplate(tmpl);
    if (!t) return -1;
    return RunDialog(instance, *t, parent, proc, param);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                               LPARAM param)
{
    std::optional<res::Dialog> t = LoadDialogTemplate(instance, name);
    if (!t) return -1;
    return RunDialog(instance, *t, parent, proc, param);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent,
                                       DLGPROC proc, LPARAM param)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<res::Dialog> t = ParseDialogTemplate(tmpl);
    if (!t) return nullptr;
    return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                               LPARAM param)
{
    std::optional<res::Dialog> t = LoadDialogTemplate(instance, name);
    if (!t) return nullptr;
    return CreateDialogFromTemplate(instance, *t, parent, proc, param);
}

BOOL WINAPI EndDialog(HWND hdlg, INT_PTR result)
{
    std::shared_ptr<DialogState> st = Find(hdlg);
    if (!st) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    st->ended = true;
    st->result = result;
    if (st->modal) PostMessageW(hdlg, WM_NULL, 0, 0);   // wakes the modal loop if it waits
    else ShowWindow(hdlg, SW_HIDE);
    return TRUE;
}

BOOL WINAPI IsDialogMessageW(HWND hdlg, LPMSG msg)
{
    if (!hdlg || !msg || !msg->hwnd) return FALSE;
    if (msg->hwnd != hdlg && !IsChild(hdlg, msg->hwnd)) return FALSE;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    if (key && IsOwnThreadWindow(msg->hwnd)) {
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
        bool all = code & DLGC_WANTALLKEYS;
        if (msg->message == WM_KEYDOWN) {
            switch (msg->wParam) {
            case VK_TAB:
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                if (HWND next = GetNextDlgTabItem(hdlg, GetFocus(), GetKeyState(VK_SHIFT) < 0))
                    MoveFocus(next, true);
                return TRUE;
            case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
                if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
                bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND focus = GetFocus();
                HWND next = GetNextDlgGroupItem(hdlg, focus, back);
                if (next && next != focus) {
                    MoveFocus(next, false);
                    // Arrows move the choice among automatic radio buttons.
                    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                        SendMessageW(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN:
                if (all) break;
                PressDefault(hdlg, GetFocus());
                return TRUE;
            case VK_ESCAPE: {
                if (all) break;
                HWND cancel = GetDlgItem(hdlg, IDCANCEL);
                SendMessageW(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
                return TRUE;
            }
            }
        } else {
            // Characters of keys the dialog manager took, should any arrive, go nowhere.
            WPARAM ch = msg->wParam;
            if ((ch == u'\t' && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) ||
                ((ch == u'\r' || ch == 27) && !all))
                return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hdlg, HWND control, BOOL previous)
{
    std::vector<HWND> all = DialogControls(hdlg);
    if (all.empty()) return nullptr;
    auto at = std::find(all.begin(), all.end(), control);
    int n = int(all.size());
    int start = at == all.end() ? (previous ? n : -1) : int(at - all.begin());
    for (int k = 1; k <= n; ++k) {
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        if (all[size_t(i)] == control) break;
        proto::WindowRecord w;
        if (Describe(all[size_t(i)], w) && (w.style & WS_TABSTOP) && CanTakeFocus(w))
            return all[size_t(i)];
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND hdlg, HWND control, BOOL previous)
{
    std::vector<HWND> all = DialogControls(hdlg);
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end()) return control ? control : (all.empty() ? nullptr : all.front());
    std::vector<proto::WindowRecord> records(all.size());
    for (size_t i = 0; i < all.size(); ++i) Describe(all[i], records[i]);
    size_t index = size_t(at - all.begin());
    size_t first = index;
    while (first > 0 && !(records[first].style & WS_GROUP)) --first;
    size_t end = index + 1;
    while (end < all.size() && !(records[end].style & WS_GROUP)) ++end;
    size_t count = end - first;
    for (size_t k = 1; k < count; ++k) {
        size_t i = first + (previous ? (index - first + count - k) % count
                                     : (index - first + k) % count);
        if (CanTakeFocus(records[i])) return all[i];
    }
    return control;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hdlg, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND control = GetDlgItem(hdlg, id);
    return control ? SendMessageW(control, msg, wp, lp) : 0;
}

UINT WINAPI GetDlgItemTextW(HWND hdlg, int id, LPWSTR buffer, int size)
{
    if (buffer && size > 0) buffer[0] = 0;
    HWND control = GetDlgItem(hdlg, id);
    if (!control) return 0;
    return UINT(GetWindowTextW(control, buffer, size));
}

BOOL WINAPI SetDlgItemTextW(HWND hdlg, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(hdlg, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT WINAPI GetDlgItemInt(HWND hdlg, int id, BOOL* translated, BOOL isSigned)
{
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(hdlg, id);
    if (!control) return 0;
    WCHAR buffer[64];
    int n = GetWindowTextW(control, buffer, 64);
    UINT value = 0;
    if (n >= 63 || !ParseInt(std::u16string(buffer, size_t(std::max(0, n))), isSigned, value))
        return 0;
    if (translated) *translated = TRUE;
    return value;
}

BOOL WINAPI SetDlgItemInt(HWND hdlg, int id, UINT value, BOOL isSigned)
{
    uint64_t magnitude = value;
    bool negative = false;
    if (isSigned && int(value) < 0) {
        negative = true;
        magnitude = uint64_t(-int64_t(int(value)));
    }
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::u16string text = negative ? u"-" : u"";
    while (n) text.push_back(digits[--n]);
    return SetDlgItemTextW(hdlg, id, text.c_str());
}

BOOL WINAPI CheckDlgButton(HWND hdlg, int id, UINT check)
{
    HWND control = GetDlgItem(hdlg, id);
    if (!control) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hdlg, int id)
{
    return UINT(SendDlgItemMessageW(hdlg, id, BM_GETCHECK, 0, 0));
}

BOOL WINAPI CheckRadioButton(HWND hdlg, int first, int last, int check)
{
    bool any = false;
    for (HWND control : DialogControls(hdlg)) {
        int id = GetDlgCtrlID(control);
        if (id < first || id > last) continue;
        SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        any = true;
    }
    return any;
}

BOOL WINAPI MapDialogRect(HWND hdlg, LPRECT rect)
{
    std::shared_ptr<DialogState> st = Find(hdlg);
    if (!rect || !st) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    rect->left = ToPixels(rect->left, st->baseX, 4);
    rect->right = ToPixels(rect->right, st->baseX, 4);
    rect->top = ToPixels(rect->top, st->baseY, 8);
    rect->bottom = ToPixels(rect->bottom, st->baseY, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    FontMetrics fm = MeasureFont(DefaultFont());
    return MAKELONG(uint16_t(fm.aveWidth), uint16_t(fm.height));
}

}  // extern "C"

namespace coredll::ui {

void RegisterDialogClass()
{
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);
}

}  // namespace coredll::ui
