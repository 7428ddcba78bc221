// Device paths as the installer accepts them: absolute CE paths that stay inside the device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wceload {

// Normalises an absolute CE path: '/' becomes '\', repeated separators collapse, "." goes and
// ".." takes back one folder. Refuses (why says how) a path that does not start at the root,
// climbs above it, is a network or device path ("\\server\x"), holds a character a CE name
// cannot (<>:"|?* or a control character), or is too long. The root itself comes back as "\".
bool NormaliseDevicePath(std::u16string_view path, std::u16string* normal, std::string* why);

// A plain file name: no folders, not "." or "..", only characters a CE name may hold.
bool IsPlainFileName(std::u16string_view name);

// "\A\B\c.txt" -> {"\A", "\A\B"}: the folders above a normalised path, outermost first.
std::vector<std::u16string> ParentFolders(const std::u16string& path);

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name);

}  // namespace wceload
