#include "HtmlDocument.h"

#include <algorithm>

namespace peghelp {

namespace {

constexpr size_t kMaxTagName = 16;
constexpr size_t kMaxTitle = 128;
constexpr size_t kMaxReference = 10;   // characters between '&' and ';'

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}
bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view s, size_t at, std::u16string_view prefix)
{
    if (s.size() - std::min(at, s.size()) < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (Lower(s[at + k]) != prefix[k]) return false;
    return true;
}

void AppendCodePoint(std::u16string& out, unsigned long c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out += u'\uFFFD';
    } else if (c >= 0x10000) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

// Decodes the character reference at s[i] == '&'. On success appends it, moves i past the ';'
// and returns true; otherwise leaves both alone.
bool DecodeReference(std::u16string_view s, size_t& i, std::u16string& out)
{
    size_t semi = i + 1;
    while (semi < s.size() && semi - i <= kMaxReference && s[semi] != u';') ++semi;
    if (semi >= s.size() || s[semi] != u';' || semi == i + 1) return false;
    std::u16string_view name = s.substr(i + 1, semi - i - 1);
    if (name[0] == u'#') {
        bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        size_t k = hex ? 2 : 1;
        if (k >= name.size()) return false;
        unsigned long value = 0;
        for (; k < name.size(); ++k) {
            char16_t c = name[k];
            int digit = IsDigit(c) ? c - u'0'
                      : hex && Lower(c) >= u'a' && Lower(c) <= u'f' ? Lower(c) - u'a' + 10
                      : -1;
            if (digit < 0) return false;
            value = value * (hex ? 16 : 10) + unsigned(digit);
            if (value > 0x10FFFF) value = 0x110000;   // stays out of range, never overflows
        }
        AppendCodePoint(out, value);
    } else {
        static const struct { std::u16string_view name; char16_t c; } kNamed[] = {
            {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
            {u"nbsp", u'\u00A0'}, {u"copy", u'\u00A9'}, {u"reg", u'\u00AE'},
            {u"mdash", u'\u2014'}, {u"ndash", u'\u2013'}, {u"hellip", u'\u2026'},
        };
        auto it = std::find_if(std::begin(kNamed), std::end(kNamed),
                               [&](const auto& n) { return n.name == name; });
        if (it == std::end(kNamed)) return false;
        out += it->c;
    }
    i = semi + 1;
    return true;
}

std::u16string DecodeText(std::u16string_view s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == u'&' && DecodeReference(s, i, out)) continue;
        out += s[i++];
    }
    return out;
}

struct Tag {
    std::u16string name;   // lower case, cut to kMaxTagName
    bool end = false;
    bool hasHref = false;
    std::u16string href, anchorName, id;
};

class Parser {
public:
    explicit Parser(std::u16string_view s) : s_(s) {}

    Document Parse()
    {
        while (i_ < s_.size() && !full_) {
            char16_t c = s_[i_];
            if (c == u'<' && ParseMarkup()) continue;
            if (c == u'&') {
                std::u16string decoded;
                if (DecodeReference(s_, i_, decoded)) {
                    Text(decoded);
                    continue;
                }
            }
            Text(std::u16string_view(&s_[i_], 1));
            ++i_;
        }
        CloseBlock();
        for (Anchor& a : doc_.anchors) a.block = std::min(a.block, doc_.blocks.size());
        return std::move(doc_);
    }

private:
    // ---- blocks and runs

    void CloseBlock()
    {
        if (cur_ >= 0) {
            Block& b = doc_.blocks[size_t(cur_)];
            while (!b.runs.empty() && b.runs.back().text == u"\n") b.runs.pop_back();
            if (b.kind == BlockKind::Paragraph && b.runs.empty()) doc_.blocks.pop_back();
        }
        cur_ = -1;
        space_ = false;
    }

    bool OpenBlock(BlockKind kind, int level, int ordinal)
    {
        CloseBlock();
        if (doc_.blocks.size() >= kMaxBlocks) {
            full_ = true;
            return false;
        }
        Block b;
        b.kind = kind;
        b.level = level;
        b.ordinal = ordinal;
        doc_.blocks.push_back(std::move(b));
        cur_ = int(doc_.blocks.size() - 1);
        return true;
    }

    Block* Current()
    {
        if (cur_ < 0 && !OpenBlock(BlockKind::Paragraph, 0, 0)) return nullptr;
        return &doc_.blocks[size_t(cur_)];
    }

    void Append(Block& b, char16_t c)
    {
        bool bold = bold_ > 0, italic = italic_ > 0;
        if (b.runs.empty() || b.runs.back().bold != bold || b.runs.back().italic != italic ||
            b.runs.back().link != link_ || b.runs.back().text == u"\n")
            b.runs.push_back(Run{u"", bold, italic, link_});
        b.runs.back().text += c;
    }

