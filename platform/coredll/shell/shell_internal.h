// What the shell area's files share. Not an SDK header.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <string_view>

#include "shell/shortcut_text.h"

namespace coredll {

// Reads and parses a shortcut file; on failure the last error is set (the file API's error, or
// ERROR_BAD_FORMAT for a file that is not a shortcut).
std::optional<Shortcut> ReadShortcutFile(LPCWSTR path);

// The device path a shortcut's command or icon module names: absolute paths as they are, bare
// names in \Windows, as CreateProcessW resolves images. ".exe" is added to an image without
// an extension when only that file exists.
std::u16string ResolveImagePath(const std::u16string& image);

// Whether the path's last name ends in ext (".lnk"), in any case.
bool HasExtension(std::u16string_view path, std::u16string_view ext);

// A shortcut to a shortcut to ...: following them ends after this many.
constexpr int kMaxShortcutHops = 4;

}  // namespace coredll
