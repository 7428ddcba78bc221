// The setup library the device's installer loads while it installs or removes the program.
// After installation it opens the help and starts the program; before removal it asks the
// running program to quit; after removal it deletes what the program made at run time, which
// the installer does not know about: the auto-start shortcut and the registry key.
#include <windows.h>
#include <ce_setup.h>

#include "settings/Settings.h"
#include "settings/SettingsConstants.h"
#include "shell/ShellConstants.h"

#include <string.h>

namespace {

HINSTANCE g_instance;

// How long a send of the quit request may wait on a program that is slow to answer.
const UINT kQuitSendTimeoutMs = 5000;

const WCHAR kProgramFile[] = TEXT("dknob.exe");
const WCHAR kHelpViewer[] = TEXT("peghelp.exe");
const WCHAR kHelpIntroduction[] = TEXT("file:dknob.htm#intro");

// Started and left alone: nothing waits for it, and a failure is not reported.
void Start(LPCWSTR image, LPCWSTR commandLine)
{
    // The command line is copied: the Win32 form of the call may write to it.
    WCHAR line[MAX_PATH];
    line[0] = 0;
    if (commandLine) lstrcpynW(line, commandLine, MAX_PATH);
    CreateProcessW(image, commandLine ? line : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                   nullptr, nullptr, nullptr);
}

// The program's path in the install directory; false when it would not fit in MAX_PATH
// characters, as a cut path would name another file.
BOOL ProgramPath(LPCWSTR directory, LPWSTR path)
{
    if (!directory) directory = TEXT("");
    const size_t length = wcslen(directory);
    const BOOL separator = length > 0 && directory[length - 1] != TEXT('\\');
    const size_t fileLength = sizeof(kProgramFile) / sizeof(WCHAR) - 1;
    if (length + (separator ? 1 : 0) + fileLength >= MAX_PATH) return FALSE;
    memcpy(path, directory, length * sizeof(WCHAR));
    size_t at = length;
    if (separator) path[at++] = TEXT('\\');
    memcpy(path + at, kProgramFile, (fileLength + 1) * sizeof(WCHAR));
    return TRUE;
}

// The running program's task bar window: the child of the system taskbar named "DKTaskBar".
HWND FindTaskBarWindow()
{
    HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr);
    if (!taskbar) return nullptr;
    for (HWND child = GetWindow(taskbar, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[32];
        text[0] = 0;
        GetWindowTextW(child, text, 32);
        if (wcscmp(text, kTaskBarWindowName) == 0) return child;
    }
    return nullptr;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) g_instance = static_cast<HINSTANCE>(module);
    return TRUE;
}

SETUP_API codeINSTALL_INIT Install_Init(HWND, BOOL, BOOL, LPCWSTR)
{
    return codeINSTALL_INIT_CONTINUE;
}

SETUP_API codeINSTALL_EXIT Install_Exit(HWND, LPCWSTR pszInstallDir, WORD, WORD, WORD, WORD, WORD)
{
    Start(kHelpViewer, kHelpIntroduction);
    // If the program runs already, the new one toggles its task bar and ends.
    WCHAR program[MAX_PATH];
    if (ProgramPath(pszInstallDir, program)) Start(program, nullptr);
    return codeINSTALL_EXIT_DONE;
}

SETUP_API codeUNINSTALL_INIT Uninstall_Init(HWND, LPCWSTR)
{
    HWND bar = FindTaskBarWindow();
    if (!bar) return codeUNINSTALL_INIT_CONTINUE;
    // The program posts its quit message; give its loop time to end, then close the window if
    // it is still there.
    // A program that has stopped reading its messages cannot hold the removal up: the sends
    // give up on it, and the installer ends what is still running.
    DWORD_PTR ignored;
    SendMessageTimeoutW(bar, QuitRequestMsg, 0, 0, SMTO_ABORTIFHUNG, kQuitSendTimeoutMs, &ignored);
    Sleep(100);
    if (IsWindow(bar))
        SendMessageTimeoutW(bar, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kQuitSendTimeoutMs, &ignored);
    return codeUNINSTALL_INIT_CONTINUE;
}

SETUP_API codeUNINSTALL_EXIT Uninstall_Exit(HWND)
{
    WCHAR shortcut[MAX_PATH];
    if (StartupShortcutPath(shortcut)) DeleteFileW(shortcut);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramKey);
    return codeUNINSTALL_EXIT_DONE;
}
