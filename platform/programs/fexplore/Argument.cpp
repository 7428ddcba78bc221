// The file explorer's command line.
#include "Argument.h"

namespace fexplore {

std::u16string Normalize(const WCHAR* path)
{
    std::u16string out;
    for (const WCHAR* p = path; *p; ++p) {
        WCHAR c = *p == '/' ? WCHAR('\\') : *p;
        if (c == '\\' && (out.empty() || out.back() == '\\')) {
            if (out.empty()) out += c;
            continue;
        }
        out += c;
    }
    if (out.empty() || out[0] != '\\') out.insert(out.begin(), u'\\');
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace fexplore
