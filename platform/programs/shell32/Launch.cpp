// Starting programs by shortcut or path, and the StartUp folder at boot.
#include "Launch.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace shell {

namespace {

WCHAR Fold(WCHAR c) { return c >= 'A' && c <= 'Z' ? WCHAR(c - 'A' + 'a') : c; }

bool LessNoCase(const std::u16string& a, const std::u16string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](WCHAR x, WCHAR y) { return Fold(x) < Fold(y); });
}

bool EndsWithNoCase(const std::u16string& name, const std::u16string& ext)
{
    if (name.size() < ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (Fold(name[name.size() - ext.size() + i]) != Fold(ext[i])) return false;
    return true;
}

}  // namespace

bool LaunchShortcut(LPCWSTR path)
{
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof info;
    info.lpFile = path;
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info) != FALSE;
}

void LaunchStartUp()
{
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE)) return;
    std::u16string base = folder;
    if (base.empty() || base.back() != '\\') base += TEXT("\\");

    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + TEXT("*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), LessNoCase);

    for (const std::u16string& name : names) {
        std::u16string path = base + name;
        // Programs and shortcuts start; documents there stay closed.
        if (EndsWithNoCase(name, TEXT(".exe")) || EndsWithNoCase(name, TEXT(".lnk")))
            LaunchShortcut(path.c_str());
    }
}

}  // namespace shell
