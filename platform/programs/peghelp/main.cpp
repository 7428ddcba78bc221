// Help: the help viewer. It shows an .htm file (see HtmlDocument.h for what it understands) at
// an anchor: the command line "file:NAME.htm#anchor" opens \Windows\NAME.htm with the anchor at
// the top of the window ("file:" may be left out, and an absolute CE path names a file
// elsewhere). Links are tapped to follow them, within the file or to another one beside it;
// Backspace goes back. Dragging or the Up/Down keys scroll.
//
// The window's title names the section at the top of the window: the heading above it, else
// the file's <title>, else "Help". A second start hands its argument to the running viewer,
// which opens it and comes to the front. Ctrl+Q and WM_CLOSE end the viewer.
#include <windows.h>

#include "HtmlDocument.h"
#include "common/CopyData.h"
#include "common/DragScroll.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using peghelp::Block;
using peghelp::BlockKind;
using peghelp::Document;

constexpr WCHAR kClassName[] = TEXT("PegHelp");
constexpr WCHAR kDefaultTitle[] = TEXT("Help");
constexpr WCHAR kHelpFolder[] = TEXT("\\Windows");
constexpr ULONG_PTR kOpenRequest = 0x50484C50;   // WM_COPYDATA dwData of a second start
constexpr DWORD kMaxFileBytes = 1 << 20;
constexpr DWORD kMaxArgumentBytes = 1024;
constexpr size_t kMaxHistory = 32;

enum Font { kNormal, kBold, kItalic, kBoldItalic, kHeading1, kHeading2, kHeading3, kFontCount };

struct Piece {
    int x, y, width;
    int font;
    int link;   // -1: not a link
    std::u16string text;
};

struct Rule {
    int y;
};

struct Marker {   // a list item's bullet or number
    int x, y;
    std::u16string text;
};

struct Page {
    std::u16string path;     // the file shown, "" for a message
    Document doc;
    std::vector<Piece> pieces;
    std::vector<Rule> rules;
    std::vector<Marker> markers;
    std::vector<int> blockTop;
    std::vector<int> blockHeight;
    int height = 0;
    int width = -1;          // client width the layout is for
    int scroll = 0;
};

struct Visit {
    std::u16string path;
    int scroll;
};

Page g_page;
std::vector<Visit> g_history;
HWND g_hwnd = nullptr;
HFONT g_fonts[kFontCount];
int g_fontHeight[kFontCount];
int g_scale = 1;
std::u16string g_title;
programs::DragScroll g_stylus;

// ---- Files -----------------------------------------------------------------------------------

Document Message(const std::u16string& text)
{
    Document doc;
    Block b;
    b.runs.push_back(peghelp::Run{text, false, false, -1});
    doc.blocks.push_back(std::move(b));
    return doc;
}

std::u16string FolderOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos || slash == 0 ? std::u16string(kHelpFolder)
                                                       : path.substr(0, slash);
}

// The file's text: UTF-16 with its byte-order mark, else UTF-8 (with or without one).
bool ReadText(const std::u16string& path, std::u16string* text, std::u16string* error)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = u"The help file " + path + u" could not be found.";
        return false;
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while (ok && (ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) && got > 0) {
        if (bytes.size() + got > kMaxFileBytes) {
            CloseHandle(file);
            *error = u"The help file " + path + u" is too large to show.";
            return false;
        }
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    if (!ok) {
        *error = u"The help file " + path + u" could not be read.";
        return false;
    }
    text->clear();
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            *text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        return true;
    }
    size_t skip = bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
                          uint8_t(bytes[2]) == 0xBF
                      ? 3
                      : 0;
    int length = int(bytes.size() - skip);
    if (length == 0) return true;
    int chars = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, length, nullptr, 0);
    if (chars <= 0) {
        *error = u"The help file " + path + u" is not text.";
        return false;
    }
    text->resize(size_t(chars));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, length, text->data(), chars);
    return true;
}

// ---- Layout ----------------------------------------------------------------------------------

int FontOf(const Block& b, const peghelp::Run& r)
{
    if (b.kind == BlockKind::Heading)
        return b.level <= 1 ? kHeading1 : b.level == 2 ? kHeading2 : kHeading3;
    return r.bold ? (r.italic ? kBoldItalic : kBold) : (r.italic ? kItalic : kNormal);
}

int LineHeight(int font) { return g_fontHeight[font] + 2 * g_scale; }

