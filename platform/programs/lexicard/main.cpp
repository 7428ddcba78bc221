// Lexicard: the pocket dictionary. Its one window is the quick-lookup window, class
// "WCE_VelmoraQuickLookup": a word box with a Look Up button over the entry of the word.
//
// Other programs hand it a word in two ways:
//   - to the running dictionary, WM_COPYDATA to the quick-lookup window: dwData 0, lpData the
//     word as UTF-16 text, cbData its size in bytes with the terminating NUL; the dictionary
//     shows the word's entry and comes to the front;
//   - when starting it, the string value "StartWord" under HKEY_CURRENT_USER
//     "Software\Velmora\lexicard\settings": read at start, then deleted so that the next start
//     does not repeat it.
// The last word looked up is kept in "LastWord" of the same key and shown at a start without a
// start word. A second start hands its start word to the running dictionary and ends.
//
// The entries come from words.txt beside the program (see WordList.h for the format).
#include <windows.h>

#include "WordList.h"
#include "common/CopyData.h"
#include "common/Paint.h"
#include "common/Window.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kClassName[] = TEXT("WCE_VelmoraQuickLookup");
constexpr WCHAR kTitle[] = TEXT("Lexicard");
constexpr WCHAR kSettingsKey[] = TEXT("Software\\Velmora\\lexicard\\settings");
constexpr WCHAR kStartWordValue[] = TEXT("StartWord");
constexpr WCHAR kLastWordValue[] = TEXT("LastWord");
constexpr WCHAR kWordFile[] = TEXT("words.txt");
constexpr int kWordBox = 100;
constexpr int kLookUpButton = 101;
constexpr size_t kMaxWord = lexicard::WordList::kMaxWord;
constexpr DWORD kMaxCopyDataBytes = 4096;   // a longer WM_COPYDATA is not a word

lexicard::WordList g_words;
bool g_wordsLoaded = false;
std::u16string g_word;   // what was looked up last
HWND g_hwnd = nullptr, g_wordBox = nullptr;
HFONT g_font = nullptr, g_bold = nullptr;
int g_scale = 1;

// ---- The word list ---------------------------------------------------------------------------

std::u16string ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string folder(path, n < MAX_PATH ? n : 0);
    size_t slash = folder.find_last_of(u'\\');
    return slash == std::u16string::npos ? u"\\Windows" : folder.substr(0, slash);
}

void LoadWords()
{
    std::u16string path = ProgramFolder() + u"\\" + kWordFile;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (bytes.size() < lexicard::WordList::kMaxFileBytes &&
           ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    g_words.Parse(bytes);
    g_wordsLoaded = true;
}

// ---- The registry ----------------------------------------------------------------------------

bool ReadString(HKEY key, const WCHAR* name, std::u16string* value)
{
    WCHAR text[kMaxWord + 1] = {};
    DWORD type = 0, size = kMaxWord * sizeof(WCHAR);   // the last WCHAR stays a terminator
    LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    if (r == ERROR_MORE_DATA) {   // longer than any word: read it whole, keep the start
        std::vector<WCHAR> big(size / sizeof(WCHAR) + 1, 0);
        size = DWORD((big.size() - 1) * sizeof(WCHAR));
        r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(big.data()),
                             &size);
        if (r != ERROR_SUCCESS || type != REG_SZ) return false;
        *value = std::u16string(big.data(), wcsnlen(big.data(), big.size())).substr(0, kMaxWord);
        return true;
    }
    if (r != ERROR_SUCCESS || type != REG_SZ) return false;
    *value = std::u16string(text, wcsnlen(text, kMaxWord));
    return true;
}

// The start word, taken: it is deleted once read, whatever it holds.
std::u16string TakeStartWord()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return {};
    std::u16string word;
    ReadString(key, kStartWordValue, &word);
    RegDeleteValueW(key, kStartWordValue);
    RegCloseKey(key);
    return word;
}

std::u16string LastWord()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) return {};
    std::u16string word;
    ReadString(key, kLastWordValue, &word);
    RegCloseKey(key);
    return word;
}

