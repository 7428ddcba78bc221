// Special folders: SHGetSpecialFolderPath with the Pocket PC's folder layout.
#include "shell/shell_internal.h"

namespace {

struct SpecialFolder {
    int csidl;
    const char16_t* path;
};

// CSIDL values are the platform's; the paths are where a Pocket PC keeps those folders.
constexpr SpecialFolder kFolders[] = {
    {0x0002, u"\\Windows\\Start Menu\\Programs"},   // CSIDL_PROGRAMS
    {0x0005, u"\\My Documents"},                     // CSIDL_PERSONAL
    {0x0006, u"\\Windows\\Favorites"},               // CSIDL_FAVORITES
    {0x0007, u"\\Windows\\StartUp"},                 // CSIDL_STARTUP
    {0x0008, u"\\Windows\\Recent"},                  // CSIDL_RECENT
    {0x000B, u"\\Windows\\Start Menu"},              // CSIDL_STARTMENU
    {0x0010, u"\\Windows\\Desktop"},                 // CSIDL_DESKTOPDIRECTORY
    {0x0014, u"\\Windows\\Fonts"},                   // CSIDL_FONTS
    {0x001A, u"\\Application Data"},                 // CSIDL_APPDATA
    {0x0024, u"\\Windows"},                          // CSIDL_WINDOWS
    {0x0026, u"\\Program Files"},                    // CSIDL_PROGRAM_FILES
};

constexpr int kFlagCreate = 0x8000;   // CSIDL_FLAG_CREATE

// Creates the folder and any missing folder above it.
bool CreateFolderPath(const std::u16string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\') continue;
        std::u16string part = path.substr(0, i);
        DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return false;
            }
            continue;
        }
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

}  // namespace

extern "C" {

BOOL WINAPI SHGetSpecialFolderPath(HWND, LPWSTR lpszPath, int nFolder, BOOL fCreate)
{
    if (!lpszPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpszPath[0] = 0;
    if (nFolder & kFlagCreate) fCreate = TRUE;
    int csidl = nFolder & ~kFlagCreate;
    const SpecialFolder* folder = nullptr;
    for (const SpecialFolder& f : kFolders)
        if (f.csidl == csidl) folder = &f;
    if (!folder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string path = folder->path;
    if (fCreate && !CreateFolderPath(path)) return FALSE;
    // The caller's buffer holds MAX_PATH characters; every path above fits.
    path.copy(lpszPath, path.size());
    lpszPath[path.size()] = 0;
    return TRUE;
}

}  // extern "C"
