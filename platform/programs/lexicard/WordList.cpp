#include "WordList.h"

#include <algorithm>

namespace lexicard {

namespace {

char16_t FoldChar(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Latin Extended-A pairs upper/lower case as even/odd, except in 0x139-0x148 and
        // 0x179-0x17E where the pairs start on odd code points.
        bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs ? (c & 1) : !(c & 1)) return char16_t(c + 1);
    }
    return c;
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\r')) s.remove_suffix(1);
    return s;
}

std::u16string Cut(std::u16string_view s, size_t limit)
{
    return std::u16string(s.substr(0, limit));
}

}  // namespace

std::u16string Fold(std::u16string_view word)
{
    std::u16string out(word);
    for (char16_t& c : out) c = FoldChar(c);
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        char32_t c;
        size_t extra;
        if (b >= 0xC2 && b <= 0xDF) { c = b & 0x1F; extra = 1; }
        else if (b >= 0xE0 && b <= 0xEF) { c = b & 0x0F; extra = 2; }
        else if (b >= 0xF0 && b <= 0xF4) { c = b & 0x07; extra = 3; }
        else {   // a continuation byte out of place, or a byte UTF-8 never uses
            out += u'\uFFFD';
            ++i;
            continue;
        }
        size_t k = 1;
        while (k <= extra && i + k < n &&
               (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            ++k;
        }
        i += k;
        if (k <= extra) {   // cut short by the end of the text or by another lead byte
            out += u'\uFFFD';
            continue;
        }
        bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
        } else if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

void WordList::Parse(std::string_view utf8)
{
    items_.clear();
    std::u16string text = FromUtf8(utf8.substr(0, kMaxFileBytes));
    std::u16string_view rest = text;
    if (!rest.empty() && rest.front() == u'\uFEFF') rest.remove_prefix(1);   // byte-order mark
    while (!rest.empty()) {
        size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == u'#') continue;
        size_t tab1 = line.find(u'\t');
        if (tab1 == std::u16string_view::npos) continue;
        size_t tab2 = line.find(u'\t', tab1 + 1);
        Entry e;
        e.word = Cut(Trim(line.substr(0, tab1)), kMaxWord);
        if (tab2 == std::u16string_view::npos) {
            e.definition = Cut(Trim(line.substr(tab1 + 1)), kMaxDefinition);
        } else {
            e.part = Cut(Trim(line.substr(tab1 + 1, tab2 - tab1 - 1)), kMaxWord);
            e.definition = Cut(Trim(line.substr(tab2 + 1)), kMaxDefinition);
        }
        if (e.word.empty()) continue;
        std::u16string key = Fold(e.word);
        items_.push_back({std::move(key), std::move(e)});
    }
    // The first of several entries for one headword wins.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    items_.erase(std::unique(items_.begin(), items_.end(),
                             [](const Item& a, const Item& b) { return a.key == b.key; }),
                 items_.end());
}

std::vector<WordList::Item>::const_iterator WordList::LowerBound(const std::u16string& key) const
{
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const Item& item, const std::u16string& k) { return item.key < k; });
}

const Entry* WordList::Find(std::u16string_view word) const
{
    std::u16string key = Fold(word);
    auto it = LowerBound(key);
    return it != items_.end() && it->key == key ? &it->entry : nullptr;
}

const Entry* WordList::Nearest(std::u16string_view word) const
{
    auto it = LowerBound(Fold(word));
    return it == items_.end() ? nullptr : &it->entry;
}

}  // namespace lexicard
