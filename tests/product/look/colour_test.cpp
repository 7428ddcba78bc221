// The title colour, the colour model and the caption gradient.
#include "fake_platform.h"

#include "look/TitleColour.h"
#include "shell/AppState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Plain ints keep the channels readable in failure messages, and the defaulted comparison lets
// whole colours go into one EXPECT_EQ.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as Rgb; otherwise a failure prints raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// A COLORREF holds red in its lowest byte (0x00BBGGRR), so the macros are needed to get the
// channels in the right order.
Rgb Of(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Unpacks a gradient vertex and checks its encoding on the way: 43 must arrive as 0x2B00. The
// checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
Rgb Of(const TRIVERTEX& v)
{
    EXPECT_EQ(v.Red & 0xFF, 0);   // each channel is its 8-bit value shifted left by 8
    EXPECT_EQ(v.Alpha, 0);
    return {v.Red >> 8, v.Green >> 8, v.Blue >> 8};
}

const COLORREF kDefaultCaption = RGB(16, 85, 181);

TEST(Colour, DefaultCaptionColourInHsv)
{
    // Value stays on the 0 to 255 scale. Here the largest channel is 181 and the smallest 16, so
    // saturation is 165 / 181 = 0.9116 and hue is 240 + 60 * (16 - 85) / 165 = 214.909.
    double h, s, v;
    RgbToHsv(16, 85, 181, &h, &s, &v);
    EXPECT_NEAR(h, 214.909, 0.001);
    EXPECT_NEAR(s, 0.91160, 0.00001);
    EXPECT_EQ(v, 181);

    RgbToHsv(128, 128, 128, &h, &s, &v);   // grey: no hue
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0);
    RgbToHsv(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(v, 0);
    // 60 * (0 - 128) / 255 is -30.118, and adding 360 gives 329.882.
    RgbToHsv(255, 0, 128, &h, &s, &v);     // red is the largest, below blue: wraps past 0
    EXPECT_NEAR(h, 329.882, 0.001);
}

TEST(Colour, HsvToRgbWritesNothingOutsideTheSectors)
{
    // The outputs start with recognisable values, so that an untouched output can be told from one
    // written as zero.
    double r = 1, g = 2, b = 3;
    HsvToRgb(-1, 0.12, 100, &r, &g, &b);
    EXPECT_EQ(Rgb(int(r), int(g), int(b)), Rgb(1, 2, 3));
    HsvToRgb(-1, 0, 100, &r, &g, &b);      // no saturation: grey, whatever the hue
    EXPECT_EQ(Rgb(int(r), int(g), int(b)), Rgb(100, 100, 100));
    // 90 degrees is halfway through the second sector: green holds the full value 200, red has
    // fallen to half of it and blue is 0 at full saturation.
    HsvToRgb(720 + 90, 1, 200, &r, &g, &b);   // 810 degrees is 90
    EXPECT_EQ(Rgb(int(r), int(g), int(b)), Rgb(100, 200, 0));
}

// The huge values do not fit an int, so the limits have to be applied before the conversion. NaN
// fails every ordered comparison and still has to end as 0.
TEST(Colour, ClampChannelTruncatesTowardZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int> cases[] = {{254.9, 254}, {-0.7, 0},  {0.99, 0},  {255.99, 255},
                                            {256, 255},   {-1, 0},    {1e300, 255},
                                            {-1e300, 0},  {nan, 0},   {128, 128}};
    for (auto [x, expected] : cases) EXPECT_EQ(ClampChannel(x), expected) << x;
}

TEST(Colour, BandsOnCe5)
{
    TitleBand bands[kMaxTitleBands];
    for (UINT version : {500u, 501u}) {
        ASSERT_EQ(TitleGradientBands(kDefaultCaption, version, 1, 0, 22, bands), 1);
        // Traced from value 181 and saturation 0.9116: the centre has value 211 and saturation
        // 0.7916, so red is 211 * 0.2084 = 43.97, truncated to 43. The edge has value 155.
        EXPECT_EQ(Of(bands[0].centre), Rgb(43, 113, 211));
        EXPECT_EQ(Of(bands[0].edge), Rgb(0, 64, 155));   // saturation 1.0316 limited to 1
        EXPECT_EQ(bands[0].y0, 0);
        EXPECT_EQ(bands[0].y1, 22);
    }
    // Grey has no hue: the edge keeps the centre's colour.
    ASSERT_EQ(TitleGradientBands(RGB(100, 100, 100), 500, 1, 0, 22, bands), 1);
    EXPECT_EQ(Of(bands[0].centre), Rgb(130, 130, 130));
    // The edge asks for some saturation with hue -1, for which HsvToRgb writes nothing, so what
    // the centre left in the channels remains.
    EXPECT_EQ(Of(bands[0].edge), Rgb(130, 130, 130));
    // Zero bands means there is no gradient for this version; the caller then has to fill the
    // title flat.
    EXPECT_EQ(TitleGradientBands(kDefaultCaption, 421, 1, 0, 22, bands), 0);
}

TEST(Colour, BandsOnWindowsMobile6)
{
    TitleBand bands[kMaxTitleBands];
    ASSERT_EQ(TitleGradientBands(kDefaultCaption, 502, 1, 0, 22, bands), 11);
    EXPECT_EQ(Of(bands[9].centre), Rgb(91, 129, 182));   // the top row
    EXPECT_EQ(Of(bands[9].edge), Rgb(101, 123, 155));
    EXPECT_EQ(Of(bands[1].centre), Rgb(50, 97, 161));
    EXPECT_EQ(Of(bands[1].edge), Rgb(38, 51, 68));
    EXPECT_EQ(Of(bands[10].centre), Rgb(0, 52, 141));    // the body
    EXPECT_EQ(Of(bands[10].edge), Rgb(0, 27, 65));
    // The lit bands all start at the top and shrink: band 0 covers rows 0 to 9, band 9 only row 0.
    // They must be painted in index order, so that row y ends up showing band 9 - y.
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(bands[i].y0, 0);
        EXPECT_EQ(bands[i].y1, 1 + 9 - i);
    }
    // The body comes last and starts at row 9, so it also covers the bottom row of band 0.
    EXPECT_EQ(bands[10].y0, 9);
    EXPECT_EQ(bands[10].y1, 22);

    // White: the top centre's value 256.53 comes back to 255 with no saturation.
    ASSERT_EQ(TitleGradientBands(RGB(255, 255, 255), 502, 1, 0, 22, bands), 11);
    EXPECT_EQ(Of(bands[9].centre), Rgb(255, 255, 255));
    EXPECT_EQ(Of(bands[10].centre), Rgb(198, 198, 198));
    EXPECT_EQ(Of(bands[10].edge), Rgb(91, 91, 91));

    // Grey stays grey and black stays black.
    for (COLORREF colour : {RGB(120, 120, 120), RGB(0, 0, 0)}) {
        // At scale 2 there are more lit rows, hence 20 bands instead of 11; the array must hold
        // the larger count.
        int count = TitleGradientBands(colour, 502, 2, 0, 44, bands);
        ASSERT_EQ(count, 20);
        for (int i = 0; i < count; ++i) {
            for (Rgb c : {Of(bands[i].centre), Of(bands[i].edge)}) {
                EXPECT_EQ(c.red, c.green);
                EXPECT_EQ(c.green, c.blue);
                if (colour == 0) {
                    EXPECT_EQ(c, Rgb(0, 0, 0));
                }
            }
        }
    }
}

