/*
 * Checks the region operators in two ways: small cases worked out by hand, and random rectangles
 * compared pixel by pixel with plain set logic. Covers answers membership from the raw rectangles
 * without going through Region, so it is the independent side of that comparison. ExpectCanonical
 * looks at the rectangle list itself, because a region built from overlapping or empty pieces
 * could still contain exactly the right pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "gfx/Region.h"

namespace {

using gfx::Rect;
using gfx::Region;

// Pixel-by-pixel reference over a small window, to check the algebra against sets.
bool Covers(const std::vector<Rect>& rects, int x, int y)
{
    for (const Rect& r : rects)
        if (r.Contains(x, y)) return true;
    return false;
}

void ExpectCanonical(const Region& r)
{
    auto rs = r.Rects();
    // Starting j after i compares each pair once; a region with no rectangles passes.
    for (size_t i = 0; i < rs.size(); ++i) {
        EXPECT_FALSE(rs[i].Empty());
        for (size_t j = i + 1; j < rs.size(); ++j)
            EXPECT_TRUE(gfx::Intersect(rs[i], rs[j]).Empty()) << "rects overlap";
    }
}

TEST(Region, SubtractingAHoleLeavesAFrameOfFourBands)
{
    Region r = Region(Rect{0, 0, 10, 10}) - Region(Rect{3, 3, 7, 7});
    ExpectCanonical(r);
    // Right and bottom edges are exclusive, so the hole is 4 by 4, or 16 pixels.
    EXPECT_EQ(r.Area(), 100 - 16);
    EXPECT_EQ(r.Rects().size(), 4u);  // top band, left and right of the hole, bottom band
    EXPECT_FALSE(r.Contains(5, 5));
    EXPECT_TRUE(r.Contains(2, 5));
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 10, 10}));
}

TEST(Region, EqualPixelSetsCompareEqualWhateverTheirHistory)
{
    Region a = Region(Rect{0, 0, 5, 10}) | Region(Rect{5, 0, 10, 10});
    EXPECT_EQ(a, Region(Rect{0, 0, 10, 10}));
    EXPECT_EQ(a.Rects().size(), 1u);
    // The halves now stack vertically, so equality needs bands with the same horizontal span to
    // merge.
    Region b = Region(Rect{0, 0, 10, 4}) | Region(Rect{0, 4, 10, 10});
    EXPECT_EQ(b, a);
    EXPECT_EQ(Region(Rect{0, 0, 4, 4}) - Region(Rect{0, 0, 4, 4}), Region());
    EXPECT_TRUE(Region(Rect{5, 5, 5, 9}).Empty());
}

TEST(Region, AlgebraMatchesPixelSetsOnRandomRectangles)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> coord(-4, 20);
    auto randomRects = [&](int n) {
        std::vector<Rect> v;
        for (int i = 0; i < n; ++i) {
            int l = coord(rng), t = coord(rng);
            // Half of -4..20 is -2..10, so some rectangles are empty or inverted and must add no
            // pixels.
            v.push_back({l, t, l + coord(rng) / 2, t + coord(rng) / 2});
        }
        return v;
    };
    for (int round = 0; round < 200; ++round) {
        auto ra = randomRects(1 + round % 5), rb = randomRects(1 + round % 4);
        Region a = Region::FromRects(ra), b = Region::FromRects(rb);
        Region u = a | b, i = a & b, s = a - b, x = a ^ b;
        for (const Region* r : {&a, &u, &i, &s, &x}) ExpectCanonical(*r);
        // Edges lie between -6 and 30, and pixels inside a rectangle between -4 and 29, so the
        // window holds them all with a margin.
        for (int y = -5; y < 32; ++y)
            for (int xx = -5; xx < 32; ++xx) {
                bool inA = Covers(ra, xx, y), inB = Covers(rb, xx, y);
                ASSERT_EQ(a.Contains(xx, y), inA);
                ASSERT_EQ(u.Contains(xx, y), inA || inB);
                ASSERT_EQ(i.Contains(xx, y), inA && inB);
                ASSERT_EQ(s.Contains(xx, y), inA && !inB);
                ASSERT_EQ(x.Contains(xx, y), inA != inB);
            }
    }
}

TEST(Region, OffsetSaturatesAtTheIntRangeWithoutOverflow)
{
    Region r(Rect{INT_MAX - 10, 0, INT_MAX, 10});
    // Both edges would pass INT_MAX, so both stop there.
    r.Offset(100, 0);
    ExpectCanonical(r);
    EXPECT_TRUE(r.Empty());  // squashed to zero width at INT_MAX
    Region big(Rect::Everything());
    EXPECT_FALSE(big.Empty());
    EXPECT_EQ((big - Region(Rect{0, 0, 1, 1})).Rects().size(), 4u);
}

}  // namespace
