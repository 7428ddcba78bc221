/*
 * Converts text between UTF-8 bytes and UTF-16 units, and trims, splits and case-folds UTF-16
 * text. Decoding refuses malformed input as a whole, while encoding takes any input and writes
 * U+FFFD for a unit it cannot express. The form for messages rewrites control characters first and
 * then goes through the same encoder. Comparison and folding share one per-character rule, so two
 * texts are the same exactly when their folded forms are equal.
 */
#include "Text.h"

namespace wceload {

std::optional<std::u16string> DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int extra;
        // least is the smallest code point that needs this many bytes; a result below it is an
        // overlong form, such as C0 80 for U+0000.
        char32_t code, least;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            least = 0x10000;
        } else
            return std::nullopt;
        // i + extra is the index of the last continuation byte, so it must lie inside the input
        // before the loop reads up to it.
        if (i + size_t(extra) >= bytes.size()) return std::nullopt;  // truncated
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // E2 82 AC passes as 0x20AC: the lead gives 2, then 0x82, then 0x20AC, which is above
        // least (0x800) and no surrogate.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The length test comes before text[i + 1] is read; a high surrogate at the very end
        // therefore falls to the next branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Each byte becomes one unit without decoding, so the input must be ASCII.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Narrow(std::u16string_view text)
{
    if (!HoldsControlCharacter(text)) return EncodeUtf8(text);
    std::u16string shown;
    for (char16_t c : text) {
        if (c < 0x20) {
            shown += u'^';
            // A tab (9) becomes "^I"; as c is below 0x20, the letter stays between '@' and '_'.
            shown += char16_t(u'@' + c);
        } else {
            shown += c;
        }
    }
    return EncodeUtf8(shown);
}

bool HoldsControlCharacter(std::u16string_view text)
{
    for (char16_t c : text)
        if (c < 0x20) return true;
    return false;
}

std::u16string Trim(std::u16string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::vector<std::u16string> SplitFields(std::u16string_view text, char16_t separator, size_t count)
{
    std::vector<std::u16string> fields;
    size_t start = 0;
    // Stopping one field short leaves the rest for the last one: "a,b,c,d" with count 3 gives "a",
    // "b" and "c,d". A count of 0 or 1 gives the whole text as one field, so the result is never
    // empty.
    while (fields.size() + 1 < count) {
        size_t at = text.find(separator, start);
        if (at == std::u16string_view::npos) break;
        fields.push_back(Trim(text.substr(start, at - start)));
        start = at + 1;
    }
    fields.push_back(Trim(text.substr(start)));
    return fields;
}

char16_t FoldChar(char16_t c)
{
    // Only ASCII and Latin-1 capitals fold; other characters, Greek or Cyrillic for instance, must
    // match exactly.
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    // Latin-1 capitals, without the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
    return c;
}

bool SameText(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one unit to one unit, so texts of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

std::u16string Folded(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = FoldChar(c);
    return out;
}

}  // namespace wceload
