// Forms: a document viewer whose page is a window of class "ASFORM" inside the program's frame.
// The page shows read-only text; a tap selects the word under the stylus and a drag extends the
// selection word by word. The page does not take Ctrl+C: it copies its selection to the
// clipboard (CF_UNICODETEXT) on its two copy commands, WM_COMMAND 5022 (Edit › Copy) and
// 22202 with notification code 1 (the copy accelerator). Ctrl+Q and WM_CLOSE end the program.
//
// Command line: [-select START END] [TEXT]. TEXT (the rest of the line) replaces the sample
// page; START and END select part of it, in characters.
#include <windows.h>

#include "common/Clipboard.h"
#include "common/CommandLine.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kFrameClass[] = TEXT("FormsFrame");
constexpr WCHAR kPageClass[] = TEXT("ASFORM");
constexpr WCHAR kTitle[] = TEXT("Forms");
constexpr WCHAR kSample[] =
    TEXT("Inspection form. The pump in bay four was checked on arrival; the pressure gauge ")
    TEXT("read normal and the seals showed no wear. Tap a word to select it.");
constexpr UINT kCmdCopy = 5022;
constexpr UINT kCmdCopyAccelerator = 22202;

struct Line {
    size_t start, end;   // characters [start, end) of the text, without the breaking space
};

struct Page {
    std::u16string text;
    size_t selStart = 0, selEnd = 0;   // selStart <= selEnd
    size_t anchorStart = 0, anchorEnd = 0;   // the word a drag started on
    bool dragging = false;
    std::vector<Line> lines;
    int lineHeight = 16;
    int margin = 4;
    int layoutWidth = -1;   // client width the lines were broken for
    HFONT font = nullptr;
};

Page g_page;
HWND g_frame = nullptr;
int g_scale = 1;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

int TextWidth(HDC dc, const char16_t* s, size_t n)
{
    SIZE size = {};
    GetTextExtentExPointW(dc, s, int(n), 0, nullptr, nullptr, &size);
    return size.cx;
}

