// File Explorer: browses the device's folders. Its window has the class "Explore", like the
// real explorer's, and the title "File Explorer". The first row shows the folder; below come
// its sub-folders, then its files, each sorted by name. A tap on a folder opens it, on "Up" goes
// to the parent; a tap on a program or shortcut starts it and on an .htm file opens it in Help.
// Dragging scrolls a long folder. The explorer stays open until it gets WM_CLOSE (the shell's
// corner tap only moves it behind the other programs); it has no Ctrl+Q.
//
// The command line, when given, is the folder to show first; the default is "\My Documents".
#include <windows.h>
#include <shellapi.h>

#include "common/DragScroll.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "Argument.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kClassName[] = TEXT("Explore");
constexpr WCHAR kTitle[] = TEXT("File Explorer");
constexpr WCHAR kStartFolder[] = TEXT("\\My Documents");
constexpr size_t kMaxEntries = 1000;   // a folder shows at most this many entries

struct Entry {
    std::u16string name;
    bool folder = false;
    bool up = false;   // the row that leads to the parent folder
    DWORD size = 0;
};

struct Explorer {
    std::u16string folder;   // "\" or "\A\B", no trailing backslash
    std::vector<Entry> entries;   // "Up" first when the folder has a parent
    int scroll = 0;           // pixels the list is scrolled by
    programs::DragScroll stylus;
} g;

int g_scale = 1;
HFONT g_font = nullptr, g_bold = nullptr;
HWND g_hwnd = nullptr;

int RowHeight() { return 18 * g_scale; }
int HeaderHeight() { return 20 * g_scale; }

bool IsRoot(const std::u16string& folder) { return folder == u"\\"; }

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    return IsRoot(folder) ? u"\\" + name : folder + u"\\" + name;
}

std::u16string Parent(const std::u16string& folder)
{
    size_t slash = folder.find_last_of(u'\\');
    return slash == 0 || slash == std::u16string::npos ? u"\\" : folder.substr(0, slash);
}

// A folder path in the explorer's form: leading backslash, no trailing one, no empty parts.

void Load(const std::u16string& folder)
{
    g.folder = folder;
    g.entries.clear();
    g.scroll = 0;
    std::vector<Entry> folders, files;
    WIN32_FIND_DATAW data;
    std::u16string pattern = Join(folder, u"*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            Entry e;
            e.name = data.cFileName;
            if (e.name == u"." || e.name == u"..") continue;
            e.folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            e.size = data.nFileSizeLow;
            (e.folder ? folders : files).push_back(std::move(e));
        } while (folders.size() + files.size() < kMaxEntries && FindNextFileW(find, &data));
        FindClose(find);
    }
    auto byName = [](const Entry& a, const Entry& b) {
        return _wcsicmp(a.name.c_str(), b.name.c_str()) < 0;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    if (!IsRoot(folder)) g.entries.push_back({u"Up", true, true, 0});
    g.entries.insert(g.entries.end(), folders.begin(), folders.end());
    g.entries.insert(g.entries.end(), files.begin(), files.end());
}

void DrawGlyph(HDC dc, int x, int y, bool folder)
{
    int s = g_scale;
    RECT r = folder ? RECT{x, y + 3 * s, x + 12 * s, y + 11 * s}
                    : RECT{x + 2 * s, y + 1 * s, x + 10 * s, y + 12 * s};
    HBRUSH fill = CreateSolidBrush(folder ? RGB(240, 200, 80) : RGB(255, 255, 255));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    int pad = 4 * g_scale;

    HGDIOBJ old = SelectObject(dc, g_font);
    for (size_t i = 0; i < g.entries.size(); ++i) {
        int top = HeaderHeight() + int(i) * RowHeight() - g.scroll;
        if (top + RowHeight() <= HeaderHeight()) continue;
        if (top >= client.bottom) break;
        const Entry& e = g.entries[i];
        DrawGlyph(dc, pad, top + 2 * g_scale, e.folder);
        RECT name = {pad + 16 * g_scale, top, client.right - pad, top + RowHeight()};
        DrawTextW(dc, e.name.c_str(), -1, &name, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        if (!e.folder) {
            WCHAR size[16];
            wsprintfW(size, TEXT("%uK"), unsigned((e.size + 1023) / 1024));
            DrawTextW(dc, size, -1, &name, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        }
    }
    // The folder's row stays on top of the scrolled list.
    RECT header = {0, 0, client.right, HeaderHeight()};
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, g_bold);
    RECT label = {pad, 0, client.right - pad, HeaderHeight()};
    DrawTextW(dc, g.folder.c_str(), -1, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void Open(Entry e)   // a copy: opening a folder reloads the list
{
    if (e.folder) {
        Load(e.up ? Parent(g.folder) : Join(g.folder, e.name));
        InvalidateRect(g_hwnd, nullptr, FALSE);
        return;
    }
    // Programs run, shortcuts lead to their targets, documents open with their program.
    std::u16string path = Join(g.folder, e.name);
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof info;
    info.hwnd = g_hwnd;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
}

int MaxScroll(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int content = int(g.entries.size()) * RowHeight();
    return std::max(0, content - int(client.bottom - HeaderHeight()));
}

void OnStylus(HWND hwnd, UINT msg, int x, int y)
{
    int scroll;
    switch (msg) {
    case WM_LBUTTONDOWN:
        g.stylus.Press(hwnd, y, g.scroll, 4 * g_scale);
        break;
    case WM_MOUSEMOVE:
        if (g.stylus.Drag(y, &scroll)) {
            g.scroll = std::clamp(scroll, 0, MaxScroll(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_LBUTTONUP: {
        if (!g.stylus.Release() || y < HeaderHeight()) break;
        int row = (y - HeaderHeight() + g.scroll) / RowHeight();
        if (row >= 0 && row < int(g.entries.size())) Open(g.entries[size_t(row)]);
        break;
    }
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        OnStylus(hwnd, msg, short(LOWORD(lp)), short(HIWORD(lp)));
        return 0;
    case WM_ACTIVATE:
        // Coming back to the front shows the folder as it is now.
        if (LOWORD(wp) != WA_INACTIVE) {
            int scroll = g.scroll;
            Load(g.folder);
            g.scroll = std::min(scroll, MaxScroll(hwnd));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show)
{
    g_scale = programs::ScreenScale();
    g_font = programs::CreateTahomaFont(12 * g_scale);
    g_bold = programs::CreateTahomaFont(12 * g_scale, FW_BOLD);

    std::u16string start =
        fexplore::Normalize(commandLine && *commandLine ? commandLine : kStartFolder);
    DWORD attributes = GetFileAttributesW(start.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        start = u"\\";
    Load(start);

    g_hwnd = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_EXPLORE}, kTitle);
    if (!g_hwnd) return 1;
    ShowWindow(g_hwnd, show);
    UpdateWindow(g_hwnd);
    int exitCode = programs::RunMessageLoop();
    DeleteObject(g_font);
    DeleteObject(g_bold);
    return exitCode;
}
