// Notes' command line.
#include "Argument.h"

namespace notes {

namespace {

bool IsSpace(WCHAR c) { return c == ' ' || c == '\t'; }

// The next blank-separated word of the command line.
const WCHAR* NextWord(const WCHAR* p, const WCHAR** end)
{
    while (*p && IsSpace(*p)) ++p;
    const WCHAR* q = p;
    while (*q && !IsSpace(*q)) ++q;
    *end = q;
    return p;
}

bool WordIs(const WCHAR* begin, const WCHAR* end, const WCHAR* word)
{
    while (begin < end && *word && *begin == *word) {
        ++begin;
        ++word;
    }
    return begin == end && !*word;
}

bool ParseNumber(const WCHAR* begin, const WCHAR* end, int* value)
{
    bool negative = begin < end && *begin == '-';
    if (negative) ++begin;
    if (begin == end || end - begin > 9) return false;
    int n = 0;
    for (; begin < end; ++begin) {
        if (*begin < '0' || *begin > '9') return false;
        n = n * 10 + (*begin - '0');
    }
    *value = negative ? -n : n;
    return true;
}

}  // namespace

Options ParseOptions(const WCHAR* line)
{
    Options options;
    if (!line) return options;
    const WCHAR* end;
    for (const WCHAR* word = NextWord(line, &end); word != end; word = NextWord(end, &end)) {
        if (WordIs(word, end, TEXT("-okbutton"))) {
            options.okButton = true;
        } else if (WordIs(word, end, TEXT("-exitcode"))) {
            const WCHAR* valueEnd;
            const WCHAR* value = NextWord(end, &valueEnd);
            if (ParseNumber(value, valueEnd, &options.closeExitCode)) end = valueEnd;
        }
    }
    return options;
}

}  // namespace notes