// AppState is global and outlives each test, so the version and scale the painter reads are set
// afresh here.
class Gradient : public testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        AppState.osVersion = 502;
        AppState.displayScale = 1;
    }

    // What a row of the window shows: the colours of the last fill that covers it.
    std::pair<Rgb, Rgb> Row(int y, bool rightRamp)
    {
        const fake::Fill* shown = nullptr;
        for (const fake::Fill& fill : fake::Device().fills) {
            // The right ramp starts at the middle of the 240 pixel screen, which is 120 - screenX
            // in window coordinates: -96 for a window at 216.
            bool right = fill.left.x == 120 - screenX;
            // Rows are half-open, and a later match replaces an earlier one just as later painting
            // covers earlier painting.
            if (right == rightRamp && fill.left.y <= y && y < fill.right.y) shown = &fill;
        }
        EXPECT_NE(shown, nullptr) << "row " << y;
        // EXPECT_NE does not leave the function, so the null pointer must be caught before it is
        // used.
        if (!shown) return {};
        return {Of(shown->left), Of(shown->right)};
    }

    // Must equal the position given to PaintTitleGradient, or Row() cannot tell the ramps apart.
    int screenX = 0;
};

TEST_F(Gradient, TopRowsAreLitAndTheBodyFollows)
{
    screenX = 216;
    RECT rect = {0, 0, 24, 22};
    PaintTitleGradient(nullptr, kDefaultCaption, &rect, screenX);
    // Right ramps: from the centre colour at the screen's middle to the edge colour.
    EXPECT_EQ(Row(0, true), std::make_pair(Rgb(91, 129, 182), Rgb(101, 123, 155)));
    // Bands 0 and 1 both cover row 8 and band 1 is painted later; on row 9 the body covers band 0.
    EXPECT_EQ(Row(8, true), std::make_pair(Rgb(50, 97, 161), Rgb(38, 51, 68)));
    EXPECT_EQ(Row(9, true), std::make_pair(Rgb(0, 52, 141), Rgb(0, 27, 65)));
    EXPECT_EQ(Row(21, true), std::make_pair(Rgb(0, 52, 141), Rgb(0, 27, 65)));
}

