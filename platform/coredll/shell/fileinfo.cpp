// SHGetFileInfo: the icon and display name of a file, for the shell and for task lists.
//
// An executable or library shows its first icon group; a shortcut the icon it names after '?',
// else the icon of its target. Other files and folders have no icon here.
#include "shell/image_resources.h"
#include "shell/shell_internal.h"

#include "base/text.h"

using namespace coredll;

namespace {

constexpr UINT kSupportedFlags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_DISPLAYNAME;

bool IsImage(const std::u16string& path)
{
    return HasExtension(path, u".exe") || HasExtension(path, u".dll");
}

HICON IconOf(std::u16string path, int cx, int cy)
{
    for (int hop = 0; hop <= kMaxShortcutHops; ++hop) {
        if (IsImage(path)) return LoadImageIcon(path.c_str(), 0, cx, cy);
        if (!HasExtension(path, u".lnk")) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        auto shortcut = ReadShortcutFile(path.c_str());
        if (!shortcut) return nullptr;
        if (!shortcut->iconModule.empty())
            return LoadImageIcon(ResolveImagePath(shortcut->iconModule).c_str(), shortcut->iconId,
                                 cx, cy);
        path = ResolveImagePath(SplitCommand(shortcut->command).image);
    }
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
}

// The name the shell shows: the file name, without ".lnk" for a shortcut.
std::u16string DisplayName(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'\\');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (HasExtension(name, u".lnk")) name.resize(name.size() - 4);
    return name;
}

}  // namespace

extern "C" {

DWORD_PTR WINAPI SHGetFileInfo(LPCWSTR pszPath, DWORD, SHFILEINFO* psfi, UINT, UINT uFlags)
{
    if (!pszPath || !*pszPath || !psfi || (uFlags & ~kSupportedFlags)) {
        SetLastError(uFlags & ~kSupportedFlags ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path = pszPath;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    HICON icon = nullptr;
    if (uFlags & SHGFI_ICON) {
        bool small = uFlags & SHGFI_SMALLICON;
        int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
        int cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
        icon = IconOf(path, cx, cy);
        if (!icon) return 0;
    }
    if (uFlags & SHGFI_ICON) {
        psfi->hIcon = icon;
        psfi->iIcon = 0;
    }
    if (uFlags & SHGFI_DISPLAYNAME) {
        std::u16string name = DisplayName(path).substr(0, MAX_PATH - 1);
        name.copy(psfi->szDisplayName, name.size());
        psfi->szDisplayName[name.size()] = 0;
    }
    return 1;
}

}  // extern "C"
