// Shortcuts: SHCreateShortcut and SHGetShortcutTarget on CE's text .lnk files.
#include "shell/shell_internal.h"

#include <vector>

#include "base/text.h"

using namespace coredll;

namespace coredll {

std::optional<Shortcut> ReadShortcutFile(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // One byte more than a shortcut may hold tells an oversized file from a full one.
    std::vector<uint8_t> bytes(kMaxShortcutFileBytes + 1);
    DWORD total = 0;
    bool ok = true;
    while (total < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + total, DWORD(bytes.size() - total), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        total += got;
    }
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        return std::nullopt;
    }
    bytes.resize(total);
    auto shortcut = ParseShortcut(bytes);
    if (!shortcut) SetLastError(ERROR_BAD_FORMAT);
    return shortcut;
}

bool HasExtension(std::u16string_view path, std::u16string_view ext)
{
    size_t slash = path.find_last_of(u'\\');
    size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return false;
    return base::EqualsNoCase(path.substr(dot), ext);
}

std::u16string ResolveImagePath(const std::u16string& image)
{
    if (image.empty()) return image;
    std::u16string path = image[0] == u'\\' ? image : u"\\Windows\\" + image;
    size_t slash = path.find_last_of(u'\\');
    if (path.find(u'.', slash) == std::u16string::npos &&
        GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW((path + u".exe").c_str()) != INVALID_FILE_ATTRIBUTES)
        path += u".exe";
    return path;
}

}  // namespace coredll

extern "C" {

DWORD WINAPI SHCreateShortcut(LPWSTR szShortcut, LPWSTR szTarget)
{
    if (!szShortcut || !*szShortcut || !szTarget) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string target = szTarget;
    if (target.empty() || target.size() > kMaxShortcutTarget) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The target is written as given: a caller quotes a path with spaces, as on CE.
    std::string text = FormatShortcut(target);
    // CREATE_NEW: an existing shortcut is an error and is left as it was.
    HANDLE file = CreateFileW(szShortcut, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
              written == text.size();
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(szShortcut);   // never leave a torn shortcut behind
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SHGetShortcutTarget(LPWSTR szShortcut, LPWSTR szTarget, int cbMax)
{
    if (!szShortcut || !szTarget || cbMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto shortcut = ReadShortcutFile(szShortcut);
    if (!shortcut) return FALSE;
    // As on CE, the target comes back as stored, quotes and arguments included. A target that
    // does not fit is refused rather than cut, since a cut path names another file.
    if (shortcut->command.size() >= size_t(cbMax)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    shortcut->command.copy(szTarget, shortcut->command.size());
    szTarget[shortcut->command.size()] = 0;
    return TRUE;
}

}  // extern "C"