TEST_F(Gradient, EachWindowPaintsItsSliceOfTheScreensRamps)
{
    // left and right are the expected numbers of fills for each half of the screen: 11 bands where
    // the window overlaps that half, otherwise 0.
    struct Case { int screenX, width; int left, right; };
    const Case cases[] = {
        {216, 24, 0, 11},    // the smart button: right of the centre
        {120, 24, 0, 11},    // left edge exactly at the centre
        {27, 110, 11, 11},   // the task bar covers the centre
        {0, 100, 11, 0},     // wholly left of it
    };
    for (const Case& c : cases) {
        // Clears the fills recorded for the previous case, which would otherwise be counted again.
        SetUp();
        RECT rect = {0, 0, c.width, 22};
        PaintTitleGradient(nullptr, kDefaultCaption, &rect, c.screenX);
        int left = 0, right = 0;
        for (const fake::Fill& fill : fake::Device().fills) {
            EXPECT_EQ(fill.mode, ULONG(GRADIENT_FILL_RECT_H));
            // Each ramp keeps its full screen length even where it leaves the window: at 27 the
            // left one runs from -27 to 93 and the right one from 93 to 213. Cutting the vertices
            // to the window would change the slope and show a seam between neighbours.
            if (fill.left.x == -c.screenX) {
                ++left;
                EXPECT_EQ(fill.right.x, 120 - c.screenX);
            } else {
                ++right;
                EXPECT_EQ(fill.left.x, 120 - c.screenX);
                EXPECT_EQ(fill.right.x, 240 - c.screenX);
            }
        }
        EXPECT_EQ(left, c.left) << "window at " << c.screenX;
        EXPECT_EQ(right, c.right) << "window at " << c.screenX;
    }
}

TEST_F(Gradient, BeforeCe5TheTitleBrushFillsFlat)
{
    AppState.osVersion = 421;
    // An invented handle that is only compared. The fill must use this brush, not the colour
    // passed below.
    AppState.titleBrush = reinterpret_cast<HBRUSH>(uintptr_t(0xB7));
    RECT rect = {0, 0, 24, 24};
    PaintTitleGradient(nullptr, RGB(1, 2, 3), &rect, 216);
    EXPECT_TRUE(fake::Device().fills.empty());
    ASSERT_EQ(fake::Device().rectFills.size(), 1u);
    EXPECT_EQ(fake::Device().rectFills[0], AppState.titleBrush);
    AppState.titleBrush = nullptr;
}

class TitleColour : public testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        // Zero marks the colour as not read yet, so the first unforced query goes to the registry.
        AppState.captionColourCache = 0;
        AppState.osVersion = 421;
    }
    const std::u16string kColourKey = u"Software\\Microsoft\\Color";
};

TEST_F(TitleColour, FromCe5OnItIsTheSystemsCaptionColour)
{
    AppState.osVersion = 500;
    fake::Device().sysColors[COLOR_ACTIVECAPTION] = RGB(1, 2, 3);
    EXPECT_EQ(QueryTitleColour(FALSE), RGB(1, 2, 3));
    EXPECT_EQ(QueryTitleColour(TRUE), RGB(1, 2, 3));
    // The index is COLOR_ACTIVECAPTION (2) with the system colour flag 0x40000000. Two entries
    // show that both queries asked the system and neither was answered from a cache.
    EXPECT_EQ(fake::Device().sysColorIndexes, std::vector<int>(2, 0x40000002));
    EXPECT_EQ(fake::Device().keysOpened, 0);
}

