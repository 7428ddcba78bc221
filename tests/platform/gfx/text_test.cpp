/*
 * Checks font metrics, text measuring, glyph drawing and DrawText-style layout against font files
 * installed on the machine. Most tests take a font from the Tahoma helper, work out the expected
 * positions from that font's own Extent and Metrics, and compare them with what Draw or LayoutText
 * gives, so few pixel widths are fixed. Drawing tests render onto a white Bitmap and read the
 * pixels back, often through Ink, which reduces them to a bounding box. Two tests build their own
 * FontLibrary to control which files are opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/Draw.h"
#include "gfx/Font.h"
#include "gfx/TextLayout.h"

namespace {

using namespace gfx;

std::shared_ptr<const Font> Tahoma(int height, int weight = 400, bool underline = false)
{
    auto f = FontLibrary::Default().Open({u"Tahoma", height, weight, false, underline});
    EXPECT_TRUE(f);
    EXPECT_EQ(f->FaceName(), "Tahoma") << "fonts-wine is not installed";
    return f;
}

// The bounding box of pixels that differ from the background.
Rect Ink(const Bitmap& b, Colour background)
{
    // This relies on BoundingUnion ignoring an empty operand. Otherwise the starting rectangle
    // would pull each box to (0, 0), and a check such as ink.left >= 2 would fail. A bitmap with
    // no ink gives back the empty rectangle.
    Rect r{};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Get(x, y) != background) r = BoundingUnion(r, {x, y, x + 1, y + 1});
    return r;
}

TEST(Font, MetricsFollowTheGdiHeightConvention)
{
    for (int h : {-11, -16, 13, 20}) {
        auto f = Tahoma(h);
        const TextMetrics& m = f->Metrics();
        EXPECT_EQ(m.height, m.ascent + m.descent);
        if (h > 0)
            EXPECT_EQ(m.height, h) << "a positive height is the cell height";
        else
            EXPECT_EQ(m.height - m.internalLeading, -h) << "a negative height is the em height";
        EXPECT_GT(m.aveCharWidth, 0);
        EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
    }
    // Height 0 asks for the default size, which here has to match an em height of 12.
    EXPECT_EQ(Tahoma(0)->Metrics().height, Tahoma(-12)->Metrics().height);
}

TEST(Font, TahomaExtentsAtTwoSizes)
{
    auto small = Tahoma(-11), large = Tahoma(-16);
    struct Case {
        std::u16string text;
        int smallMin, smallMax;
    } cases[] = {{u"Start", 20, 32}, {u"Today", 24, 38}, {u"12:45 PM", 34, 54}};
    for (const Case& c : cases) {
        Size s = small->Extent(c.text), l = large->Extent(c.text);
        EXPECT_GE(s.cx, c.smallMin);
        EXPECT_LE(s.cx, c.smallMax);
        EXPECT_EQ(s.cy, small->Metrics().height);
        // Text scales with the font: 16/11 of the width, give or take hinting.
        EXPECT_NEAR(double(l.cx) / s.cx, 16.0 / 11.0, 0.2);
    }
    // Holds only for a proportional face; in a fixed-pitch one both strings would be equally wide.
    EXPECT_GT(small->Extent(u"WWW").cx, 2 * small->Extent(u"iii").cx);
    EXPECT_EQ(small->Extent(u"").cx, 0);
}

TEST(Font, BoldIsWiderThanNormal)
{
    for (int h : {-11, -16}) {
        auto normal = Tahoma(h), bold = Tahoma(h, 700);
        // Different paths show that the bold weight comes from a bold file of its own, not from
        // thickening the regular one.
        EXPECT_NE(normal->FilePath(), bold->FilePath());
        EXPECT_GT(bold->Extent(u"Battery settings").cx, normal->Extent(u"Battery settings").cx);
        EXPECT_EQ(bold->Metrics().weight, 700);
    }
}

TEST(Font, PartialExtentsAreCumulativeAndFitCountAgrees)
{
    auto f = Tahoma(-13);
    // The emoji takes two UTF-16 units, so the text is 10 + 2 + 3 = 15 units long and the pair
    // sits at indices 10 and 11. PartialExtents returns one entry per unit, not per glyph.
    const std::u16string text = u"Pocket PC \U0001F600 ok";
    std::vector<int> ext = f->PartialExtents(text);
    ASSERT_EQ(ext.size(), text.size());
    for (size_t i = 1; i < ext.size(); ++i) EXPECT_GE(ext[i], ext[i - 1]);
    EXPECT_EQ(ext.back(), f->Extent(text).cx);
    const size_t pair = text.find(u'\xD83D');
    EXPECT_EQ(ext[pair], ext[pair + 1]) << "both halves of a surrogate pair end together";
    EXPECT_GT(ext[pair], ext[pair - 1]) << "the pair is measured as one glyph";
    // Feeds each extent back as the available width, so at least i + 1 units must fit. At i = 10
    // the extent already covers the whole pair, so the answer must be 12 or more, never 11.
    for (size_t i = 0; i < ext.size(); ++i) {
        int fit = f->FitCount(text, ext[i]);
        EXPECT_GE(fit, int(i) + 1);
        EXPECT_NE(fit, int(pair) + 1) << "a fit never splits the pair";
        EXPECT_LE(i == 0 ? 0 : ext[size_t(fit) - 1], ext[i]);
    }
    EXPECT_EQ(f->FitCount(text, 0), 0);
    EXPECT_EQ(f->FitCount(text, 1 << 30), int(text.size()));
}

TEST(Font, DrawingIsDeterministicAndStaysInTheClip)
{
    auto render = [](const Clip& clip) {
        FontLibrary lib({{"Tahoma", "/usr/share/wine/fonts/tahoma.ttf", ""}}, {});
        auto f = lib.Open({u"Tahoma", -13});
        Bitmap b(120, 20, 0xFFFFFF);
        f->Draw(b.View(), 2, 2, u"Owner: Jo Hall", 0x000080, clip);
        return b;
    };
    Bitmap a = render(Clip::All()), b = render(Clip::All());
    // 2400 is the whole bitmap, 120 by 20. Each render opens a new library and font, so equal
    // pixels also show that nothing carries over from an earlier drawing.
    ASSERT_EQ(std::vector<uint32_t>(a.Data(), a.Data() + 2400),
              std::vector<uint32_t>(b.Data(), b.Data() + 2400));
    Rect ink = Ink(a, 0xFFFFFF);
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.bottom, 2 + 16);
    bool solid = false;
    for (int i = 0; i < 2400; ++i) solid |= a.Data()[i] == 0x000080;
    EXPECT_TRUE(solid) << "stems get full coverage in the text colour";

    const Rect clip{30, 0, 60, 20};
    Bitmap c = render(clip);
    // Clipping may only hide pixels, not move or reblend them: columns 30 to 59 must match the
    // unclipped drawing exactly, and the rest must still be background.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(c.Get(x, y), clip.Contains(x, y) ? a.Get(x, y) : 0xFFFFFFu) << x << "," << y;
}

TEST(Font, OpaqueDrawingFillsTheTextCellAndUnderlineSitsBelowTheBaseline)
{
    auto f = Tahoma(-11, 400, true);
    Bitmap b(100, 30, 0xFFFFFF);
    TextDrawOptions opaque;
    opaque.background = 0x00FF00;
    int adv = f->Draw(b.View(), 10, 5, u"Menu", 0x000000, Clip::All(), opaque);
    EXPECT_EQ(adv, f->Extent(u"Menu").cx);
    const TextMetrics& m = f->Metrics();
    // The filled cell starts at (10, 5), is adv wide and m.height tall. The first probe is its top
    // left pixel; the next three lie just outside its left, right and bottom edges.
    EXPECT_EQ(b.Get(10, 5), 0x00FF00u);
    EXPECT_EQ(b.Get(9, 5), 0xFFFFFFu);
    EXPECT_EQ(b.Get(10 + adv, 5), 0xFFFFFFu);
    EXPECT_EQ(b.Get(10, 5 + m.height), 0xFFFFFFu);
    // The underline offset counts down from the baseline, which lies m.ascent below the top of the
    // cell. The bar must be on or below the baseline yet still inside the cell.
    const int barY = 5 + m.ascent + f->Underline().offset;
    EXPECT_GT(barY, 5 + m.ascent - 1);
    EXPECT_LT(barY, 5 + m.height);
    // The bar has to run unbroken across the full advance, including the gaps between letters.
    for (int x = 10; x < 10 + adv; ++x) EXPECT_EQ(b.Get(x, barY), 0u) << x;
}

TEST(Font, FallsBackToDejaVuAndEmboldensWithoutABoldFile)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Tahoma is listed with a path that does not exist, while Thin points at a real file, so one
    // library covers both the fallback and a successful lookup.
    FontLibrary lib({{"Tahoma", "/nonexistent/tahoma.ttf", ""},
                     {"Thin", "/usr/share/wine/fonts/tahoma.ttf", ""}},
                    {"DejaVu Sans", dejavu, ""});
    auto missing = lib.Open({u"TAHOMA", -12});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->FaceName(), "DejaVu Sans");
    // A face that is not listed at all ends at the same fallback as a listed face whose file is
    // missing.
    auto other = lib.Open({u"Arial", -12});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->FilePath(), dejavu);
    auto regular = lib.Open({u"Thin", -12}), bold = lib.Open({u"thin", -12, 700});
    ASSERT_TRUE(regular && bold);
    EXPECT_TRUE(bold->SyntheticBold());
    EXPECT_GT(bold->Extent(u"Synthetic").cx, regular->Extent(u"Synthetic").cx);
    // Comparing shared pointers compares addresses, so this needs the very same font object, not
    // just an equal one.
    EXPECT_EQ(lib.Open({u"Thin", -12}), regular) << "open fonts are shared";
    // With the fallback file missing too, Open returns null, so callers have to test its result.
    FontLibrary none({}, {"Nothing", "/nonexistent.ttf", ""});
    EXPECT_FALSE(none.Open({u"Tahoma", -12}));
}

TEST(Font, ItalicSlantsTheGlyphsButKeepsTheAdvances)
{
    auto upright = Tahoma(-16);
    auto italic = FontLibrary::Default().Open({u"Tahoma", -16, 400, true});
    ASSERT_TRUE(italic);
    // Equal advances mean that switching to italic does not change where text wraps or aligns.
    EXPECT_EQ(italic->Extent(u"Illl").cx, upright->Extent(u"Illl").cx);
    Bitmap a(60, 24, 0xFFFFFF), b(60, 24, 0xFFFFFF);
    upright->Draw(a.View(), 4, 2, u"Illl", 0);
    italic->Draw(b.View(), 4, 2, u"Illl", 0);
    // The slant moves the tops of the stems right and leaves the baseline in place.
    EXPECT_GT(Ink(b, 0xFFFFFF).right, Ink(a, 0xFFFFFF).right);
    // None of these letters descends below the baseline, so the ink of both ends there, where the
    // slant shifts nothing.
    EXPECT_EQ(Ink(b, 0xFFFFFF).bottom, Ink(a, 0xFFFFFF).bottom);
}

// ----- DrawText layout ------------------------------------------------------------------------

TEST(TextLayout, SingleLineAlignment)
{
    auto f = Tahoma(-11);
    const Rect rc{10, 20, 210, 46};
    // The rectangle is 200 wide and 26 tall. The expected offsets below use integer division, so
    // spare odd pixels go to the right or bottom: a text 25 wide would start at 10 + 175 / 2 = 97.
    const int w = f->Extent(u"Clock").cx, h = f->Metrics().height;
    struct Case {
        int format, x, y;
    } cases[] = {
        {kDtSingleLine, 10, 20},
        {kDtSingleLine | kDtCenter, 10 + (200 - w) / 2, 20},
        {kDtSingleLine | kDtRight, 210 - w, 20},
        {kDtSingleLine | kDtVCenter, 10, 20 + (26 - h) / 2},
        {kDtSingleLine | kDtBottom | kDtRight, 210 - w, 46 - h},
        {kDtVCenter, 10, 20},  // vertical centring needs DT_SINGLELINE
    };
    for (const Case& c : cases) {
        TextLayout l = LayoutText(*f, u"Clock", rc, c.format);
        ASSERT_EQ(l.runs.size(), 1u);
        EXPECT_EQ(l.runs[0].x, c.x) << c.format;
        EXPECT_EQ(l.runs[0].y, c.y) << c.format;
        EXPECT_EQ(l.runs[0].width, w);
    }
    TextLayout v = LayoutText(*f, u"Clock", rc, kDtSingleLine | kDtVCenter);
    // The height runs from the top of the rectangle to the bottom of the text, so it includes the
    // gap above. With h = 13 the run starts at 26 and the height is 19.
    EXPECT_EQ(v.height, v.runs[0].y + h - rc.top);
}

TEST(TextLayout, VCenterCentresTheCellWithinOnePixel)
{
    for (int fh : {-11, -16})
        for (int rh : {26, 27, 40}) {
            auto f = Tahoma(fh);
            const Rect rc{0, 0, 100, rh};
            TextLayout l = LayoutText(*f, u"Title", rc, kDtSingleLine | kDtVCenter | kDtCenter);
            const double cellCentre = l.runs[0].y + f->Metrics().height / 2.0;
            // Whole-pixel positions cannot always hit the centre: a cell 14 tall in 27 starts at
            // 6, which puts its centre at 13 instead of 13.5.
            EXPECT_LE(std::abs(cellCentre - rh / 2.0), 1.0) << fh << " in " << rh;
            const double inkCentreX = l.runs[0].x + l.runs[0].width / 2.0;
            EXPECT_LE(std::abs(inkCentreX - 50), 1.0);
        }
}

TEST(TextLayout, PrefixesUnderlineTheNextCharacter)
{
    auto f = Tahoma(-11);
    const Rect rc{0, 0, 200, 20};
    TextLayout l = LayoutText(*f, u"Save &As", rc, kDtSingleLine);
    ASSERT_EQ(l.runs.size(), 1u);
    EXPECT_EQ(l.runs[0].text, u"Save As");
    ASSERT_EQ(l.underlines.size(), 1u);
    // The rectangle starts at 0, so the underline begins at the width of the text before the
    // marked letter; the ampersand takes up no room.
    EXPECT_EQ(l.underlines[0].left, f->Extent(u"Save ").cx);
    EXPECT_EQ(l.underlines[0].Width(), f->Advance(U'A'));
    EXPECT_GT(l.underlines[0].top, f->Metrics().ascent - 1);

    // A doubled ampersand becomes one literal ampersand with no underline, and a single one at the
    // end of the text is dropped.
    TextLayout amp = LayoutText(*f, u"R&&D&", rc, kDtSingleLine);
    EXPECT_EQ(amp.runs[0].text, u"R&D");
    EXPECT_TRUE(amp.underlines.empty());
    // Without kDtNoPrefix the ampersand here would be removed and the D marked.
    EXPECT_EQ(LayoutText(*f, u"R&D", rc, kDtSingleLine | kDtNoPrefix).runs[0].text, u"R&D");
    TextLayout hidden = LayoutText(*f, u"&File", rc, kDtSingleLine | kDtHidePrefix);
    EXPECT_EQ(hidden.runs[0].text, u"File");
    EXPECT_TRUE(hidden.underlines.empty());
}

TEST(TextLayout, WordBreakWrapsAtSpacesAndCalcRectMeasures)
{
    auto f = Tahoma(-11);
    const int h = f->Metrics().height;
    // Wide enough for either expected line with 2 pixels to spare. The assertion after it makes
    // sure that a third word does not fit, so the break has to fall after "two".
    const int width = std::max(f->Extent(u"one two").cx, f->Extent(u"three four").cx) + 2;
    ASSERT_GT(f->Extent(u"one two three").cx, width);
    TextLayout l = LayoutText(*f, u"one two three four", {0, 0, width, 1000},
                              kDtWordBreak | kDtCalcRect);
    std::vector<std::u16string> lines;
    for (const TextRun& r : l.runs) lines.push_back(r.text);
    // The space at the break belongs to neither line.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"one two", u"three four"}));
    EXPECT_EQ(l.runs[1].y, h);
    EXPECT_EQ(l.height, 2 * h);
    // The measured bounds shrink to the widest line and the two line heights, not to the width and
    // the 1000 passed in.
    EXPECT_EQ(l.bounds, (Rect{0, 0, std::max(f->Extent(u"one two").cx,
                                             f->Extent(u"three four").cx), 2 * h}));
    for (const TextRun& r : l.runs) EXPECT_LE(r.width, width);

    // A word wider than the rectangle is broken between characters.
    TextLayout word = LayoutText(*f, u"Unbreakableword", {0, 0, 30, 100}, kDtWordBreak);
    std::u16string joined;
    for (const TextRun& r : word.runs) {
        EXPECT_LE(r.width, 30);
        joined += r.text;
    }
    EXPECT_GT(word.runs.size(), 1u);
    // Joining the pieces shows that breaking inside a word neither loses, repeats nor adds
    // characters.
    EXPECT_EQ(joined, u"Unbreakableword");
}

TEST(TextLayout, LineBreaksTabsAndEllipsis)
{
    auto f = Tahoma(-11);
    // The carriage return and line feed pair counts as one break, and the final line feed does not
    // open a fourth line.
    TextLayout l = LayoutText(*f, u"first\r\nsecond\nthird\n", {0, 0, 200, 200}, 0);
    ASSERT_EQ(l.lineCount, 3);
    EXPECT_EQ(l.runs[2].text, u"third");
    EXPECT_EQ(l.runs[2].y, 2 * f->Metrics().height);
    TextLayout single = LayoutText(*f, u"a\nb", {0, 0, 200, 200}, kDtSingleLine);
    EXPECT_EQ(single.lineCount, 1);

    TextLayout tabs = LayoutText(*f, u"a\tb", {5, 0, 400, 20}, kDtSingleLine | kDtExpandTabs);
    ASSERT_EQ(tabs.runs.size(), 2u);
    // Tab stops are eight average character widths apart and count from the left edge of the
    // rectangle, hence the 5. The tab also splits the text into two runs.
    EXPECT_EQ(tabs.runs[1].x, 5 + 8 * f->Metrics().aveCharWidth);

    const Rect narrow{0, 0, 60, 20};
    TextLayout e = LayoutText(*f, u"Notifications and reminders", narrow,
                              kDtSingleLine | kDtEndEllipsis);
    ASSERT_EQ(e.runs.size(), 1u);
    EXPECT_TRUE(e.runs[0].text.ends_with(u"..."));
    EXPECT_LE(e.runs[0].width, 60);
    // More than three characters means some of the original text survives in front of the dots,
    // which count towards the 60 pixels.
    EXPECT_GT(e.runs[0].text.size(), 3u);
    // Empty text measures as nothing at all, without even the height of one line.
    EXPECT_EQ(LayoutText(*f, u"", narrow, kDtCalcRect).bounds, (Rect{0, 0, 0, 0}));
}

TEST(TextLayout, DrawingClipsToTheRectangleUnlessNoClip)
{
    auto f = Tahoma(-16);
    const Rect rc{10, 10, 40, 30};
    for (int extra : {0, kDtNoClip}) {
        Bitmap b(120, 40, 0xFFFFFF);
        TextLayout l = LayoutText(*f, u"Wide text here", rc, kDtSingleLine | extra);
        // No rectangle or format is passed here, so the layout itself has to carry the clipping
        // decision.
        DrawTextLayout(b.View(), *f, l, 0x000000);
        Rect ink = Ink(b, 0xFFFFFF);
        // The kDtNoClip pass also proves that the text really is wider than the rectangle, so the
        // clipped pass cannot succeed merely because the text fits.
        if (extra)
            EXPECT_GT(ink.right, rc.right);
        else
            EXPECT_TRUE(rc.Contains(ink)) << ink.left << "," << ink.top << "," << ink.right;
    }
}

}  // namespace
