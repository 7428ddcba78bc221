// Notes' command line: "-exitcode N" and "-okbutton", anything else ignored.
#pragma once

#include <windows.h>

namespace notes {

struct Options {
    int closeExitCode = 0;
    bool okButton = false;
};

Options ParseOptions(const WCHAR* line);

}  // namespace notes
