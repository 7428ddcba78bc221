#include "gfx/TextLayout.h"

#include <algorithm>

#include "gfx/Draw.h"

namespace gfx {

namespace {

// A line's text after prefix processing, with the indexes of the characters to underline.
struct Line {
    std::u16string text;
    std::vector<size_t> underlined;
};

// Strip '&' prefixes: "&x" underlines x, "&&" is a literal '&', a final '&' is dropped.
Line StripPrefixes(std::u16string_view s, int format)
{
    Line out;
    if (format & kDtNoPrefix) {
        out.text.assign(s);
        return out;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out.text.push_back(s[i]);
            continue;
        }
        if (++i >= s.size()) break;
        if (s[i] != u'&' && !(format & kDtHidePrefix)) out.underlined.push_back(out.text.size());
        out.text.push_back(s[i]);
    }
    return out;
}

class Measurer {
public:
    Measurer(const Font& font, int format) : font_(font), tabs_(format & kDtExpandTabs)
    {
        tabStop_ = std::max(1, 8 * font.Metrics().aveCharWidth);
    }
    // x offset of each unit's left edge, plus the total at the end (size text.size() + 1).
    std::vector<int> Offsets(std::u16string_view text) const
    {
        std::vector<int> off(text.size() + 1, 0);
        int64_t x = 0;
        for (size_t i = 0, n; i < text.size(); i += n) {
            char32_t c = DecodeUtf16(text, i, &n);
            for (size_t k = 0; k < n; ++k) off[i + k] = SaturateInt(x);
            if (tabs_ && c == u'\t')
                x = (x / tabStop_ + 1) * tabStop_;
            else
                x += font_.Advance(c);
        }
        off[text.size()] = SaturateInt(x);
        return off;
    }
    int Width(std::u16string_view text) const { return Offsets(text).back(); }
    bool Tabs() const { return tabs_; }

private:
    const Font& font_;
    bool tabs_;
    int tabStop_;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Greedy wrapping of one paragraph to maxWidth.
void Wrap(const Line& para, const Measurer& m, int64_t maxWidth, std::vector<Line>& out)
{
    const std::u16string& t = para.text;
    auto emit = [&](size_t from, size_t to) {
        Line l;
        l.text = t.substr(from, to - from);
        for (size_t u : para.underlined)
            if (u >= from && u < to) l.underlined.push_back(u - from);
        out.push_back(std::move(l));
    };
    if (t.empty()) {
        out.push_back(para);
        return;
    }
    // Without tabs a line's offsets are differences of the paragraph's; tab stops count from
    // the line's start, so with tabs each line is measured anew.
    const std::vector<int> whole = m.Tabs() ? std::vector<int>{} : m.Offsets(t);
    std::vector<int> off;
    size_t start = 0;
    while (start < t.size()) {
        std::u16string_view rest(t.data() + start, t.size() - start);
        if (m.Tabs()) {
            off = m.Offsets(rest);
        } else {
            off.resize(rest.size() + 1);
            for (size_t k = 0; k <= rest.size(); ++k) off[k] = whole[start + k] - whole[start];
        }
        if (off.back() <= maxWidth) {
            emit(start, t.size());
            return;
        }
        size_t fit = 0;  // units that fit
        while (fit < rest.size() && off[fit + 1] <= maxWidth) ++fit;
        // The last break opportunity within the fitting part: the start of a run of spaces
        // (the line then ends at the word before it).
        size_t breakAt = 0;
        for (size_t i = std::min(fit, rest.size() - 1); i >= 1; --i)
            if (IsSpace(rest[i]) && !IsSpace(rest[i - 1])) {
                breakAt = i;
                break;
            }
        size_t end = breakAt;
        if (end == 0) {
            // No space to break at: break the word, keeping at least one character and
            // surrogate pairs whole.
            end = std::max<size_t>(fit, 1);
            auto high = [&](size_t i) { return rest[i] >= 0xD800 && rest[i] < 0xDC00; };
            if (end < rest.size() && high(end - 1)) end = end > 1 ? end - 1 : end + 1;
        }
        emit(start, start + end);
        size_t next = start + end;
        while (next < t.size() && IsSpace(t[next])) ++next;  // spaces at a wrap vanish
        start = next;
    }
}

// Cut a line so that it plus "..." fits maxWidth.
void Ellipsize(Line& line, const Measurer& m, int64_t maxWidth)
{
    std::vector<int> off = m.Offsets(line.text);
    if (off.back() <= maxWidth) return;
    static const std::u16string dots = u"...";
    const int dotsWidth = m.Width(dots);
    size_t keep = 0;
    while (keep < line.text.size() && off[keep + 1] + dotsWidth <= maxWidth) ++keep;
    if (keep > 0 && keep < line.text.size() && line.text[keep - 1] >= 0xD800 &&
        line.text[keep - 1] < 0xDC00)
        --keep;
    std::erase_if(line.underlined, [&](size_t u) { return u >= keep; });
    line.text = line.text.substr(0, keep) + dots;
}

}  // namespace

TextLayout LayoutText(const Font& font, std::u16string_view text, const Rect& rc, int format)
{
    TextLayout out;
    out.clip = (format & kDtNoClip) ? Rect::Everything() : rc;
    const Measurer m(font, format);
    const TextMetrics& tm = font.Metrics();
    const int lineHeight = tm.height + ((format & kDtExternalLeading) ? tm.externalLeading : 0);
    const bool single = format & kDtSingleLine;
    const int64_t width = rc.Width();

    std::vector<Line> lines;
    if (single) {
        lines.push_back(StripPrefixes(text, format));
    } else if (!text.empty()) {
        size_t i = 0;
        while (true) {
            size_t e = i;
            while (e < text.size() && text[e] != u'\r' && text[e] != u'\n') ++e;
            Line para = StripPrefixes(text.substr(i, e - i), format);
            if (format & kDtWordBreak)
                Wrap(para, m, width, lines);
            else
                lines.push_back(std::move(para));
            if (e >= text.size()) break;
            i = e + ((text[e] == u'\r' && e + 1 < text.size() && text[e + 1] == u'\n') ? 2 : 1);
            if (i >= text.size()) break;  // a final line break starts no new line
        }
    }
    if (text.empty()) lines.clear();
    if (format & kDtEndEllipsis)
        for (Line& l : lines) Ellipsize(l, m, width);

    out.lineCount = int(lines.size());
    const int64_t total = int64_t(lineHeight) * int64_t(lines.size());
    int64_t y = rc.top;
    if (single) {
        if (format & kDtVCenter)
            y = rc.top + (rc.Height() - lineHeight) / 2;
        else if (format & kDtBottom)
            y = rc.bottom - lineHeight;
    }
    int64_t maxWidth = 0;
    const Font::Bar bar = font.Underline();
    for (const Line& l : lines) {
        std::vector<int> off = m.Offsets(l.text);
        const int64_t w = off.back();
        maxWidth = std::max(maxWidth, w);
        int64_t x = rc.left;
        if (format & kDtCenter)
            x = rc.left + (width - w) / 2;
        else if (format & kDtRight)
            x = rc.right - w;
        // Runs split at tabs so that each starts at its expanded position.
        size_t s = 0;
        for (size_t i = 0; i <= l.text.size(); ++i) {
            bool cut = i == l.text.size() || (m.Tabs() && l.text[i] == u'\t');
            if (!cut) continue;
            if (i > s && !(format & kDtPrefixOnly))
                out.runs.push_back({l.text.substr(s, i - s), SaturateInt(x + off[s]),
                                    SaturateInt(y), off[i] - off[s]});
            s = i + 1;
        }
        for (size_t u : l.underlined) {
            const int64_t ux = x + off[u], uw = off[u + 1] - off[u];
            const int64_t uy = y + tm.ascent + bar.offset;
            out.underlines.push_back({SaturateInt(ux), SaturateInt(uy), SaturateInt(ux + uw),
                                      SaturateInt(uy + bar.thickness)});
        }
        y += lineHeight;
    }
    // The rectangle DT_CALCRECT reports: as wide as the widest line, as tall as the lines.
    out.bounds = {rc.left, rc.top, SaturateInt(rc.left + maxWidth), SaturateInt(rc.top + total)};
    if (single && (format & (kDtVCenter | kDtBottom)) && !lines.empty())
        out.height = SaturateInt(y - rc.top);
    else
        out.height = SaturateInt(total);
    return out;
}

void DrawTextLayout(const Surface& dst, const Font& font, const TextLayout& layout, Colour colour,
                    const Clip& clip, std::optional<Colour> background)
{
    std::vector<Rect> rects;
    for (const Rect& c : clip.Rects()) {
        Rect r = Intersect(c, layout.clip);
        if (!r.Empty()) rects.push_back(r);
    }
    if (rects.empty()) return;
    const Clip both{std::span<const Rect>(rects)};
    TextDrawOptions options;
    options.background = background;
    for (const TextRun& run : layout.runs) font.Draw(dst, run.x, run.y, run.text, colour, both, options);
    for (const Rect& u : layout.underlines) FillRect(dst, u, colour & 0x00FFFFFF, both);
}

}  // namespace gfx
