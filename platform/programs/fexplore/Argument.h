// The file explorer's command line: the folder to open.
#pragma once

#include <windows.h>

#include <string>

namespace fexplore {

// The folder as a CE path: '/' read as '\', repeated separators as one, rooted, without a
// trailing separator.
std::u16string Normalize(const WCHAR* path);

}  // namespace fexplore
