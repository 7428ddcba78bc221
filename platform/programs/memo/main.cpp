// Memo: a small text editor. One window, "Memo", filled by a multi-line edit control. The
// editing keys work as in any CE editor: Ctrl+C copies the selection to the clipboard as
// CF_UNICODETEXT, Ctrl+X cuts, Ctrl+V pastes, Ctrl+A selects everything. Ctrl+Q and WM_CLOSE
// end the program.
//
// Command line: [-select START END] [TEXT]. TEXT (the rest of the line) is the starting text;
// START and END select part of it, in characters.
#include <windows.h>

#include "common/Clipboard.h"
#include "common/CommandLine.h"
#include "common/Window.h"
#include "resource.h"

#include <string>

namespace {

constexpr WCHAR kClassName[] = TEXT("MemoWindow");
constexpr WCHAR kTitle[] = TEXT("Memo");
constexpr int kEditId = 100;

HWND g_frame = nullptr;
HWND g_edit = nullptr;

// The edit control's selection as text.
std::u16string SelectedText()
{
    DWORD start = 0, end = 0;
    SendMessageW(g_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    int length = GetWindowTextLengthW(g_edit);
    std::u16string text(size_t(length) + 1, u'\0');
    length = GetWindowTextW(g_edit, text.data(), length + 1);
    text.resize(size_t(length > 0 ? length : 0));
    if (start > end) { DWORD t = start; start = end; end = t; }
    if (end > text.size()) end = DWORD(text.size());
    if (start > end) start = end;
    return text.substr(start, end - start);
}

bool CopySelection()
{
    std::u16string text = SelectedText();
    if (text.empty()) return false;   // nothing selected: the clipboard keeps what it has
    return programs::SetClipboardText(g_frame, text);
}

void Paste()
{
    if (!OpenClipboard(g_frame)) return;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        // The clipboard's memory may lack a terminator: copy no further than its size.
        const WCHAR* text = static_cast<const WCHAR*>(data);
        size_t chars = LocalSize(data) / sizeof(WCHAR);
        std::u16string copy(text, wcsnlen(text, chars));
        SendMessageW(g_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(copy.c_str()));
    }
    CloseClipboard();
}

// The editor's own keys, seen before the edit control gets them. True when handled.
bool HandleEditorKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
    switch (msg.wParam) {
    case 'C':
        CopySelection();
        return true;
    case 'X':
        if (CopySelection())
            SendMessageW(g_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(TEXT("")));
        return true;
    case 'V':
        Paste();
        return true;
    case 'A':
        SendMessageW(g_edit, EM_SETSEL, 0, -1);
        return true;
    case 'Q':
        DestroyWindow(g_frame);
        return true;
    }
    return false;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(hwnd, &client);
        g_edit = CreateWindowExW(0, TEXT("EDIT"), TEXT(""),
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                     ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                                 0, 0, client.right, client.bottom, hwnd,
                                 reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
        return g_edit ? 0 : -1;
    }
    case WM_SIZE:
        MoveWindow(g_edit, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) SetFocus(g_edit);
        return 0;
    case WM_SETFOCUS:
        SetFocus(g_edit);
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
    programs::TextCommandLine options = programs::ParseTextCommandLine(commandLine);

    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    g_frame = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_MEMO, white},
                                         kTitle);
    if (!g_frame) return 1;
    SetWindowTextW(g_edit, options.text.c_str());
    if (options.select)
        SendMessageW(g_edit, EM_SETSEL, options.selStart, options.selEnd);
    ShowWindow(g_frame, show);
    UpdateWindow(g_frame);
    SetFocus(g_edit);
    return programs::RunMessageLoop(
        [](const MSG& msg) { return msg.hwnd == g_edit && HandleEditorKey(msg); });
}