    void Text(std::u16string_view text)
    {
        if (inHead_ && !inTitle_) return;
        for (char16_t c : text) {
            if (inTitle_) {
                if (IsSpace(c)) c = u' ';
                if (doc_.title.size() < kMaxTitle && !(c == u' ' && (doc_.title.empty() ||
                                                                     doc_.title.back() == u' ')))
                    doc_.title += c;
                continue;
            }
            if (IsSpace(c)) {
                space_ = true;
                continue;
            }
            Block* b = Current();
            if (!b) return;
            // A space between words belongs to the text before it (a link does not start
            // with one).
            bool lineStart = b->runs.empty() || b->runs.back().text == u"\n";
            if (space_ && !lineStart) b->runs.back().text += u' ';
            space_ = false;
            Append(*b, c);
        }
    }

    void Break()
    {
        if (inHead_) return;
        Block* b = Current();
        if (!b) return;
        b->runs.push_back(Run{u"\n", false, false, -1});
        space_ = false;
    }

    void AddAnchor(const std::u16string& name)
    {
        if (name.empty()) return;
        size_t at = cur_ >= 0 ? size_t(cur_) : doc_.blocks.size();
        doc_.anchors.push_back({name.substr(0, kMaxNameLength), at});
    }

    // ---- markup

    // At s_[i_] == '<'. Returns false when the '<' is plain text.
    bool ParseMarkup()
    {
        if (StartsWithNoCase(s_, i_, u"<!--")) {
            size_t close = s_.find(u"-->", i_ + 4);
            i_ = close == std::u16string_view::npos ? s_.size() : close + 3;
            return true;
        }
        if (i_ + 1 < s_.size() && (s_[i_ + 1] == u'!' || s_[i_ + 1] == u'?')) {
            size_t close = s_.find(u'>', i_ + 2);
            i_ = close == std::u16string_view::npos ? s_.size() : close + 1;
            return true;
        }
        Tag tag;
        size_t k = i_ + 1;
        if (k < s_.size() && s_[k] == u'/') {
            tag.end = true;
            ++k;
        }
        if (k >= s_.size() || !IsAlpha(s_[k])) return false;
        while (k < s_.size() && (IsAlpha(s_[k]) || IsDigit(s_[k]))) {
            if (tag.name.size() < kMaxTagName) tag.name += Lower(s_[k]);
            ++k;
        }
        if (!ParseAttributes(k, tag)) {   // the file ends inside the tag: drop it
            i_ = s_.size();
            return true;
        }
        i_ = k;
        if (tag.end) EndTag(tag); else StartTag(tag);
        return true;
    }

    // Reads attributes up to and past the closing '>'; false when the input ends first.
    bool ParseAttributes(size_t& k, Tag& tag)
    {
        while (true) {
            while (k < s_.size() && (IsSpace(s_[k]) || s_[k] == u'/')) ++k;
            if (k >= s_.size()) return false;
            if (s_[k] == u'>') {
                ++k;
                return true;
            }
            std::u16string name;
            while (k < s_.size() && !IsSpace(s_[k]) && s_[k] != u'=' && s_[k] != u'>' &&
                   s_[k] != u'/') {
                if (name.size() < kMaxTagName) name += Lower(s_[k]);
                ++k;
            }
            if (name.empty()) {   // a stray '=' or quote: skip it
                ++k;
                continue;
            }
            while (k < s_.size() && IsSpace(s_[k])) ++k;
            std::u16string_view value;
            if (k < s_.size() && s_[k] == u'=') {
                ++k;
                while (k < s_.size() && IsSpace(s_[k])) ++k;
                if (k >= s_.size()) return false;
                if (s_[k] == u'"' || s_[k] == u'\'') {
                    char16_t quote = s_[k++];
                    size_t close = s_.find(quote, k);
                    if (close == std::u16string_view::npos) return false;
                    value = s_.substr(k, close - k);
                    k = close + 1;
                } else {
                    size_t begin = k;
                    while (k < s_.size() && !IsSpace(s_[k]) && s_[k] != u'>') ++k;
                    value = s_.substr(begin, k - begin);
                }
            }
            if (name == u"href") {
                tag.hasHref = true;
                tag.href = DecodeText(value.substr(0, 4 * kMaxNameLength));
            } else if (name == u"name") {
                tag.anchorName = DecodeText(value.substr(0, 4 * kMaxNameLength));
            } else if (name == u"id") {
                tag.id = DecodeText(value.substr(0, 4 * kMaxNameLength));
            }
        }
    }

    static int HeadingLevel(const std::u16string& name)
    {
        if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6')
            return name[1] - u'0';
        return 0;
    }

