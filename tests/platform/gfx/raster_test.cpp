/*
 * Checks the software drawing routines by running them on small in-memory bitmaps and comparing
 * pixels with values worked out by hand, by a slow reference, or by a second route through the
 * library. Copies, raster operations, stretches, gradients, rectangles and lines share the same
 * ground rules here: right and bottom edges are exclusive, clipping hides pixels without shifting
 * the pattern or ramp, and extreme coordinates must neither fault nor change the visible part.
 * Random pictures use fixed seeds, so a failure repeats. Where source and destination are the same
 * surface, the expected picture is computed before the call under test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "gfx/Blit.h"
#include "gfx/Draw.h"
#include "gfx/Region.h"

namespace {

using namespace gfx;

constexpr Colour kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlue = 0x0000FF;

// The full 32-bit value is compared, so a pixel with a non-zero high byte does not count as a
// plain colour.
int CountColour(const Bitmap& b, Colour c)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.Get(x, y) == c;
    return n;
}

TEST(Fill, DrawsOnlyInsideTheUpdateRegion)
{
    Bitmap b(20, 20);
    Region update = Region(Rect{0, 0, 5, 5}) | Region(Rect{10, 10, 20, 12});
    // The rectangle covers far more than the surface, which leaves the region and the surface
    // bounds as the only limits.
    FillRect(b.View(), {-100, -100, 1000, 1000}, kRed, update);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(b.Get(x, y), update.Contains(x, y) ? kRed : 0u) << x << "," << y;
}

TEST(Fill, AnyCoordinatesAreSafe)
{
    Bitmap b(8, 8);
    // Among these are a reversed rectangle, one wholly off the surface, one crossing its corner,
    // one of zero width and one at the far end of the int range.
    const Rect cases[] = {Rect::Everything(),      {INT_MAX - 1, 0, INT_MIN, 5},
                          {-5, -5, -1, -1},         {7, 7, INT_MAX, INT_MAX},
                          {3, 3, 3, 9},             {INT_MIN, INT_MIN, INT_MIN + 1, 1}};
    for (const Rect& r : cases) {
        FillRect(b.View(), r, kBlue);
        GradientFillRect(b.View(), r, {}, {0xFF00, 0xFF00, 0xFF00}, false);
        GradientFillRect(b.View(), r, {}, {0xFF00, 0, 0}, true);
        DrawRectangle(b.View(), r, Pen{kRed, 3}, Brush(kWhite));
        // With left at INT_MAX - 1, left + 100 does not fit in an int, and the source origin is
        // just as extreme.
        BitBlt(b.View(), r.left, r.top, 100, 100, b.View(), r.right, r.bottom, kRopSrcInvert);
        StretchBlt(b.View(), r, b.View(), {0, 0, 8, 8}, kRopSrcCopy);
        DrawLine(b.View(), {r.left, r.top}, {r.right, r.bottom}, Pen{kRed, 1});
        DrawLine(b.View(), {r.left, r.top}, {r.right, r.bottom}, Pen{kRed, 5});
    }
    EXPECT_EQ(b.Get(7, 7), b.Get(7, 7));  // reaching here without a fault is the check
    // A default Surface has no pixels, so the fill must do nothing.
    FillRect(Surface{}, {0, 0, 5, 5}, kRed);
}

// With pattern 0xF0, source 0xCC and destination 0xAA in every byte, each result bit is the
// ROP's truth-table bit for that (P, S, D) combination, so the result byte is the table itself.
struct RopCase {
    const char* name;
    uint32_t rop;
    uint8_t table;
};
// The table is also bits 16 to 23 of the code: 0x00990066 holds 0x99. As a worked case, MERGECOPY
// is pattern AND source, 0xF0 & 0xCC = 0xC0.
const RopCase kRops[] = {
    {"SRCCOPY", kRopSrcCopy, 0xCC},       {"SRCPAINT", kRopSrcPaint, 0xEE},
    {"SRCAND", kRopSrcAnd, 0x88},         {"SRCINVERT", kRopSrcInvert, 0x66},
    {"SRCERASE", kRopSrcErase, 0x44},     {"NOTSRCCOPY", kRopNotSrcCopy, 0x33},
    {"NOTSRCERASE", kRopNotSrcErase, 0x11}, {"MERGEPAINT", kRopMergePaint, 0xBB},
    {"DSTINVERT", kRopDstInvert, 0x55},   {"BLACKNESS", kRopBlackness, 0x00},
    {"WHITENESS", kRopWhiteness, 0xFF},   {"PATCOPY", kRopPatCopy, 0xF0},
    {"PATINVERT", kRopPatInvert, 0x5A},   {"MERGECOPY", kRopMergeCopy, 0xC0},
    {"PATPAINT", kRopPatPaint, 0xFB},     {"DSxn (no name)", 0x00990066, 0x99},
    {"PDSxnan (no name)", 0x00B70000, 0xB7},
};

TEST(Rop, EachCodeFollowsItsTruthTable)
{
    Bitmap src(4, 2, 0x00CCCCCC);
    for (const RopCase& c : kRops) {
        Bitmap dst(4, 2, 0x00AAAAAA);
        ASSERT_TRUE(BitBlt(dst.View(), 0, 0, 4, 2, src.View(), 0, 0, c.rop, Brush(0xF0F0F0)));
        // Multiplying by 0x010101 repeats the table byte in red, green and blue: 0x66 becomes
        // 0x666666.
        uint32_t want = uint32_t(c.table) * 0x010101u;
        EXPECT_EQ(dst.Get(3, 1), want) << c.name;
        // The stretching path dispatches the same operations.
        Bitmap dst2(4, 2, 0x00AAAAAA);
        // A 2 x 1 source over a 4 x 2 target forces real scaling. The source is one flat colour,
        // so the choice of sample cannot affect the result.
        ASSERT_TRUE(StretchBlt(dst2.View(), {0, 0, 4, 2}, src.View(), {0, 0, 2, 1}, c.rop,
                               Brush(0xF0F0F0)));
        EXPECT_EQ(dst2.Get(3, 1), want) << c.name << " stretched";
    }
}

TEST(Rop, FastPathsAgreeWithTheTableOnRandomPixels)
{
    std::mt19937 rng(7);
    Bitmap src(16, 3), pat(8, 8);
    // High bytes are kept clear because SRCCOPY carries them while computed operations clear them;
    // this way one expected value fits both.
    for (int i = 0; i < 48; ++i) src.Data()[i] = rng() & 0xFFFFFF;
    for (int i = 0; i < 64; ++i) pat.Data()[i] = rng() & 0xFFFFFF;
    // The brush is given this view's address, so the view stays in scope for the whole loop.
    Surface patView = pat.View();
    for (int t = 0; t < 256; ++t) {
        Bitmap dst(16, 3);
        for (int i = 0; i < 48; ++i) dst.Data()[i] = rng() & 0xFFFFFF;
        Bitmap before = dst;
        uint32_t rop = uint32_t(t) << 16;
        for (bool patterned : {false, true}) {
            // The destination is an operand too, so each brush starts from a new copy of the same
            // pixels.
            Bitmap d = before;
            Brush brush = patterned ? Brush(&patView, {1, 2}) : Brush(0x123456);
            BitBlt(d.View(), 0, 0, 16, 3, src.View(), 0, 0, rop, brush);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 16; ++x) {
                    // The brush origin is (1, 2), so the pattern shifts by that much. Adding 8
                    // keeps the left side of % from going negative: x = 0 reads column 7.
                    uint32_t p = patterned ? pat.Get((x - 1 + 8) % 8, (y - 2 + 8) % 8) : 0x123456;
                    uint32_t want = ApplyRop3(uint8_t(t), p, src.Get(x, y), before.Get(x, y));
                    ASSERT_EQ(d.Get(x, y), want & 0xFFFFFF) << "rop " << t << " at " << x;
                }
        }
    }
}

TEST(Rop, SourceAndPatternUseFollowTheTable)
{
    EXPECT_TRUE(RopUsesSource(kRopSrcCopy));
    // In bit pairs 0x5A is 01 01 10 10. The pairs for source 1 and source 0 match under either
    // pattern bit, so the source cannot change the result.
    EXPECT_FALSE(RopUsesSource(kRopPatInvert));
    EXPECT_FALSE(RopUsesSource(kRopDstInvert));
    EXPECT_TRUE(RopUsesPattern(kRopMergeCopy));
    EXPECT_FALSE(RopUsesPattern(kRopSrcAnd));
    Bitmap d(2, 2, kRed);
    // An operation that reads the source fails without one, while DSTINVERT below succeeds and
    // turns 0xFF0000 into 0x00FFFF.
    EXPECT_FALSE(BitBlt(d.View(), 0, 0, 2, 2, Surface{}, 0, 0, kRopSrcCopy));
    EXPECT_TRUE(BitBlt(d.View(), 0, 0, 2, 2, Surface{}, 0, 0, kRopDstInvert));
    EXPECT_EQ(d.Get(1, 1), 0x00FFFFu);
}

// Reference for blits: sample the source from an untouched copy.
Bitmap ReferenceBlit(const Bitmap& before, const Region& clip, int x, int y, int w, int h, int sx,
                     int sy)
{
    // Pixels are read from before and written to out, so a written pixel is never read back as
    // source.
    Bitmap out = before;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            int fx = sx + xx - x, fy = sy + yy - y;
            // Pixels outside the clip, or whose source lies off the surface, keep their old value.
            if (!clip.Contains(xx, yy) || !before.View().Bounds().Contains(fx, fy)) continue;
            out.Set(xx, yy, before.Get(fx, fy));
        }
    return out;
}

TEST(Blit, OverlappingCopiesWithinOneSurfaceMatchACopyFromAnUntouchedSource)
{
    struct Move {
        int x, y, sx, sy;
    };
    // The first four moves shift right, left, down and up, since the copying order must suit the
    // direction. Moving right by 2 from left to right in place would repeat column 0 in columns 2,
    // 4 and 6.
    const Move moves[] = {{2, 0, 0, 0}, {0, 0, 2, 0}, {0, 3, 0, 0}, {0, 0, 0, 3},
                          {3, 2, 1, 1}, {-2, -1, 0, 0}, {1, 1, 4, 4}};
    // With a clip in two parts, the order of the parts matters too: when moving right by 2, column
    // 7 in the second part reads column 5, which the first part overwrites.
    const Region clips[] = {Region(Rect::Everything()),
                            Region(Rect{0, 0, 6, 6}) | Region(Rect{7, 2, 12, 9})};
    std::mt19937 rng(3);
    for (const Region& clip : clips)
        for (const Move& m : moves) {
            Bitmap b(12, 10);
            for (int i = 0; i < 120; ++i) b.Data()[i] = rng() & 0xFFFFFF;
            // This has to run before BitBlt, which changes b in place.
            Bitmap want = ReferenceBlit(b, clip, m.x, m.y, 10, 8, m.sx, m.sy);
            BitBlt(b.View(), m.x, m.y, 10, 8, b.View(), m.sx, m.sy, kRopSrcCopy, {}, clip);
            for (int i = 0; i < 120; ++i)
                ASSERT_EQ(b.Data()[i], want.Data()[i]) << "move " << m.x << "," << m.y << " i " << i;
        }
}

TEST(Blit, LeavesPixelsWhoseSourceIsOutsideTheSourceAlone)
{
    Bitmap src(4, 4, kBlue), dst(8, 8, kRed);
    // Destination (x, y) reads source (x - 2, y - 2), which exists only for x and y from 2 to 5: 4
    // * 4 = 16 pixels.
    BitBlt(dst.View(), 0, 0, 8, 8, src.View(), -2, -2, kRopSrcCopy);
    EXPECT_EQ(dst.Get(1, 1), kRed);
    EXPECT_EQ(dst.Get(2, 2), kBlue);
    EXPECT_EQ(dst.Get(5, 5), kBlue);
    EXPECT_EQ(dst.Get(6, 6), kRed);
    EXPECT_EQ(CountColour(dst, kBlue), 16);
}

TEST(Blit, SrcCopyCarriesTheHighByteAndComputedRopsClearIt)
{
    Bitmap src(1, 1, 0x80112233), dst(1, 1);
    BitBlt(dst.View(), 0, 0, 1, 1, src.View(), 0, 0, kRopSrcCopy);
    EXPECT_EQ(dst.Get(0, 0), 0x80112233u);
    // Both operands now hold 0x80112233, so a bare OR would keep the 0x80; the result shows that
    // the high byte is cleared.
    BitBlt(dst.View(), 0, 0, 1, 1, src.View(), 0, 0, kRopSrcPaint);
    EXPECT_EQ(dst.Get(0, 0), 0x00112233u);
}

TEST(Blit, NegativeStrideViewsABottomUpBuffer)
{
    // A bottom-up DIB: memory row 0 is the bottom row of the picture.
    std::vector<uint32_t> mem(4 * 3, 0);
    // The view starts at the last memory row and steps back 4 pixels per row, so picture row y
    // begins at mem[8 - 4 * y].
    Surface bottomUp{mem.data() + 2 * 4, 4, 3, -4};
    FillRect(bottomUp, {0, 0, 4, 1}, kRed);  // the picture's top row
    EXPECT_EQ(mem[8], kRed);
    EXPECT_EQ(mem[0], 0u);
    Bitmap copy(4, 3);
    BitBlt(copy.View(), 0, 0, 4, 3, bottomUp, 0, 0, kRopSrcCopy);
    EXPECT_EQ(copy.Get(3, 0), kRed);
    EXPECT_EQ(copy.Get(3, 2), 0u);
    // Scroll the bottom-up picture down by one row within itself.
    BitBlt(bottomUp, 0, 1, 4, 2, bottomUp, 0, 0, kRopSrcCopy);
    EXPECT_EQ(bottomUp.Get(0, 1), kRed);
    // Row 2 must receive the old row 1, which was black. Copying the top row first would carry the
    // red on into it.
    EXPECT_EQ(bottomUp.Get(0, 2), 0u);
}

TEST(Stretch, NearestNeighbourDoublesAndMirrors)
{
    Bitmap src(2, 1);
    src.Set(0, 0, kRed), src.Set(1, 0, kBlue);
    Bitmap dst(4, 2);
    ASSERT_TRUE(StretchBlt(dst.View(), {0, 0, 4, 2}, src.View(), {0, 0, 2, 1}, kRopSrcCopy));
    const Colour want[4] = {kRed, kRed, kBlue, kBlue};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Get(x, 1), want[x]);
    // A destination whose left is greater than its right mirrors the picture horizontally.
    ASSERT_TRUE(StretchBlt(dst.View(), {4, 0, 0, 2}, src.View(), {0, 0, 2, 1}, kRopSrcCopy));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Get(x, 0), want[3 - x]);
    EXPECT_FALSE(StretchBlt(dst.View(), {0, 0, 0, 2}, src.View(), {0, 0, 2, 1}, kRopSrcCopy));
    // Shrinking picks the centre sample of each span: 3 of {0,1,2,3,4,5} -> 1, 3, 5.
    Bitmap wide(6, 1);
    for (int x = 0; x < 6; ++x) wide.Set(x, 0, uint32_t(x));
    Bitmap small(3, 1);
    StretchBlt(small.View(), {0, 0, 3, 1}, wide.View(), {0, 0, 6, 1}, kRopSrcCopy);
    EXPECT_EQ(small.Get(0, 0), 1u);
    EXPECT_EQ(small.Get(1, 0), 3u);
    EXPECT_EQ(small.Get(2, 0), 5u);
}

TEST(Stretch, TransparentBltSkipsTheKeyColourAndAlphaBlendMixes)
{
    Bitmap src(2, 1), dst(2, 1, kBlue);
    src.Set(0, 0, 0xFF00FF), src.Set(1, 0, kRed);
    // The last argument is the key: source pixels equal to it leave the destination as it was.
    TransparentBlt(dst.View(), {0, 0, 2, 1}, src.View(), {0, 0, 2, 1}, 0xFF00FF);
    EXPECT_EQ(dst.Get(0, 0), kBlue);
    EXPECT_EQ(dst.Get(1, 0), kRed);
    Bitmap black(1, 1, 0), white(1, 1, kWhite);
    // Without per-pixel alpha, the constant 128 alone sets the mix: 255 * 128 / 255 = 0x80.
    AlphaBlend(black.View(), {0, 0, 1, 1}, white.View(), {0, 0, 1, 1}, 128, false);
    EXPECT_EQ(black.Get(0, 0), 0x808080u);
    Bitmap over(1, 1, 0x80808080);  // 50% premultiplied grey
    Bitmap under(1, 1, 0xFF0000);
    // Premultiplied source is added as it is to the destination scaled by 255 - 128 = 127: red is
    // 128 + 127 = 255, and green and blue are 128 + 0.
    AlphaBlend(under.View(), {0, 0, 1, 1}, over.View(), {0, 0, 1, 1}, 255, true);
    EXPECT_EQ(under.Get(0, 0), 0xFF8080u);
}

TEST(Gradient, EndsAreTheVertexColoursAndTheMiddleIsHalfway)
{
    const Colour16 c1{0xFF00, 0x0000, 0x8000}, c2{0x0000, 0xFF00, 0x8000};
    for (bool vertical : {false, true}) {
        // A length of 101 pixels makes 100 steps between the ends, so pixel 50 is exactly halfway.
        Bitmap b(vertical ? 3 : 101, vertical ? 101 : 3);
        GradientFillRect(b.View(), {0, 0, b.Width(), b.Height()}, c1, c2, vertical);
        auto at = [&](int i) { return vertical ? b.Get(1, i) : b.Get(i, 1); };
        EXPECT_EQ(at(0), 0xFF0080u);
        EXPECT_EQ(at(100), 0x00FF80u);
        // v = 0xFF00 + (0 - 0xFF00) * 50 / 100 = 0x7F80 -> 0x7F; and 0x7F80 for green too.
        EXPECT_EQ(at(50), 0x7F7F80u);
        for (int i = 1; i <= 100; ++i) ASSERT_LE(RedOf(at(i)), RedOf(at(i - 1)));
    }
}

TEST(Gradient, ClippedPartsKeepTheWholeRectanglesRamp)
{
    Bitmap whole(50, 1), clipped(50, 1);
    const Colour16 black{}, white{0xFF00, 0xFF00, 0xFF00};
    // The rectangle starts 10 pixels left of the surface, so column 0 is already 10 pixels into
    // the ramp. The clipped call must match this one, not restart the ramp at each clip part.
    GradientFillRect(whole.View(), {-10, 0, 60, 1}, black, white, false);
    Region clip = Region(Rect{5, 0, 9, 1}) | Region(Rect{30, 0, 44, 1});
    GradientFillRect(clipped.View(), {-10, 0, 60, 1}, black, white, false, clip);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(clipped.Get(x, 0), clip.Contains(x, 0) ? whole.Get(x, 0) : 0u) << x;
}

TEST(Rectangle, OutlineSitsOnTheInsideEdgeAndTheBrushFillsTheRest)
{
    Bitmap b(10, 10);
    // Inside an outline 2 pixels thick, the brush is left with x from 3 to 6 and y from 3 to 5.
    DrawRectangle(b.View(), {1, 1, 9, 8}, Pen{kRed, 2}, Brush(kBlue));
    EXPECT_EQ(b.Get(0, 0), 0u);
    EXPECT_EQ(b.Get(1, 1), kRed);
    EXPECT_EQ(b.Get(2, 2), kRed);
    EXPECT_EQ(b.Get(3, 3), kBlue);
    EXPECT_EQ(b.Get(6, 5), kBlue);
    EXPECT_EQ(b.Get(7, 5), kRed);
    EXPECT_EQ(b.Get(8, 7), kRed);
    EXPECT_EQ(b.Get(9, 7), 0u);  // right edge exclusive
    EXPECT_EQ(b.Get(8, 8), 0u);  // bottom edge exclusive
    EXPECT_EQ(CountColour(b, kBlue), 4 * 3);

    Bitmap n(10, 10);
    DrawRectangle(n.View(), {1, 1, 9, 8}, std::nullopt, Brush(kBlue));
    EXPECT_EQ(CountColour(n, kBlue), 7 * 6);  // one pixel less each way without a pen
    // A null pen style draws no outline even though the pen has a colour and a width.
    DrawRectangle(n.View(), {1, 1, 9, 8}, Pen{kRed, 1, kPenNull}, std::nullopt);
    EXPECT_EQ(CountColour(n, kRed), 0);
}

TEST(Line, ThinLinesStopBeforeTheEndPoint)
{
    Bitmap b(10, 10);
    // The line covers x from 1 to 5, five pixels, and leaves the end point (6, 1) alone.
    DrawLine(b.View(), {1, 1}, {6, 1}, Pen{kRed});
    EXPECT_EQ(CountColour(b, kRed), 5);
    EXPECT_EQ(b.Get(5, 1), kRed);
    EXPECT_EQ(b.Get(6, 1), 0u);
    DrawLine(b.View(), {0, 9}, {9, 0}, Pen{kBlue});
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b.Get(i, 9 - i), kBlue) << i;
    EXPECT_EQ(b.Get(9, 0), 0u);
}

TEST(Line, FarAwayEndPointsGiveTheSamePixelsAsTheVisiblePart)
{
    Bitmap b(16, 16);
    DrawLine(b.View(), {-1000000000, -1000000000}, {1000000000, 1000000000}, Pen{kRed});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.Get(i, i), kRed);
    EXPECT_EQ(CountColour(b, kRed), 16);
    Bitmap w(16, 16);
    // The horizontal distance is 4294967295, more than an int can hold, and the visible part must
    // still be 4 full rows of 16.
    DrawLine(w.View(), {INT_MIN, 8}, {INT_MAX, 8}, Pen{kRed, 4});
    EXPECT_EQ(CountColour(w, kRed), 16 * 4);
    Bitmap huge(16, 16);
    // A pen this wide covers the whole surface, however the line slopes.
    DrawLine(huge.View(), {-5000000, 0}, {5000000, 3}, Pen{kRed, INT_MAX});
    EXPECT_EQ(CountColour(huge, kRed), 16 * 16);
}

TEST(Line, WidePensAreExactlyTheirWidthAcross)
{
    for (int width : {2, 3, 4, 5}) {
        Bitmap b(30, 30);
        DrawLine(b.View(), {5, 15}, {25, 15}, Pen{kRed, width});
        int across = 0;
        // Counting down one column in the middle of the line measures the thickness without the
        // round ends.
        for (int y = 0; y < 30; ++y) across += b.Get(15, y) == kRed;
        EXPECT_EQ(across, width);
        // An even width cannot be centred on a row, but the line's own row must still be covered.
        EXPECT_EQ(b.Get(15, 15), kRed);
        EXPECT_EQ(b.Get(25, 15), kRed) << "round end covers the end point";
        Bitmap v(30, 30);
        DrawLine(v.View(), {15, 5}, {15, 25}, Pen{kRed, width});
        int wide = 0;
        for (int x = 0; x < 30; ++x) wide += v.Get(x, 15) == kRed;
        EXPECT_EQ(wide, width);
    }
}

TEST(Line, DashesRunOnAndOffAndCarryAcrossSegments)
{
    Bitmap b(60, 2);
    int phase = 0;
    // This segment draws x from 0 to 9 and leaves its place in the dash pattern in phase; the next
    // starts at x = 10 from there, so the joint does not show.
    DrawLine(b.View(), {0, 0}, {10, 0}, Pen{kRed, 1, kPenDash}, Clip::All(), &phase);
    DrawLine(b.View(), {10, 0}, {60, 0}, Pen{kRed, 1, kPenDash}, Clip::All(), &phase);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(b.Get(x, 0), (x % (kDashOn + kDashOff)) < kDashOn ? kRed : 0u) << x;
    EXPECT_EQ(phase, 60 % (kDashOn + kDashOff));
}

TEST(Pixels16, ConversionKeepsHighBitsAndRoundTrips)
{
    EXPECT_EQ(To565(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(From565(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(To565(0xFF0000), 0xF800);
    EXPECT_EQ(From565(0x07E0), 0x00FF00u);
    Bitmap b(4, 2, 0x123456);
    std::vector<uint16_t> fb(4 * 2, 0);
    Surface16 s16{fb.data(), 4, 2, 4};
    // The rectangle covers only columns 1 and 2, so fb[0] keeps its initial zero.
    Convert32To565(b.View(), s16, {1, 0, 3, 2});
    EXPECT_EQ(fb[0], 0);
    EXPECT_EQ(fb[1], To565(0x123456));
    Bitmap back(4, 2);
    // A rectangle larger than both surfaces is cut down to them.
    Convert565To32(s16, back.View(), {-5, -5, 50, 50});
    EXPECT_EQ(back.Get(1, 1), From565(To565(0x123456)));
    // Widening a 16-bit colour and narrowing it again must lose nothing; steps of 97 sample 676 of
    // the 65536 values.
    for (uint32_t v = 0; v < 0x10000; v += 97) EXPECT_EQ(To565(From565(uint16_t(v))), v);
}

}  // namespace
