// The Start menu, built afresh from the folders each time it opens, so that installed and
// removed programs show at once.
#include "StartMenu.h"

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Launch.h"

namespace shell {

namespace {

constexpr UINT kToday = 1;
constexpr UINT kFirstShortcut = 100;
constexpr size_t kMaxItems = 200;   // a menu no screen can show ends there

struct Item {
    std::u16string name;   // shown without ".lnk"
    std::u16string path;
};

WCHAR Fold(WCHAR c) { return c >= 'A' && c <= 'Z' ? WCHAR(c - 'A' + 'a') : c; }

bool IsShortcut(const std::u16string& name)
{
    static const std::u16string ext = TEXT(".lnk");
    if (name.size() <= ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (Fold(name[name.size() - ext.size() + i]) != ext[i]) return false;
    return true;
}

// The shortcuts of one folder, by name.
std::vector<Item> Shortcuts(int csidl)
{
    std::vector<Item> items;
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(nullptr, folder, csidl, FALSE)) return items;
    std::u16string base = folder;
    base += TEXT("\\");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + TEXT("*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return items;
    do {
        std::u16string name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsShortcut(name))
            items.push_back({name.substr(0, name.size() - 4), base + name});
    } while (items.size() < kMaxItems && FindNextFileW(search, &found));
    FindClose(search);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(),
                                            b.name.end(),
                                            [](WCHAR x, WCHAR y) { return Fold(x) < Fold(y); });
    });
    return items;
}

}  // namespace

void ShowStartMenu(HWND owner, int x, int y)
{
    std::vector<Item> items = Shortcuts(CSIDL_STARTMENU);
    std::vector<Item> programs = Shortcuts(CSIDL_PROGRAMS);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, kToday, TEXT("Today"));
    size_t topLevel = items.size();
    items.insert(items.end(), programs.begin(), programs.end());
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == topLevel || (i == 0 && topLevel > 0)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kFirstShortcut + i, items[i].name.c_str());
    }
    UINT chosen = UINT(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, x, y,
                                        owner, nullptr));
    DestroyMenu(menu);
    if (chosen == kToday) {
        if (HWND desktop = GetDesktopWindow()) SetForegroundWindow(desktop);
    } else if (chosen >= kFirstShortcut && chosen - kFirstShortcut < items.size()) {
        LaunchShortcut(items[chosen - kFirstShortcut].path.c_str());
    }
}

}  // namespace shell