void Layout(HDC dc, int width)
{
    Page& p = g_page;
    p.pieces.clear();
    p.rules.clear();
    p.markers.clear();
    p.blockTop.assign(p.doc.blocks.size(), 0);
    p.blockHeight.assign(p.doc.blocks.size(), 0);
    p.width = width;
    int margin = 6 * g_scale, indentStep = 16 * g_scale;
    int right = std::max(width - margin, margin + 1);
    int y = margin;
    for (size_t bi = 0; bi < p.doc.blocks.size(); ++bi) {
        const Block& b = p.doc.blocks[bi];
        int gap = b.kind == BlockKind::Heading ? 6 : b.kind == BlockKind::ListItem ? 1 : 4;
        y += gap * g_scale;
        p.blockTop[bi] = y;
        if (b.kind == BlockKind::Rule) {
            p.rules.push_back({y + 3 * g_scale});
            y += 7 * g_scale;
            p.blockHeight[bi] = 7 * g_scale;
            continue;
        }
        int left = margin;
        int lineHeight = LineHeight(b.kind == BlockKind::Heading ? FontOf(b, {}) : kNormal);
        if (b.kind == BlockKind::ListItem) {
            left += b.level * indentStep;
            WCHAR number[16];
            if (b.ordinal > 0) wsprintfW(number, TEXT("%d."), b.ordinal);
            std::u16string marker = b.ordinal > 0 ? std::u16string(number) : u"\u2022";
            SIZE size = {};
            SelectObject(dc, g_fonts[kNormal]);
            GetTextExtentExPointW(dc, marker.c_str(), int(marker.size()), 0, nullptr, nullptr,
                                  &size);
            p.markers.push_back({left - 4 * g_scale - int(size.cx), y, marker});
        }
        int x = left;
        // A word may be made of several runs ("<b>smart</b>."): the pieces of the word being
        // laid out start at wordPiece, at wordX, and wrap to the next line together.
        size_t wordPiece = p.pieces.size();
        int wordX = x;
        bool inWord = false;   // the last run ended in the middle of a word
        for (const peghelp::Run& r : b.runs) {
            if (r.text == u"\n") {
                x = left;
                y += lineHeight;
                inWord = false;
                continue;
            }
            int font = FontOf(b, r);
            SelectObject(dc, g_fonts[font]);
            size_t pos = 0;
            while (pos < r.text.size()) {
                // A word with the spaces after it; the spaces may hang past the right edge.
                size_t wordEnd = r.text.find(u' ', pos);
                if (wordEnd == std::u16string::npos) wordEnd = r.text.size();
                size_t next = wordEnd;
                while (next < r.text.size() && r.text[next] == u' ') ++next;
                SIZE word = {}, all = {};
                GetTextExtentExPointW(dc, r.text.c_str() + pos, int(wordEnd - pos), 0, nullptr,
                                      nullptr, &word);
                GetTextExtentExPointW(dc, r.text.c_str() + pos, int(next - pos), 0, nullptr,
                                      nullptr, &all);
                bool continuing = pos == 0 && inWord && wordEnd > pos;
                if (!continuing) {
                    wordPiece = p.pieces.size();
                    wordX = x;
                }
                if (x + word.cx > right && wordX > left) {
                    // The whole word goes to the next line, its earlier runs with it.
                    int dx = left - wordX;
                    for (size_t k = wordPiece; k < p.pieces.size(); ++k) {
                        p.pieces[k].x += dx;
                        p.pieces[k].y += lineHeight;
                    }
                    x += dx;
                    y += lineHeight;
                    wordX = left;
                }
                if (wordEnd > pos)
                    p.pieces.push_back({x, y, int(word.cx), font, r.link,
                                        r.text.substr(pos, wordEnd - pos)});
                x += all.cx;
                inWord = next == r.text.size() && wordEnd == next && wordEnd > pos;
                pos = next;
            }
        }
        y += lineHeight;
        p.blockHeight[bi] = y - p.blockTop[bi];
    }
    p.height = y + margin;
}

void EnsureLayout()
{
    RECT client;
    GetClientRect(g_hwnd, &client);
    if (client.right == g_page.width) return;
    HDC dc = GetDC(g_hwnd);
    HGDIOBJ old = SelectObject(dc, g_fonts[kNormal]);
    Layout(dc, client.right);
    SelectObject(dc, old);
    ReleaseDC(g_hwnd, dc);
}

int MaxScroll()
{
    // The last line may be scrolled to the top, so that any anchor can stand there.
    return std::max(0, g_page.height - LineHeight(kNormal));
}

// ---- The title -------------------------------------------------------------------------------