    void StartTag(const Tag& tag)
    {
        const std::u16string& n = tag.name;
        if (int level = HeadingLevel(n)) {
            OpenBlock(BlockKind::Heading, level, 0);
        } else if (n == u"p" || n == u"div") {
            CloseBlock();
        } else if (n == u"br") {
            Break();
        } else if (n == u"hr") {
            if (OpenBlock(BlockKind::Rule, 0, 0)) CloseBlock();
        } else if (n == u"ul" || n == u"ol") {
            CloseBlock();
            lists_.push_back({n == u"ol", 0});
        } else if (n == u"li") {
            int depth = std::clamp(int(lists_.size()), 1, kMaxListDepth);
            int ordinal = !lists_.empty() && lists_.back().ordered ? ++lists_.back().counter : 0;
            OpenBlock(BlockKind::ListItem, depth, ordinal);
        } else if (n == u"a") {
            if (tag.hasHref) {
                doc_.links.push_back(tag.href);
                link_ = int(doc_.links.size() - 1);
            }
            AddAnchor(tag.anchorName);
        } else if (n == u"b" || n == u"strong") {
            ++bold_;
        } else if (n == u"i" || n == u"em") {
            ++italic_;
        } else if (n == u"title") {
            inTitle_ = true;
        } else if (n == u"head") {
            inHead_ = true;
        } else if (n == u"body") {
            inHead_ = false;
        } else if (n == u"script" || n == u"style") {
            SkipRawText(n);
            return;
        }
        AddAnchor(tag.id);
    }

    void EndTag(const Tag& tag)
    {
        const std::u16string& n = tag.name;
        if (HeadingLevel(n) || n == u"p" || n == u"div" || n == u"li") {
            CloseBlock();
        } else if (n == u"ul" || n == u"ol") {
            CloseBlock();
            if (!lists_.empty()) lists_.pop_back();
        } else if (n == u"a") {
            link_ = -1;
        } else if (n == u"b" || n == u"strong") {
            bold_ = std::max(0, bold_ - 1);
        } else if (n == u"i" || n == u"em") {
            italic_ = std::max(0, italic_ - 1);
        } else if (n == u"title") {
            inTitle_ = false;
            while (!doc_.title.empty() && doc_.title.back() == u' ') doc_.title.pop_back();
        } else if (n == u"head") {
            inHead_ = inTitle_ = false;
        }
    }

    // Script and style content is not HTML: skip to its end tag.
    void SkipRawText(const std::u16string& name)
    {
        std::u16string close = u"</" + name;
        size_t k = i_;
        while (k < s_.size() && !StartsWithNoCase(s_, k, close)) ++k;
        size_t gt = k < s_.size() ? s_.find(u'>', k) : std::u16string_view::npos;
        i_ = gt == std::u16string_view::npos ? s_.size() : gt + 1;
    }

    struct List {
        bool ordered;
        int counter;
    };

    std::u16string_view s_;
    size_t i_ = 0;
    Document doc_;
    int cur_ = -1;
    bool space_ = false;
    bool full_ = false;
    int bold_ = 0, italic_ = 0, link_ = -1;
    bool inTitle_ = false, inHead_ = false;
    std::vector<List> lists_;
};

bool HasDotDot(const std::u16string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = path.size();
        if (path.compare(start, end - start, u"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool Document::FindAnchor(std::u16string_view name, size_t* block) const
{
    for (const Anchor& a : anchors) {
        if (a.name == name) {
            *block = a.block;
            return true;
        }
    }
    return false;
}

std::u16string Document::BlockText(size_t block) const
{
    std::u16string text;
    if (block >= blocks.size()) return text;
    for (const Run& r : blocks[block].runs) text += r.text == u"\n" ? u" " : r.text;
    return text;
}

Document ParseHtml(std::u16string_view html) { return Parser(html).Parse(); }

HelpTarget SplitTarget(std::u16string_view argument)
{
    while (!argument.empty() && IsSpace(argument.front())) argument.remove_prefix(1);
    while (!argument.empty() && IsSpace(argument.back())) argument.remove_suffix(1);
    if (StartsWithNoCase(argument, 0, u"file:")) argument.remove_prefix(5);
    HelpTarget target;
    size_t hash = argument.find(u'#');
    target.file = std::u16string(argument.substr(0, hash));
    if (hash != std::u16string_view::npos)
        target.anchor = std::u16string(argument.substr(hash + 1));
    return target;
}

std::u16string ResolveFile(const std::u16string& file, const std::u16string& folder)
{
    if (file.empty() || file.find_first_of(u"/:") != std::u16string::npos) return u"";
    if (file[0] == u'\\') return file;
    if (HasDotDot(file)) return u"";
    return folder + u"\\" + file;
}

}  // namespace peghelp
