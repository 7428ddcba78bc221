// A device program that calls the installed setup library's Install_Exit as the installer does,
// with the install directory the test chooses:
//
//   dksetupcall call DIR     Install_Exit(no window, DIR, 0, 0, 0, 0, 0) of
//                            \Windows\AppMgr\Deft Knob.dll; DIR is the rest of the line and may
//                            be empty. Exit code 0, or 2 when the library or export is missing.
//
// Without "call" it does nothing and ends with 0: copied as dknob.exe, it shows which path the
// library started.
#include <windows.h>
#include <ce_setup.h>

#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    const WCHAR* line = commandLine ? commandLine : TEXT("");
    if (wcsncmp(line, TEXT("call"), 4) != 0) return 0;
    const WCHAR* directory = line[4] == TEXT(' ') ? line + 5 : line + 4;

    HMODULE library = LoadLibraryW(TEXT("\\Windows\\AppMgr\\Deft Knob.dll"));
    if (!library) return 2;
    auto installExit = reinterpret_cast<pfnINSTALL_EXIT>(
        reinterpret_cast<void*>(GetProcAddressW(library, szINSTALL_EXIT)));
    if (!installExit) return 2;
    int result = installExit(nullptr, directory, 0, 0, 0, 0, 0);
    FreeLibrary(library);
    return result;
}
