// "[-select START END] [TEXT]".
#include "common/CommandLine.h"

namespace programs {

namespace {

const WCHAR* SkipBlanks(const WCHAR* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A decimal number at p, ended by a blank or the end; p moves past it. False (p unchanged)
// when there is none.
bool ReadNumber(const WCHAR*& p, size_t* value)
{
    const WCHAR* q = p;
    size_t n = 0;
    int digits = 0;
    while (*q >= '0' && *q <= '9' && digits < 9) {
        n = n * 10 + size_t(*q++ - '0');
        ++digits;
    }
    if (!digits || (*q && *q != ' ' && *q != '\t')) return false;
    *value = n;
    p = q;
    return true;
}

}  // namespace

TextCommandLine ParseTextCommandLine(const WCHAR* line)
{
    TextCommandLine out;
    if (!line) return out;
    const WCHAR* p = SkipBlanks(line);
    if (wcsncmp(p, TEXT("-select "), 8) == 0) {
        const WCHAR* q = SkipBlanks(p + 8);
        size_t start, end;
        if (ReadNumber(q, &start) && (q = SkipBlanks(q), ReadNumber(q, &end))) {
            out.select = true;
            out.selStart = start;
            out.selEnd = end;
            p = SkipBlanks(q);
        }
    }
    out.text = p;
    return out;
}

}  // namespace programs
