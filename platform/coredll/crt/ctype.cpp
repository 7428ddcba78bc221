// Character classes and case mapping with the platform's masks.
//
// Case covers ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic (the mappings the device's
// registry and file names use too). Letters without case in the scripts a Pocket PC shows
// (Hebrew, Arabic, Thai, CJK, kana, Hangul) are letters for _ALPHA.
#include "crt_internal.h"

#include "base/text.h"

PPC_CRT_ANCHOR(__ppc_crt_ctype);

namespace coredll::crt {

namespace {

bool In(WCHAR c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

bool IsUncasedLetter(WCHAR c)
{
    switch (c) {
    case 0xAA: case 0xBA: return true;
    }
    return In(c, 0x180, 0x2AF)                               // Latin Extended-B, IPA
           || In(c, 0x386, 0x386) || In(c, 0x388, 0x3F5)     // Greek
           || In(c, 0x3F7, 0x3FF) || In(c, 0x400, 0x481)     // Cyrillic
           || In(c, 0x48A, 0x52F) || In(c, 0x531, 0x556)     // Armenian
           || In(c, 0x561, 0x587) || In(c, 0x5D0, 0x5EA)     // Hebrew
           || In(c, 0x620, 0x64A) || In(c, 0x671, 0x6D3)     // Arabic
           || In(c, 0xE01, 0xE30) || In(c, 0x1E00, 0x1FBC)   // Thai, Latin/Greek additional
           || In(c, 0x3041, 0x3096) || In(c, 0x30A1, 0x30FA) // kana
           || In(c, 0x3400, 0x4DBF) || In(c, 0x4E00, 0x9FFF) // CJK
           || In(c, 0xAC00, 0xD7A3) || In(c, 0xF900, 0xFAFF) // Hangul, CJK compatibility
           || In(c, 0xFF21, 0xFF3A) || In(c, 0xFF41, 0xFF5A) // fullwidth Latin
           || In(c, 0xFF66, 0xFF9F);                         // halfwidth kana
}

bool IsSpace(WCHAR c)
{
    return In(c, 0x09, 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           In(c, 0x2000, 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsBlank(WCHAR c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || In(c, 0x2000, 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsDigit(WCHAR c)
{
    return In(c, '0', '9') || In(c, 0x660, 0x669) || In(c, 0x6F0, 0x6F9) || In(c, 0x966, 0x96F) ||
           In(c, 0xFF10, 0xFF19);
}

}  // namespace

WORD Classify(WCHAR c)
{
    if (c < 0x20 || In(c, 0x7F, 0x9F)) {
        WORD bits = _CONTROL;
        if (IsSpace(c)) bits |= _SPACE;
        if (IsBlank(c)) bits |= _BLANK;
        return bits;
    }
    if (IsSpace(c)) return WORD(_SPACE | (IsBlank(c) ? _BLANK : 0));
    if (IsDigit(c)) return WORD(_DIGIT | (c <= '9' ? _HEX : 0));
    if (base::IsUpper(c)) return WORD(_UPPER | 0x100 | (In(c, 'A', 'F') ? _HEX : 0));
    if (base::IsLower(c)) return WORD(_LOWER | 0x100 | (In(c, 'a', 'f') ? _HEX : 0));
    if (IsUncasedLetter(c)) return 0x100;
    // Combining marks, surrogates, private use and the non-characters have no class.
    if (In(c, 0x300, 0x36F) || In(c, 0xD800, 0xF8FF) || c >= 0xFFFE) return 0;
    return _PUNCT;
}

}  // namespace coredll::crt

using coredll::crt::Classify;

namespace {
constexpr int kPrintable = _UPPER | _LOWER | _DIGIT | _PUNCT | 0x100;
bool InRange(int c) { return c >= 0 && c <= 0xFFFF; }
}  // namespace

WCHAR towlower(WCHAR c) { return base::ToLower(c); }
WCHAR towupper(WCHAR c) { return base::ToUpper(c); }
int towlower(int c) { return InRange(c) ? base::ToLower(char16_t(c)) : c; }
int towupper(int c) { return InRange(c) ? base::ToUpper(char16_t(c)) : c; }

int iswctype(WCHAR c, int mask) { return Classify(c) & mask; }
int iswctype(int c, int mask) { return InRange(c) ? Classify(WCHAR(c)) & mask : 0; }
int iswctype(unsigned int c, int mask) { return c <= 0xFFFF ? Classify(WCHAR(c)) & mask : 0; }

int iswalpha(WCHAR c) { return Classify(c) & _ALPHA; }
int iswupper(WCHAR c) { return Classify(c) & _UPPER; }
int iswlower(WCHAR c) { return Classify(c) & _LOWER; }
int iswdigit(WCHAR c) { return Classify(c) & _DIGIT; }
int iswxdigit(WCHAR c) { return Classify(c) & _HEX; }
int iswspace(WCHAR c) { return Classify(c) & _SPACE; }
int iswpunct(WCHAR c) { return Classify(c) & _PUNCT; }
int iswcntrl(WCHAR c) { return Classify(c) & _CONTROL; }
int iswalnum(WCHAR c) { return Classify(c) & (_ALPHA | _DIGIT); }
int iswprint(WCHAR c)
{
    WORD bits = Classify(c);
    return !(bits & _CONTROL) && (bits & (kPrintable | _SPACE));
}
int iswgraph(WCHAR c) { return Classify(c) & kPrintable; }

int iswalpha(int c) { return iswctype(c, _ALPHA); }
int iswupper(int c) { return iswctype(c, _UPPER); }
int iswlower(int c) { return iswctype(c, _LOWER); }
int iswdigit(int c) { return iswctype(c, _DIGIT); }
int iswxdigit(int c) { return iswctype(c, _HEX); }
int iswspace(int c) { return iswctype(c, _SPACE); }
int iswpunct(int c) { return iswctype(c, _PUNCT); }
int iswcntrl(int c) { return iswctype(c, _CONTROL); }
int iswalnum(int c) { return iswctype(c, _ALPHA | _DIGIT); }
int iswprint(int c) { return InRange(c) && iswprint(WCHAR(c)); }
int iswgraph(int c) { return iswctype(c, kPrintable); }

// ---- Win32 character functions ------------------------------------------------------------------
extern "C" {

BOOL WINAPI IsCharAlphaW(WCHAR ch) { return (Classify(ch) & _ALPHA) != 0; }
BOOL WINAPI IsCharAlphaNumericW(WCHAR ch) { return (Classify(ch) & (_ALPHA | _DIGIT)) != 0; }
BOOL WINAPI IsCharUpperW(WCHAR ch) { return (Classify(ch) & _UPPER) != 0; }
BOOL WINAPI IsCharLowerW(WCHAR ch) { return (Classify(ch) & _LOWER) != 0; }

}  // extern "C"
