// A device program for the painting tests. The first word of its command line picks a scene;
// every window is a popup at a known place on the screen so that a test can read its pixels
// from a screenshot. Posting WM_USER + n to a window changes the scene (see each mode).
#include <windows.h>

#include <string.h>

#include "painter_res.h"

namespace {

HINSTANCE g_instance;
WCHAR g_mode[32];
int g_paints;
int g_erases;

constexpr COLORREF kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0),
                   kMagenta = RGB(255, 0, 255), kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0);

bool Mode(LPCWSTR m) { return wcscmp(g_mode, m) == 0; }

void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void FillClient(HWND hwnd, HDC dc, COLORREF c)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    Fill(dc, rc, c);
}

void Report(LPCWSTR name, DWORD value)
{
    HKEY key;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Painter"), 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The width of an icon's colour image, as GetIconInfo gives it.
DWORD IconWidth(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return DWORD(bm.bmWidth);
}

void PaintImages(HWND hwnd, HDC dc)
{
    FillClient(hwnd, dc, RGB(255, 255, 255));
    // The glyph at its two sizes and at one between them, which comes from the larger image.
    int sizes[3] = {16, 32, 24};
    int x = 8;
    for (int size : sizes) {
        HICON icon = static_cast<HICON>(LoadImageW(g_instance, MAKEINTRESOURCEW(IDI_GLYPH),
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        DrawIconEx(dc, x, 8, icon, 0, 0, 0, nullptr, DI_NORMAL);
        WCHAR name[16] = TEXT("Glyph");
        name[5] = WCHAR('0' + size / 10);
        name[6] = WCHAR('0' + size % 10);
        name[7] = 0;
        Report(name, IconWidth(icon));
        DestroyIcon(icon);
        x += size + 8;
    }
    // LoadIconW: the system's icon size, shared; the same handle each time.
    HICON app = LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_APP));
    Report(TEXT("AppWidth"), IconWidth(app));
    Report(TEXT("AppShared"), LoadIconW(g_instance, MAKEINTRESOURCEW(IDI_APP)) == app);
    DrawIcon(dc, 8, 60, app);
    Report(TEXT("SystemIcon"), IconWidth(LoadIconW(nullptr, IDI_APPLICATION)));
    // An 8-bit bitmap, 4 x 24.
    HBITMAP gauge = LoadBitmapW(g_instance, MAKEINTRESOURCEW(IDB_GAUGE));
    BITMAP bm{};
    GetObjectW(gauge, sizeof bm, &bm);
    Report(TEXT("GaugeWidth"), DWORD(bm.bmWidth));
    Report(TEXT("GaugeHeight"), DWORD(bm.bmHeight));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, gauge);
    BitBlt(dc, 120, 8, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(gauge);
    Report(TEXT("Missing"), LoadImageW(g_instance, MAKEINTRESOURCEW(999), IMAGE_ICON, 16, 16, 0) ==
                                nullptr);
}

void PaintSysColours(HDC dc)
{
    // The same system colour three ways: its brush, its brush by the flagged index, and the
    // COLOR_x + 1 form FillRect accepts.
    RECT a{0, 0, 60, 60}, b{60, 0, 120, 60}, c{120, 0, 180, 60};
    FillRect(dc, &a, GetSysColorBrush(COLOR_HIGHLIGHT));
    FillRect(dc, &b, GetSysColorBrush(COLOR_HIGHLIGHT | SYS_COLOR_INDEX_FLAG));
    FillRect(dc, &c, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
}

// A 16 x 16 icon: where `invert` the mask keeps what is under it and white colour inverts it;
// elsewhere the mask is 0 and the colour is `colour`.
HICON MakeIcon(bool invertAll, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, 16, 16);
    HBITMAP mask = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, mask);
    RECT all{0, 0, 16, 16}, centre{4, 4, 12, 12};
    Fill(dc, all, kWhite);
    if (!invertAll) Fill(dc, centre, kBlack);
    SelectObject(dc, image);
    Fill(dc, all, invertAll ? kWhite : kBlack);
    if (!invertAll) Fill(dc, centre, colour);
    SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, image};
    HICON icon = CreateIconIndirect(&info);
    DeleteDC(dc);
    DeleteObject(image);
    DeleteObject(mask);
    ReleaseDC(nullptr, screen);
    return icon;
}

