// STATIC: text, icons, bitmaps and plain rectangles and frames.
#include "controls.h"

#include "../../client.h"

namespace coredll::ui {

namespace {

struct Static {
    HFONT font = nullptr;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
    bool ownIcon = false;   // loaded from the creator's resources: ours to destroy
};

UINT TypeOf(DWORD style) { return style & SS_TYPEMASK; }

WORD ParseOrdinal(const char16_t* digits)
{
    unsigned value = 0;
    for (; *digits >= u'0' && *digits <= u'9' && value <= 0xFFFF; ++digits)
        value = value * 10 + unsigned(*digits - u'0');
    return value <= 0xFFFF ? WORD(value) : 0;
}

// An icon or bitmap static takes the size of its image, as the platform's does.
void FitToImage(HWND hwnd, int width, int height, DWORD style)
{
    if ((style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) || width <= 0 || height <= 0) return;
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void IconSize(HICON icon, int& width, int& height)
{
    width = height = GetSystemMetrics(SM_CXICON);
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return;
    BITMAP bm{};
    HBITMAP source = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (source && GetObjectW(source, sizeof bm, &bm)) {
        width = bm.bmWidth;
        height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
}

void SetIcon(HWND hwnd, Static* s, HICON icon, bool own)
{
    if (s->ownIcon && s->icon && s->icon != icon) DestroyIcon(s->icon);
    s->icon = icon;
    s->ownIcon = own;
    int w, h;
    IconSize(icon, w, h);
    FitToImage(hwnd, w, h, DWORD(GetWindowLongW(hwnd, GWL_STYLE)));
    Redraw(hwnd);
}

void PaintText(HWND hwnd, HDC dc, const RECT& rc, DWORD style)
{
    std::u16string text = WindowText(hwnd);
    UINT format = DT_NOCLIP;
    switch (TypeOf(style)) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = DT_SINGLELINE | DT_EXPANDTABS; break;
    case SS_SIMPLE: format = DT_SINGLELINE; break;
    default: format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS; break;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT tr = rc;
    DrawTextW(dc, text.c_str(), -1, &tr, format);
}

void Paint(HWND hwnd, Static* s)
{
    ControlPaint p(hwnd, s->font);
    if (!p) return;
    HDC dc = p.dc;
    const RECT& rc = p.rc;
    DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
    UINT type = TypeOf(style);
    switch (type) {
    case SS_BLACKRECT: FillSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillSolid(dc, rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: case SS_ETCHEDFRAME: FrameSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameSolid(dc, rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_ETCHEDVERT: FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_OWNERDRAW: {
        HWND parent = GetParent(hwnd);
        if (parent && IsOwnThreadWindow(parent)) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = UINT(GetDlgCtrlID(hwnd));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (style & WS_DISABLED) ? ODS_DISABLED : 0;
            dis.hwndItem = hwnd;
            dis.hDC = dc;
            dis.rcItem = rc;
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
        }
        break;
    }
    default: {
        HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
        if (back) FillRect(dc, &rc, back);
        if (type == SS_ICON) {
            if (s->icon) {
                int x = 0, y = 0;
                if (style & SS_CENTERIMAGE) {
                    int w, h;
                    IconSize(s->icon, w, h);
                    x = (rc.right - w) / 2;
                    y = (rc.bottom - h) / 2;
                }
                DrawIconEx(dc, x, y, s->icon, 0, 0, 0, nullptr, DI_NORMAL);
            }
        } else if (type == SS_BITMAP) {
            BITMAP bm{};
            if (s->bitmap && GetObjectW(s->bitmap, sizeof bm, &bm)) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, s->bitmap);
                BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        } else {
            PaintText(hwnd, dc, rc, style);
        }
        break;
    }
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Static* s = ControlState<Static>(hwnd);
    if (!s && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        s = new Static;
        SetControlState(hwnd, s);
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        DWORD style = DWORD(cs->style);
        if (TypeOf(style) == SS_ICON || TypeOf(style) == SS_BITMAP) {
            // The text names the image: "\xFFFF" and an ordinal, "#123", or a resource name.
            LPCWSTR name = nullptr;
            const char16_t* text = cs->lpszName;
            if (text && text[0] == 0xFFFF) name = MAKEINTRESOURCEW(text[1]);
            else if (text && text[0] == u'#') name = MAKEINTRESOURCEW(ParseOrdinal(text + 1));
            else if (text && text[0]) name = text;
            if (text && text[0]) DefWindowProcW(hwnd, WM_SETTEXT, 0, LPARAM(u""));
            if (name && TypeOf(style) == SS_ICON) {
                HICON icon = LoadIconW(cs->hInstance, name);
                if (icon) SetIcon(hwnd, s, icon, true);
            } else if (name) {
                s->bitmap = LoadBitmapW(cs->hInstance, name);
                BITMAP bm{};
                if (s->bitmap && GetObjectW(s->bitmap, sizeof bm, &bm))
                    FitToImage(hwnd, bm.bmWidth, bm.bmHeight, style);
            }
        }
        return 0;
    }
    case WM_DESTROY:
        if (s->ownIcon && s->icon) DestroyIcon(s->icon);
        SetControlState(hwnd, nullptr);
        delete s;
        return 0;
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case STM_SETICON: {
        HICON old = s->icon;
        SetIcon(hwnd, s, reinterpret_cast<HICON>(wp), false);
        return LRESULT(old);
    }
    case STM_GETICON:
        return LRESULT(s->icon);
    case STM_SETIMAGE: {
        if (wp == IMAGE_ICON) {
            HICON old = s->icon;
            SetIcon(hwnd, s, reinterpret_cast<HICON>(lp), false);
            return LRESULT(old);
        }
        if (wp != IMAGE_BITMAP) return 0;
        HBITMAP old = s->bitmap;
        s->bitmap = reinterpret_cast<HBITMAP>(lp);
        BITMAP bm{};
        if (s->bitmap && GetObjectW(s->bitmap, sizeof bm, &bm))
            FitToImage(hwnd, bm.bmWidth, bm.bmHeight, DWORD(GetWindowLongW(hwnd, GWL_STYLE)));
        Redraw(hwnd);
        return LRESULT(old);
    }
    case STM_GETIMAGE:
        return wp == IMAGE_ICON ? LRESULT(s->icon) : wp == IMAGE_BITMAP ? LRESULT(s->bitmap) : 0;
    }
    return DefSimpleControlProc(hwnd, msg, wp, lp, s->font);
}

}  // namespace

void RegisterStaticClass()
{
    RegisterStateClass(u"STATIC", StaticProc);
}

}  // namespace coredll::ui