void RememberWord(const std::u16string& word)
{
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kLastWordValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(word.c_str()),
                   DWORD((word.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

// ---- Looking up ------------------------------------------------------------------------------

std::u16string Trimmed(std::u16string_view s)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::u16string(s.substr(0, kMaxWord));
}

void LookUp(const std::u16string& text)
{
    g_word = Trimmed(text);
    SetWindowTextW(g_wordBox, g_word.c_str());
    if (!g_word.empty()) RememberWord(g_word);
    InvalidateRect(g_hwnd, nullptr, TRUE);
}

std::u16string WordBoxText()
{
    WCHAR text[kMaxWord + 1] = {};
    int n = GetWindowTextW(g_wordBox, text, kMaxWord + 1);
    return std::u16string(text, n > 0 ? size_t(n) : 0);
}

// The word of a WM_COPYDATA: UTF-16 text of cbData bytes, up to its first NUL.
bool WordFromCopyData(const COPYDATASTRUCT* data, std::u16string* word)
{
    return data && data->cbData >= sizeof(WCHAR) &&
           programs::TextFromCopyData(data, 0, kMaxCopyDataBytes, word);
}

// ---- The window ------------------------------------------------------------------------------

int BarHeight() { return 24 * g_scale; }

// Draws text broken into lines at blanks within the rectangle; returns the y below it.
int DrawWrapped(HDC dc, const std::u16string& text, const RECT& area, int lineHeight)
{
    int y = area.top, width = area.right - area.left;
    size_t pos = 0;
    while (pos < text.size() && y < area.bottom) {
        int fit = 0;
        SIZE size;
        GetTextExtentExPointW(dc, text.c_str() + pos, int(text.size() - pos), width, &fit,
                              nullptr, &size);
        size_t end = pos + size_t(std::max(fit, 1));
        if (end < text.size()) {
            size_t space = text.find_last_of(u' ', end);
            if (space != std::u16string::npos && space > pos && text[end] != u' ') end = space;
        }
        RECT line = {area.left, y, area.right, y + lineHeight};
        DrawTextW(dc, text.c_str() + pos, int(end - pos), &line, DT_LEFT | DT_SINGLELINE);
        y += lineHeight;
        pos = end;
        while (pos < text.size() && text[pos] == u' ') ++pos;
    }
    return y;
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    RECT client;
    HDC dc = programs::BeginWindowPaint(hwnd, &ps, &client);
    RECT bar = {0, 0, client.right, BarHeight()};   // behind the word box and the button
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    int pad = 6 * g_scale, lineHeight = 16 * g_scale;
    RECT area = {pad, BarHeight() + pad, client.right - pad, client.bottom - pad};

    HGDIOBJ old = SelectObject(dc, g_font);
    if (!g_wordsLoaded) {
        DrawWrapped(dc, u"The word list (words.txt) could not be read.", area, lineHeight);
    } else if (g_word.empty()) {
        DrawWrapped(dc, u"Type a word and tap Look Up.", area, lineHeight);
    } else if (const lexicard::Entry* e = g_words.Find(g_word)) {
        SelectObject(dc, g_bold);
        std::u16string head = e->word;
        if (!e->part.empty()) head += u" (" + e->part + u")";
        area.top = DrawWrapped(dc, head, area, lineHeight);
        SelectObject(dc, g_font);
        DrawWrapped(dc, e->definition, area, lineHeight);
    } else {
        area.top = DrawWrapped(dc, u"No entry for \u201C" + g_word + u"\u201D.", area, lineHeight);
        if (const lexicard::Entry* next = g_words.Nearest(g_word))
            DrawWrapped(dc, u"Next in the list: " + next->word, area, lineHeight);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(hwnd, &client);
        int s = g_scale, buttonWidth = 56 * s;
        g_wordBox = CreateWindowExW(0, TEXT("EDIT"), TEXT(""),
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 3 * s,
                                    3 * s, client.right - buttonWidth - 9 * s, 18 * s, hwnd,
                                    reinterpret_cast<HMENU>(kWordBox), nullptr, nullptr);
        CreateWindowExW(0, TEXT("BUTTON"), TEXT("Look Up"),
                        WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                        client.right - buttonWidth - 3 * s, 3 * s, buttonWidth, 18 * s, hwnd,
                        reinterpret_cast<HMENU>(kLookUpButton), nullptr, nullptr);
        if (!g_wordBox) return -1;
        SendMessageW(g_wordBox, EM_LIMITTEXT, kMaxWord, 0);
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        if (LOWORD(wp) == kLookUpButton && HIWORD(wp) == BN_CLICKED) LookUp(WordBoxText());
        return 0;
    case WM_COPYDATA: {
        std::u16string word;
        if (!WordFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp), &word)) return FALSE;
        LookUp(word);
        SetForegroundWindow(hwnd);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) SetFocus(g_wordBox);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A dictionary is running already: it gets the start word and the front of the screen.
bool HandToRunningDictionary(const std::u16string& startWord)
{
    HWND running = FindWindowW(kClassName, nullptr);
    if (!running) return false;
    if (!startWord.empty()) programs::SendTextCopyData(running, 0, startWord);
    SetForegroundWindow(running);
    return true;
}

// Enter in the word box looks the word up.
bool LookUpOnEnter(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || msg.hwnd != g_wordBox)
        return false;
    LookUp(WordBoxText());
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show)
{
    std::u16string startWord = Trimmed(TakeStartWord());
    if (HandToRunningDictionary(startWord)) return 0;

    g_scale = programs::ScreenScale();
    g_font = programs::CreateTahomaFont(12 * g_scale);
    g_bold = programs::CreateTahomaFont(12 * g_scale, FW_BOLD);
    LoadWords();

    g_hwnd = programs::CreateMainWindow(instance, {WindowProc, kClassName, IDI_LEXICARD}, kTitle);
    if (!g_hwnd) return 1;
    LookUp(startWord.empty() ? LastWord() : startWord);
    ShowWindow(g_hwnd, show);
    UpdateWindow(g_hwnd);
    int exitCode = programs::RunMessageLoop(LookUpOnEnter);
    DeleteObject(g_font);
    DeleteObject(g_bold);
    return exitCode;
}
