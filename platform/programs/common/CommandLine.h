// The command line of the programs that open with a text, part of it selected:
// "[-select START END] [TEXT]", TEXT being the rest of the line.
#pragma once

#include <windows.h>

#include <string>

namespace programs {

struct TextCommandLine {
    std::u16string text;   // empty when the line gives none
    bool select = false;
    size_t selStart = 0, selEnd = 0;   // in characters, as given (not ordered or clamped)
};

// A -select without two numbers of at most 9 digits is taken as the start of TEXT.
TextCommandLine ParseTextCommandLine(const WCHAR* line);

}  // namespace programs
