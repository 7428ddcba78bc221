// Starting programs by shortcut or path, and the StartUp folder at boot.
#include "Launch.h"

#include <shellapi.h>
#include <shlobj.h>

#include "common/Process.h"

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

bool IsBlank(WCHAR c) { return c == ' ' || c == '\t'; }

// A command line as a shortcut holds it: the image, quoted when it has spaces, then arguments.
void SplitCommand(const std::u16string& command, std::u16string& image, std::u16string& args)
{
    size_t i = 0;
    while (i < command.size() && IsBlank(command[i])) ++i;
    size_t end;
    if (i < command.size() && command[i] == '"') {
        size_t close = command.find('"', i + 1);
        end = close == std::u16string::npos ? command.size() : close;
        image = command.substr(i + 1, end - i - 1);
        if (close != std::u16string::npos) ++end;
    } else {
        end = i;
        while (end < command.size() && !IsBlank(command[end])) ++end;
        image = command.substr(i, end - i);
    }
    while (end < command.size() && IsBlank(command[end])) ++end;
    args = command.substr(end);
}

bool Start(const std::u16string& image, const std::u16string& args)
{
    return !image.empty() && programs::StartProgram(image.c_str(), args.c_str());
}

}  // namespace

bool LaunchShortcut(LPCWSTR path)
{
    WCHAR shortcut[MAX_PATH] = {};
    WCHAR target[MAX_PATH] = {};
    std::u16string(path).substr(0, MAX_PATH - 1).copy(shortcut, MAX_PATH - 1);
    if (!SHGetShortcutTarget(shortcut, target, MAX_PATH)) return false;
    std::u16string image, args;
    SplitCommand(target, image, args);
    return Start(image, args);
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
        if (EndsWithNoCase(name, TEXT(".exe"))) {
            Start(path, {});
        } else if (EndsWithNoCase(name, TEXT(".lnk"))) {
            LaunchShortcut(path.c_str());
        }
    }
}

}  // namespace shell
