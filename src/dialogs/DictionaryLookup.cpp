#include "dialogs/DictionaryLookup.h"

#include "dialogs/DialogsConstants.h"
#include "settings/SettingsConstants.h"
#include "shell/AppState.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

BOOL IsLetter(WCHAR c)
{
    return iswctype(c, _UPPER | _LOWER | _ALPHA) != 0;
}

void PressKey(BYTE key, DWORD flags)
{
    keybd_event(key, static_cast<BYTE>(MapVirtualKeyW(key, 0)), flags, 0);
}

void WriteString(HKEY root, LPCWSTR keyName, LPCWSTR valueName, LPCWSTR text)
{
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(root, keyName, 0, nullptr, 0, 0, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

// Where the running dictionary was started from, for starting it when it is not running.
void RecordDictionaryPath(HWND dictionary)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(dictionary, &processId);
    HANDLE process = OpenProcess(0, FALSE, processId);
    if (!process) return;
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(process), path, MAX_PATH);
    // A path that filled the buffer may have been cut: it would name another file.
    if (length > 0 && length < MAX_PATH) {
        path[length] = 0;
        WriteString(HKEY_CURRENT_USER, kProgramKey, kDictionaryValue, path);
    }
    CloseHandle(process);
}

// A copy of the text up to its end or the end of its block, whichever comes first; null when
// there is no memory for it.
WCHAR* DuplicateText(const WCHAR* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length]) ++length;
    WCHAR* copy = static_cast<WCHAR*>(malloc((length + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    memcpy(copy, text, length * sizeof(WCHAR));
    copy[length] = 0;
    return copy;
}

void TellUser(LPCWSTR text)
{
    MessageBoxW(GetForegroundWindow(), text, kLookupTitle, MB_OK);
}

}  // namespace

void TrimToWord(LPCWSTR text, LPWSTR word)
{
    while (*text && !IsLetter(*text)) ++text;
    size_t length = wcslen(text);
    while (length > 0 && !IsLetter(text[length - 1])) --length;
    if (length > kMaxLookupWord) length = kMaxLookupWord;
    memcpy(word, text, length * sizeof(WCHAR));
    word[length] = 0;
}

void DictionaryLookup()
{
    CopySelection(GetForegroundWindow(), TRUE);

    if (!OpenClipboard(AppState.taskBarWindow.Handle())) {
        HandToDictionary(nullptr);
        return;
    }
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const WCHAR* text = static_cast<const WCHAR*>(data);
    // Another program put the text there: it is read only within its block, ended or not.
    const size_t capacity = data ? LocalSize(data) / sizeof(WCHAR) : 0;
    if (!text || capacity == 0 || !text[0]) {
        CloseClipboard();
        HandToDictionary(nullptr);
        return;
    }
    WCHAR* copy = DuplicateText(text, capacity);
    CloseClipboard();
    if (!copy) return;

    WCHAR word[kMaxLookupWord + 1];
    TrimToWord(copy, word);
    free(copy);
    HandToDictionary(word[0] ? word : nullptr);
}

// The keys go to the foreground program, which copies while the walk goes on; each window
// visited gives it another 10 ms before the clipboard is read.
BOOL CopySelection(HWND window, BOOL top)
{
    if (!IsWindow(window)) return FALSE;

    if (top) {
        SetForegroundWindow(window);
        PressKey(VK_CONTROL, 0);
        PressKey('C', 0);
        PressKey('C', KEYEVENTF_KEYUP);
        PressKey(VK_CONTROL, KEYEVENTF_KEYUP);
    }

    // A window gone since IsWindow must not pass for the last one's class.
    if (!GetClassNameW(window, AppState.className, 128)) AppState.className[0] = 0;
    if (_wcsicmp(AppState.className, kFormsPageClass) == 0) {
        DWORD_PTR ignored;
        SendMessageTimeoutW(window, WM_COMMAND, kFormsCopyCommand, 0, SMTO_ABORTIFHUNG,
                            kPeerSendTimeoutMs, &ignored);
        SendMessageTimeoutW(window, WM_COMMAND, kFormsCopyAccelerator, 0, SMTO_ABORTIFHUNG,
                            kPeerSendTimeoutMs, &ignored);
    }

    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        CopySelection(child, FALSE);

    Sleep(10);
    return TRUE;
}

void HandToDictionary(LPCWSTR word)
{
    HWND dictionary = FindWindowW(kQuickLookupClass, nullptr);
    if (dictionary) {
        if (word) {
            COPYDATASTRUCT data;
            data.dwData = 0;
            data.cbData = static_cast<DWORD>((wcslen(word) + 1) * sizeof(WCHAR));
            data.lpData = const_cast<LPWSTR>(word);
            // A hung dictionary must not freeze the bar: the send gives up on it.
            DWORD_PTR ignored;
            SendMessageTimeoutW(dictionary, WM_COPYDATA,
                                reinterpret_cast<WPARAM>(AppState.smartButton.Handle()),
                                reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                kPeerSendTimeoutMs, &ignored);
        } else {
            SetForegroundWindow(dictionary);
        }
        if (AppState.dictionaryPathPending) {
            RecordDictionaryPath(dictionary);
            AppState.dictionaryPathPending = FALSE;
        }
        return;
    }

    WCHAR path[MAX_PATH];
    if (ReadDictionaryPath(path)) {
        if (word) WriteString(HKEY_CURRENT_USER, kDictionarySettingsKey, kStartWordValue, word);
        if (CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                           nullptr))
            return;
        TellUser(kDictionaryNotStarted);
    } else {
        TellUser(kDictionaryNotLocated);
    }
    AppState.dictionaryPathPending = TRUE;
}

// The value is written by this program, but anything may have replaced it: it is read only
// within the buffer, and a text that does not end there is no path.
BOOL ReadDictionaryPath(LPWSTR path)
{
    path[0] = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, 0, &key) != ERROR_SUCCESS) return FALSE;
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    LONG result = RegQueryValueExW(key, kDictionaryValue, nullptr, &type,
                                   reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        path[0] = 0;
        return FALSE;
    }
    size_t stored = size / sizeof(WCHAR);
    if (stored > MAX_PATH) stored = MAX_PATH;
    size_t length = 0;
    while (length < stored && path[length]) ++length;
    if (length >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    path[length] = 0;
    return TRUE;
}