// Breaks the text into lines as wide as the page, at blanks where possible; again only when
// the page's width has changed.
void Layout(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right == g_page.layoutWidth) return;
    g_page.layoutWidth = client.right;
    g_page.lines.clear();
    int width = std::max<int>(1, client.right - 2 * g_page.margin);
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, g_page.font);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    g_page.lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const std::u16string& t = g_page.text;
    size_t pos = 0;
    while (pos < t.size()) {
        size_t end = pos;
        size_t lastBreak = std::u16string::npos;
        while (end < t.size() && t[end] != u'\n') {
            if (TextWidth(dc, t.c_str() + pos, end - pos + 1) > width && end > pos) break;
            if (IsBlank(t[end])) lastBreak = end;
            ++end;
        }
        if (end < t.size() && t[end] != u'\n' && lastBreak != std::u16string::npos &&
            lastBreak > pos)
            end = lastBreak;
        g_page.lines.push_back({pos, end});
        pos = end;
        if (pos < t.size() && IsBlank(t[pos])) ++pos;   // the break itself is not drawn
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

void DrawRun(HDC dc, int x, int y, size_t from, size_t to, bool selected)
{
    if (from >= to) return;
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (selected) {
        RECT r = {x, y, x + TextWidth(dc, g_page.text.c_str() + from, to - from),
                  y + g_page.lineHeight};
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    ExtTextOutW(dc, x, y, 0, nullptr, g_page.text.c_str() + from, UINT(to - from), nullptr);
}

void Paint(HWND hwnd)
{
    Layout(hwnd);
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    HGDIOBJ old = SelectObject(dc, g_page.font);
    int y = g_page.margin;
    for (const Line& line : g_page.lines) {
        int x = g_page.margin;
        size_t a = std::clamp(g_page.selStart, line.start, line.end);
        size_t b = std::clamp(g_page.selEnd, line.start, line.end);
        const char16_t* s = g_page.text.c_str();
        DrawRun(dc, x, y, line.start, a, false);
        x += TextWidth(dc, s + line.start, a - line.start);
        DrawRun(dc, x, y, a, b, true);
        x += TextWidth(dc, s + a, b - a);
        DrawRun(dc, x, y, b, line.end, false);
        y += g_page.lineHeight;
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// The character under a point of the page, or npos when the point is below the text.
size_t CharAt(HWND hwnd, int x, int y)
{
    Layout(hwnd);
    if (y < g_page.margin || g_page.lines.empty()) return std::u16string::npos;
    size_t row = size_t((y - g_page.margin) / g_page.lineHeight);
    if (row >= g_page.lines.size()) return std::u16string::npos;
    const Line& line = g_page.lines[row];
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, g_page.font);
    size_t i = line.start;
    while (i < line.end) {
        int right = g_page.margin + TextWidth(dc, g_page.text.c_str() + line.start,
                                              i + 1 - line.start);
        if (x < right) break;
        ++i;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return i < line.end ? i : (line.end > line.start ? line.end - 1 : line.start);
}

void WordAt(size_t i, size_t* start, size_t* end)
{
    const std::u16string& t = g_page.text;
    *start = *end = i;
    if (i >= t.size() || IsBlank(t[i])) return;
    while (*start > 0 && !IsBlank(t[*start - 1])) --*start;
    while (*end < t.size() && !IsBlank(t[*end])) ++*end;
}

void Select(HWND hwnd, size_t start, size_t end)
{
    g_page.selStart = std::min(start, end);
    g_page.selEnd = std::max(start, end);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void OnStylus(HWND hwnd, UINT msg, int x, int y)
{
    if (msg == WM_LBUTTONUP) {
        g_page.dragging = false;
        ReleaseCapture();
        return;
    }
    if (msg == WM_MOUSEMOVE && !g_page.dragging) return;
    size_t i = CharAt(hwnd, x, y);
    if (i == std::u16string::npos) {
        if (msg == WM_LBUTTONDOWN) Select(hwnd, 0, 0);
        return;
    }
    size_t start, end;
    WordAt(i, &start, &end);
    if (msg == WM_LBUTTONDOWN) {
        g_page.dragging = true;
        g_page.anchorStart = start;
        g_page.anchorEnd = end;
        SetCapture(hwnd);
        Select(hwnd, start, end);
    } else {
        Select(hwnd, std::min(start, g_page.anchorStart), std::max(end, g_page.anchorEnd));
    }
}

void CopySelection(HWND owner)
{
    if (g_page.selEnd <= g_page.selStart) return;
    programs::SetClipboardText(
        owner, g_page.text.substr(g_page.selStart, g_page.selEnd - g_page.selStart));
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        Layout(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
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
    case WM_COMMAND:
        if (LOWORD(wp) == kCmdCopy || (LOWORD(wp) == kCmdCopyAccelerator && HIWORD(wp) == 1))
            CopySelection(hwnd);
        return 0;
    case WM_KEYDOWN:
        if (wp == 'Q' && GetKeyState(VK_CONTROL) < 0) DestroyWindow(g_frame);
        return 0;   // no other keys: Ctrl+C is not a copy here
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(hwnd, &client);
        HWND page = CreateWindowExW(0, kPageClass, TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0,
                                    client.right, client.bottom, hwnd, nullptr, nullptr, nullptr);
        return page ? 0 : -1;
    }
    case WM_SIZE:
        if (HWND page = GetWindow(hwnd, GW_CHILD))
            MoveWindow(page, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
        if (msg == WM_SETFOCUS || LOWORD(wp) != WA_INACTIVE)
            if (HWND page = GetWindow(hwnd, GW_CHILD)) SetFocus(page);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void ParseCommandLine(const WCHAR* line)
{
    programs::TextCommandLine options = programs::ParseTextCommandLine(line);
    g_page.text = options.text.empty() ? kSample : options.text;
    if (options.select) {
        size_t start = options.selStart, end = options.selEnd;
        g_page.selStart = std::min({start, end, g_page.text.size()});
        g_page.selEnd = std::min(std::max(start, end), g_page.text.size());
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show)
{
    ParseCommandLine(commandLine);
    g_scale = programs::ScreenScale();
    g_page.margin = 4 * g_scale;
    g_page.font = programs::CreateTahomaFont(12 * g_scale);

    if (!programs::RegisterWindowClass(instance, {PageProc, kPageClass})) return 1;
    g_frame = programs::CreateMainWindow(instance, {FrameProc, kFrameClass, IDI_FORMS}, kTitle);
    if (!g_frame) return 1;
    ShowWindow(g_frame, show);
    UpdateWindow(g_frame);
    int exitCode = programs::RunMessageLoop();
    if (g_page.font) DeleteObject(g_page.font);
    return exitCode;
}
