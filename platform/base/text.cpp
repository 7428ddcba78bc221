#include "base/text.h"

namespace base {

namespace {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
}

// Decodes UTF-8 (accepting encoded lone surrogates). Each maximal invalid subpart becomes one
// U+FFFD; *invalid is set if that happened.
std::u16string Decode(std::string_view s, bool* invalid)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out += static_cast<char16_t>(b0);
            ++i;
            continue;
        }
        int need;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the first continuation byte
        char32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;  // shorter forms are overlong
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F;  // nothing above U+10FFFF
        } else {
            out += kReplacementChar;
            *invalid = true;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= s.size()) {
                ok = false;
                break;
            }
            unsigned char b = static_cast<unsigned char>(s[j]);
            if (b < lo || b > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            out += kReplacementChar;
            *invalid = true;
            i = j;  // resume at the byte that did not fit
            continue;
        }
        AppendUtf16(out, cp);
        i = j;
    }
    return out;
}

bool InRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }
bool Even(char16_t c) { return (c & 1) == 0; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else {
            AppendUtf8(out, c);  // lone surrogates get their own 3-byte form
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    bool invalid = false;
    return Decode(text, &invalid);
}

std::optional<std::u16string> DecodeUtf8Strict(std::string_view text)
{
    bool invalid = false;
    std::u16string out = Decode(text, &invalid);
    if (invalid)
        return std::nullopt;
    return out;
}

char16_t ToLower(char16_t c)
{
    if (c < 0x80)
        return InRange(c, u'A', u'Z') ? char16_t(c + 32) : c;
    if (c < 0x100)
        return InRange(c, 0xC0, 0xDE) && c != 0xD7 ? char16_t(c + 32) : c;
    if (c < 0x180) {  // Latin Extended-A
        if ((InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177)) &&
            Even(c))
            return c + 1;
        if ((InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) && !Even(c))
            return c + 1;
        if (c == 0x178)
            return 0xFF;
        return c;
    }
    if (InRange(c, 0x370, 0x3FF)) {  // Greek
        if (c == 0x386)
            return 0x3AC;
        if (InRange(c, 0x388, 0x38A))
            return c + 37;
        if (c == 0x38C)
            return 0x3CC;
        if (InRange(c, 0x38E, 0x38F))
            return c + 63;
        if (InRange(c, 0x391, 0x3A1) || InRange(c, 0x3A3, 0x3AB))
            return c + 32;
        if ((InRange(c, 0x370, 0x373) || InRange(c, 0x376, 0x377) || InRange(c, 0x3D8, 0x3EF)) &&
            Even(c))
            return c + 1;
        if (c == 0x3F7 || c == 0x3FA)
            return c + 1;
        return c;
    }
    if (InRange(c, 0x400, 0x52F)) {  // Cyrillic and Cyrillic Supplement
        if (InRange(c, 0x400, 0x40F))
            return c + 80;
        if (InRange(c, 0x410, 0x42F))
            return c + 32;
        if ((InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F)) &&
            Even(c))
            return c + 1;
        if (c == 0x4C0)
            return 0x4CF;
        if (InRange(c, 0x4C1, 0x4CE) && !Even(c))
            return c + 1;
        return c;
    }
    return c;
}

char16_t ToUpper(char16_t c)
{
    if (c < 0x80)
        return InRange(c, u'a', u'z') ? char16_t(c - 32) : c;
    if (c < 0x100) {
        if (InRange(c, 0xE0, 0xFE) && c != 0xF7)
            return c - 32;
        if (c == 0xFF)
            return 0x178;
        if (c == 0xB5)
            return 0x39C;
        return c;
    }
    if (c < 0x180) {
        if ((InRange(c, 0x101, 0x12F) || InRange(c, 0x133, 0x137) || InRange(c, 0x14B, 0x177)) &&
            !Even(c))
            return c - 1;
        if ((InRange(c, 0x13A, 0x148) || InRange(c, 0x17A, 0x17E)) && Even(c))
            return c - 1;
        return c;
    }
    if (InRange(c, 0x370, 0x3FF)) {
        if (c == 0x3AC)
            return 0x386;
        if (InRange(c, 0x3AD, 0x3AF))
            return c - 37;
        if (c == 0x3CC)
            return 0x38C;
        if (InRange(c, 0x3CD, 0x3CE))
            return c - 63;
        if (c == 0x3C2)
            return 0x3A3;
        if (InRange(c, 0x3B1, 0x3C1) || InRange(c, 0x3C3, 0x3CB))
            return c - 32;
        if ((InRange(c, 0x370, 0x373) || InRange(c, 0x376, 0x377) || InRange(c, 0x3D8, 0x3EF)) &&
            !Even(c))
            return c - 1;
        if (c == 0x3F8 || c == 0x3FB)
            return c - 1;
        return c;
    }
    if (InRange(c, 0x400, 0x52F)) {
        if (InRange(c, 0x450, 0x45F))
            return c - 80;
        if (InRange(c, 0x430, 0x44F))
            return c - 32;
        if ((InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F)) &&
            !Even(c))
            return c - 1;
        if (c == 0x4CF)
            return 0x4C0;
        if (InRange(c, 0x4C1, 0x4CE) && Even(c))
            return c - 1;
        return c;
    }
    return c;
}

bool IsUpper(char16_t c) { return ToLower(c) != c || c == 0x130; }

bool IsLower(char16_t c)
{
    // Lowercase letters that have no single uppercase partner still count as lowercase.
    switch (c) {
    case 0xDF: case 0x131: case 0x138: case 0x149: case 0x17F: case 0x390: case 0x3B0:
        return true;
    }
    return ToUpper(c) != c;
}

char16_t FoldCase(char16_t c)
{
    if (c == 0x3C2)
        return 0x3C3;
    if (c == 0xB5)
        return 0x3BC;
    return ToLower(c);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::u16string FoldedKey(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = FoldCase(c);
    return out;
}

std::u16string ToLower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = ToLower(c);
    return out;
}

std::u16string ToUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = ToUpper(c);
    return out;
}

}  // namespace base
