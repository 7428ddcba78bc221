// The icons of an executable or library, read from its file without loading it: what the shell
// needs to show a program's icon. Not an SDK header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace coredll {

// The embedded .res of a device file (a CE path), read through the file API. Sets the last
// error when it fails (the file API's error, or ERROR_RESOURCE_DATA_NOT_FOUND). readFailed, when
// given, tells a file that could not be opened or read whole from one that holds no resources.
std::optional<std::vector<uint8_t>> ReadImageResources(LPCWSTR cePath, bool* readFailed = nullptr);

// An icon of the asked size from a device image's icon group: iconId < 0 names group -iconId,
// iconId >= 0 is an index among its groups as IconGroups numbers them. The icon is a global
// handle the caller destroys. readFailed as for ReadImageResources.
HICON LoadImageIcon(LPCWSTR cePath, int iconId, int cx, int cy, bool* readFailed = nullptr);

}  // namespace coredll