HICON g_icon;

void PaintGradients(HDC dc)
{
    // Through an off-screen bitmap, as the product paints.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 240, 200);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 240, 200};
    Fill(mem, all, kBlack);
    TRIVERTEX h[2] = {{10, 10, 0xFF00, 0, 0, 0}, {111, 30, 0, 0, 0xFF00, 0}};
    TRIVERTEX v[2] = {{10, 40, 0, 0xFF00, 0, 0}, {30, 141, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    GradientFill(mem, h, 2, &r, 1, GRADIENT_FILL_RECT_H);
    GradientFill(mem, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
    BitBlt(dc, 0, 0, 240, 200, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

LRESULT CALLBACK PainterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        ++g_paints;
        WCHAR cls[32];
        GetClassNameW(hwnd, cls, 32);
        if (Mode(TEXT("images"))) {
            PaintImages(hwnd, dc);
        } else if (Mode(TEXT("syscolor"))) {
            PaintSysColours(dc);
        } else if (Mode(TEXT("gradient"))) {
            PaintGradients(dc);
        } else if (Mode(TEXT("icon"))) {
            RECT left{0, 0, 120, 200}, right{120, 0, 240, 200};
            Fill(dc, left, kWhite);
            Fill(dc, right, kBlack);
            DrawIconEx(dc, 8, 8, g_icon, 0, 0, 0, nullptr, DI_NORMAL);
            DrawIconEx(dc, 128, 8, g_icon, 0, 0, 0, nullptr, DI_NORMAL);
            HICON red = MakeIcon(false, kRed);
            DrawIconEx(dc, 8, 40, red, 32, 32, 0, nullptr, DI_NORMAL);   // scaled to 32 x 32
            DestroyIcon(red);
        } else if (Mode(TEXT("iconowner"))) {
            FillClient(hwnd, dc, kBlack);
        } else if (Mode(TEXT("icondrawer"))) {
            FillClient(hwnd, dc, kBlack);
            // The owner's icon, by its handle: icons are global.
            HWND owner = FindWindowW(TEXT("PainterWindow"), TEXT("IconOwner"));
            HICON icon = reinterpret_cast<HICON>(SendMessageW(owner, WM_GETICON, ICON_BIG, 0));
            DrawIconEx(dc, 8, 8, icon, 0, 0, 0, nullptr, DI_NORMAL);
        } else if (Mode(TEXT("parent"))) {
            FillClient(hwnd, dc, g_paints == 1 ? kBlue : kRed);
        } else if (Mode(TEXT("child"))) {
            FillClient(hwnd, dc, kGreen);
        } else if (Mode(TEXT("cover"))) {
            FillClient(hwnd, dc, wcscmp(cls, TEXT("PainterWindow")) == 0 ? kYellow : kMagenta);
        } else if (Mode(TEXT("region"))) {
            // The whole client area each time: only the update region may change.
            FillClient(hwnd, dc, g_paints == 1 ? kRed : kGreen);
        } else if (Mode(TEXT("erase"))) {
            // Reports whether the background was erased for it (fErase 0) and leaves it be.
            WCHAR title[8];
            GetWindowTextW(hwnd, title, 8);
            HKEY key;
            RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Painter"), 0, nullptr, 0, 0,
                            nullptr, &key, nullptr);
            DWORD v = ps.fErase ? 1 : 0;
            RegSetValueExW(key, TEXT("FErase"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
            RegCloseKey(key);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        ++g_erases;
        break;   // the class brush erases
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(g_icon);
    case WM_USER + 1:   // repaint everything now
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return 0;
    case WM_USER + 2:   // hide
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_USER + 3: {   // a part of the window needs painting
        RECT r{20, 20, 60, 60};
        InvalidateRect(hwnd, &r, FALSE);
        return 0;
    }
    case WM_USER + 5: {   // asks for the update region, erasing, and reports what it got
        RECT part{10, 10, 30, 30};
        InvalidateRect(hwnd, &part, TRUE);
        const int before = g_erases;
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        const DWORD type = DWORD(GetUpdateRgn(hwnd, rgn, TRUE));
        RECT box{};
        GetRgnBox(rgn, &box);
        DeleteObject(rgn);
        RECT rect{};
        const DWORD pending = GetUpdateRect(hwnd, &rect, FALSE) ? 1 : 0;
        UpdateWindow(hwnd);   // its paint finds the background erased already
        HKEY key;
        RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Painter"), 0, nullptr, 0, 0, nullptr,
                        &key, nullptr);
        const DWORD values[] = {type, DWORD(box.left), DWORD(box.top), DWORD(box.right),
                                DWORD(box.bottom), DWORD(g_erases - before), pending,
                                DWORD(rect.right)};
        RegSetValueExW(key, TEXT("Update"), 0, REG_BINARY, reinterpret_cast<const BYTE*>(values),
                       sizeof values);
        RegCloseKey(key);
        return 0;
    }
    case WM_USER + 4:   // move
        MoveWindow(hwnd, int(wp), int(lp), 100, 100, TRUE);
        return 0;
    case WM_USER + 6:   // move without repainting anything
        MoveWindow(hwnd, int(wp), int(lp), 100, 100, FALSE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MakeWindow(LPCWSTR cls, LPCWSTR title, DWORD style, int x, int y, int w, int h,
                HWND parent = nullptr)
{
    return CreateWindowExW(0, cls, title, style, x, y, w, h, parent, nullptr, g_instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    g_instance = instance;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PainterProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("PainterWindow");
    RegisterClassW(&wc);
    // A second class whose background the system erases with a brush.
    wc.lpszClassName = TEXT("PainterFront");
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);

    WCHAR line[128];
    wcsncpy(line, commandLine, 127);
    line[127] = 0;
    WCHAR* space = wcschr(line, u' ');
    WCHAR* arg = space ? space + 1 : line + wcslen(line);
    if (space) *space = 0;
    wcsncpy(g_mode, line, 31);

    DWORD popup = WS_POPUP | WS_VISIBLE;
    if (Mode(TEXT("icon")) || Mode(TEXT("iconowner"))) g_icon = MakeIcon(true, kWhite);
    if (Mode(TEXT("iconowner"))) {
        MakeWindow(TEXT("PainterWindow"), TEXT("IconOwner"), popup, 0, 40, 60, 60);
    } else if (Mode(TEXT("icondrawer"))) {
        MakeWindow(TEXT("PainterWindow"), TEXT("IconDrawer"), popup, 100, 100, 60, 60);
    } else if (Mode(TEXT("child"))) {
        // A child of another process's window.
        HWND parent = FindWindowW(TEXT("PainterWindow"), arg);
        if (!parent) return 2;
        MakeWindow(TEXT("PainterWindow"), TEXT("Child"), WS_CHILD | WS_VISIBLE, 40, 40, 80, 60,
                   parent);
    } else if (Mode(TEXT("cover"))) {
        MakeWindow(TEXT("PainterWindow"), TEXT("Back"), popup, 0, 40, 240, 200);
        MakeWindow(TEXT("PainterFront"), TEXT("Front"), popup, 40, 80, 160, 80);
    } else if (Mode(TEXT("erase"))) {
        MakeWindow(TEXT("PainterFront"), TEXT("Erased"), popup, 0, 40, 100, 100);
    } else {
        MakeWindow(TEXT("PainterWindow"), arg[0] ? arg : g_mode, popup, 0, 40, 240, 200);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