void UpdateTitle()
{
    std::u16string title;
    const Page& p = g_page;
    // A heading counts from when it reaches the first line of the window.
    int firstLine = p.scroll + LineHeight(kNormal);
    for (size_t bi = 0; bi < p.doc.blocks.size() && bi < p.blockTop.size(); ++bi) {
        if (p.blockTop[bi] >= firstLine) break;
        if (p.doc.blocks[bi].kind == BlockKind::Heading) title = p.doc.BlockText(bi);
    }
    if (title.empty()) title = p.doc.title;
    if (title.empty()) title = kDefaultTitle;
    if (title != g_title) {
        g_title = title;
        SetWindowTextW(g_hwnd, title.c_str());
    }
}

void ScrollTo(int scroll)
{
    EnsureLayout();
    scroll = std::clamp(scroll, 0, MaxScroll());
    if (scroll != g_page.scroll) {
        g_page.scroll = scroll;
        InvalidateRect(g_hwnd, nullptr, FALSE);
    }
    UpdateTitle();
}

// ---- Navigation ------------------------------------------------------------------------------

void ShowAnchor(const std::u16string& anchor)
{
    EnsureLayout();
    size_t block;
    int scroll = 0;
    if (!anchor.empty() && g_page.doc.FindAnchor(anchor, &block))
        scroll = block < g_page.blockTop.size() ? g_page.blockTop[block] - 2 * g_scale
                                                : g_page.height;
    g_page.scroll = -1;   // always repaint and retitle
    ScrollTo(scroll);
}

void Load(const std::u16string& path)
{
    std::u16string text, error;
    g_page = Page{};
    g_page.path = path;
    if (path.empty()) {
        g_page.doc = Message(u"There is no help for this item.");
    } else if (ReadText(path, &text, &error)) {
        g_page.doc = peghelp::ParseHtml(text);
    } else {
        g_page.doc = Message(error);
        g_page.path.clear();
    }
}

void Remember()
{
    if (g_page.path.empty()) return;
    if (g_history.size() >= kMaxHistory) g_history.erase(g_history.begin());
    g_history.push_back({g_page.path, g_page.scroll});
}

// Opens "file:NAME.htm#anchor", "NAME.htm#anchor" or "#anchor" (in the file shown).
void Open(const std::u16string& target, bool remember)
{
    peghelp::HelpTarget t = peghelp::SplitTarget(target);
    std::u16string folder = g_page.path.empty() ? kHelpFolder : FolderOf(g_page.path);
    std::u16string path = t.file.empty() && !g_page.path.empty()
                              ? g_page.path
                              : peghelp::ResolveFile(t.file, folder);
    if (remember) Remember();
    if (path != g_page.path || path.empty()) Load(path);
    ShowAnchor(t.anchor);
}

void Back()
{
    if (g_history.empty()) return;
    Visit v = g_history.back();
    g_history.pop_back();
    if (v.path != g_page.path) Load(v.path);
    EnsureLayout();
    g_page.scroll = -1;
    ScrollTo(v.scroll);
}

void FollowLink(int link)
{
    if (link < 0 || size_t(link) >= g_page.doc.links.size()) return;
    std::u16string href = g_page.doc.links[size_t(link)];
    // Only files of the device: web and mail links have nowhere to go here.
    size_t colon = href.find(u':');
    if (colon != std::u16string::npos && _wcsnicmp(href.c_str(), TEXT("file:"), 5) != 0) return;
    Open(href, true);
}

// ---- The window ------------------------------------------------------------------------------