TEST_F(TitleColour, BeforeCe5ItIsTheRegistrysValueReadOnce)
{
    EXPECT_EQ(QueryTitleColour(FALSE), kDefaultCaption);   // no key

    // Empties the cache and the count of opened keys, so the count checked below covers only the
    // two unforced queries that follow.
    SetUp();
    fake::SetDword(HKEY_LOCAL_MACHINE, kColourKey, u"8", RGB(10, 20, 30));
    EXPECT_EQ(QueryTitleColour(FALSE), RGB(10, 20, 30));
    fake::SetDword(HKEY_LOCAL_MACHINE, kColourKey, u"8", RGB(40, 50, 60));
    EXPECT_EQ(QueryTitleColour(FALSE), RGB(10, 20, 30));   // kept
    EXPECT_EQ(fake::Device().keysOpened, 1);
    EXPECT_EQ(QueryTitleColour(TRUE), RGB(40, 50, 60));    // read again when forced

    // Any type of four bytes counts; anything longer or shorter leaves the default.
    fake::SetValue(HKEY_LOCAL_MACHINE, kColourKey, u"8", REG_BINARY, {7, 8, 9, 0});
    // The bytes are read as a little-endian DWORD, 0x00090807, which is RGB(7, 8, 9).
    EXPECT_EQ(QueryTitleColour(TRUE), RGB(7, 8, 9));
    fake::SetValue(HKEY_LOCAL_MACHINE, kColourKey, u"8", REG_BINARY, {7, 8, 9, 0, 0, 0});
    // The result falls back to the default, not to the colour read just before.
    EXPECT_EQ(QueryTitleColour(TRUE), kDefaultCaption);
    fake::SetValue(HKEY_LOCAL_MACHINE, kColourKey, u"8", REG_BINARY, {7, 8});
    EXPECT_EQ(QueryTitleColour(TRUE), kDefaultCaption);

    // A forced read that cannot open the key remembers the default.
    fake::Device().registry.clear();
    EXPECT_EQ(QueryTitleColour(TRUE), kDefaultCaption);
    EXPECT_EQ(AppState.captionColourCache, kDefaultCaption);
}

TEST_F(TitleColour, RefreshReplacesTheBrushAndRepaintsTheThreeWindowsOnlyOnAChange)
{
    AppState.osVersion = 502;
    const HWND windows[] = {fake::Window(0xC1), fake::Window(0xC2), fake::Window(0xC3)};
    WindowObject* objects[] = {&AppState.smartButton, &AppState.batteryStrip,
                               &AppState.taskBarWindow};
    for (int i = 0; i < 3; ++i) {
        CREATESTRUCTW create = {};
        // WM_CREATE carries the object in lpCreateParams, which is how the shared procedure ties a
        // window to its object; without it the refresh would have no windows to repaint.
        create.lpCreateParams = objects[i];
        SharedWindowProc(windows[i], WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    }
    const HBRUSH oldBrush = reinterpret_cast<HBRUSH>(uintptr_t(0xB7));
    AppState.titleColour = RGB(16, 85, 181);
    AppState.titleBrush = oldBrush;
    fake::Device().sysColors[COLOR_ACTIVECAPTION] = RGB(200, 0, 0);

    EXPECT_EQ(RefreshTitleColour(), 1);
    EXPECT_EQ(AppState.titleColour, RGB(200, 0, 0));
    EXPECT_EQ(fake::Device().brushesCreated, std::vector<COLORREF>{RGB(200, 0, 0)});
    EXPECT_EQ(fake::Device().objectsDeleted, std::vector<HGDIOBJ>{oldBrush});
    // ASSERT, because the loop below indexes three entries.
    ASSERT_EQ(fake::Device().invalidations.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fake::Device().invalidations[i].hwnd, windows[i]);
        EXPECT_TRUE(fake::Device().invalidations[i].whole);
        EXPECT_TRUE(fake::Device().invalidations[i].erase);
    }

    // The stored colour now matches the system's, so the second call returns 0 and the recorded
    // counts stay as they were.
    EXPECT_EQ(RefreshTitleColour(), 0);
    EXPECT_EQ(fake::Device().brushesCreated.size(), 1u);
    EXPECT_EQ(fake::Device().objectsDeleted.size(), 1u);
    EXPECT_EQ(fake::Device().invalidations.size(), 3u);

    // The objects and the brush belong to the global AppState, so the invented handles must not be
    // left there for later tests.
    for (WindowObject* object : objects) object->DestroyOwnWindow();
    AppState.titleBrush = nullptr;
}

}  // namespace