void Paint(HWND hwnd)
{
    EnsureLayout();
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    const Page& p = g_page;
    int top = p.scroll, bottom = p.scroll + client.bottom;
    HGDIOBJ old = SelectObject(dc, g_fonts[kNormal]);
    HBRUSH linkBrush = CreateSolidBrush(RGB(0, 0, 200));
    for (size_t i = 0; i < p.pieces.size(); ++i) {
        const Piece& piece = p.pieces[i];
        int h = LineHeight(piece.font);
        if (piece.y + h < top || piece.y > bottom) continue;
        SelectObject(dc, g_fonts[piece.font]);
        SetTextColor(dc, piece.link >= 0 ? RGB(0, 0, 200) : GetSysColor(COLOR_WINDOWTEXT));
        int y = piece.y - p.scroll;
        ExtTextOutW(dc, piece.x, y, 0, nullptr, piece.text.c_str(), UINT(piece.text.size()),
                    nullptr);
        if (piece.link >= 0) {
            // One line under a link's words, across the spaces between them.
            int end = piece.x + piece.width;
            if (i + 1 < p.pieces.size() && p.pieces[i + 1].link == piece.link &&
                p.pieces[i + 1].y == piece.y)
                end = p.pieces[i + 1].x;
            RECT underline = {piece.x, y + g_fontHeight[piece.font], end,
                              y + g_fontHeight[piece.font] + g_scale};
            FillRect(dc, &underline, linkBrush);
        }
    }
    DeleteObject(linkBrush);
    SelectObject(dc, g_fonts[kNormal]);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (const Marker& m : p.markers) {
        if (m.y + LineHeight(kNormal) < top || m.y > bottom) continue;
        ExtTextOutW(dc, m.x, m.y - p.scroll, 0, nullptr, m.text.c_str(), UINT(m.text.size()),
                    nullptr);
    }
    for (const Rule& r : p.rules) {
        RECT line = {6 * g_scale, r.y - p.scroll, client.right - 6 * g_scale,
                     r.y - p.scroll + g_scale};
        FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

int LinkAt(int x, int y)
{
    int docY = y + g_page.scroll;
    for (const Piece& piece : g_page.pieces) {
        if (piece.link < 0) continue;
        if (x >= piece.x && x < piece.x + piece.width && docY >= piece.y &&
            docY < piece.y + LineHeight(piece.font))
            return piece.link;
    }
    return -1;
}

void OnStylus(HWND hwnd, UINT msg, int x, int y)
{
    int scroll;
    switch (msg) {
    case WM_LBUTTONDOWN:
        g_stylus.Press(hwnd, y, g_page.scroll, 4 * g_scale);
        break;
    case WM_MOUSEMOVE:
        if (g_stylus.Drag(y, &scroll)) ScrollTo(scroll);
        break;
    case WM_LBUTTONUP:
        if (g_stylus.Release()) FollowLink(LinkAt(x, y));
        break;
    }
}

void OnKey(HWND hwnd, WPARAM vk)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int line = LineHeight(kNormal), page = std::max<int>(line, client.bottom - line);
    switch (vk) {
    case VK_UP: ScrollTo(g_page.scroll - line); break;
    case VK_DOWN: ScrollTo(g_page.scroll + line); break;
    case VK_PRIOR: ScrollTo(g_page.scroll - page); break;
    case VK_NEXT: ScrollTo(g_page.scroll + page); break;
    case VK_BACK: Back(); break;
    case 'Q':
        if (GetKeyState(VK_CONTROL) < 0) DestroyWindow(hwnd);
        break;
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE: {
        int top = g_page.scroll;
        g_page.width = -1;
        ScrollTo(top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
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
    case WM_KEYDOWN:
        OnKey(hwnd, wp);
        return 0;
    case WM_COPYDATA: {
        std::u16string argument;
        if (!programs::TextFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp),
                                        kOpenRequest, kMaxArgumentBytes, &argument))
            return FALSE;
        Open(argument, true);
        SetForegroundWindow(hwnd);
        return TRUE;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool HandToRunningViewer(const WCHAR* argument)
{
    HWND running = FindWindowW(kClassName, nullptr);
    if (!running) return false;
    std::u16string text(argument, wcsnlen(argument, kMaxArgumentBytes / sizeof(WCHAR) - 1));
    programs::SendTextCopyData(running, kOpenRequest, text);
    return true;
}

void CreateFonts()
{
    struct Spec { int height; bool bold, italic; };
    const Spec specs[kFontCount] = {{12, false, false}, {12, true, false}, {12, false, true},
                                    {12, true, true},   {16, true, false}, {14, true, false},
                                    {12, true, false}};
    HDC screen = GetDC(nullptr);
    for (int f = 0; f < kFontCount; ++f) {
        g_fonts[f] = programs::CreateTahomaFont(specs[f].height * g_scale,
                                                specs[f].bold ? FW_BOLD : FW_NORMAL,
                                                specs[f].italic);
        HGDIOBJ old = SelectObject(screen, g_fonts[f]);
        TEXTMETRICW tm = {};
        GetTextMetricsW(screen, &tm);
        g_fontHeight[f] = tm.tmHeight > 0 ? tm.tmHeight : specs[f].height * g_scale;
        SelectObject(screen, old);
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show)
{
    const WCHAR* argument = commandLine ? commandLine : TEXT("");
    if (HandToRunningViewer(argument)) return 0;

    g_scale = programs::ScreenScale();
    CreateFonts();

    g_hwnd = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_HELP},
                                        kDefaultTitle);
    if (!g_hwnd) return 1;
    g_title = kDefaultTitle;
    Open(argument, false);
    ShowWindow(g_hwnd, show);
    UpdateWindow(g_hwnd);
    int exitCode = programs::RunMessageLoop();
    for (HFONT f : g_fonts) DeleteObject(f);
    return exitCode;
}
