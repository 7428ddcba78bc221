// Text through GDI: the device's Tahoma at two sizes, bold, partial extents, DrawTextW layout and
// clipping, ExtTextOutW's options.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct TextCanvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap, oldFont = nullptr;
    uint32_t* bits = nullptr;
    int width, height;

    TextCanvas(int w, int h) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        oldBitmap = SelectObject(dc, bitmap);
        clear();
    }
    ~TextCanvas()
    {
        if (oldFont) DeleteObject(SelectObject(dc, oldFont));
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear()
    {
        for (int i = 0; i < width * height; ++i) bits[i] = 0xFFFFFF;
    }
    void font(int height, int weight = FW_NORMAL)
    {
        HFONT f = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                              TEXT("Tahoma"));
        HGDIOBJ prev = SelectObject(dc, f);
        if (oldFont) DeleteObject(prev);
        else oldFont = prev;
    }
    SIZE extent(LPCWSTR s)
    {
        SIZE sz{};
        GetTextExtentPoint32W(dc, s, int(wcslen(s)), &sz);
        return sz;
    }
    // Rows and columns of pixels that are not white.
    RECT ink() const
    {
        RECT r{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((bits[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                    r.left = std::min<LONG>(r.left, x), r.right = std::max<LONG>(r.right, x + 1);
                    r.top = std::min<LONG>(r.top, y), r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
};

}  // namespace

TEST(Text, TahomaExtentsAtTwoSizesAndBold)
{
    TextCanvas c(10, 10);
    c.font(-11);
    WCHAR face[LF_FACESIZE];
    GetTextFaceW(c.dc, LF_FACESIZE, face);
    EXPECT_EQ(std::u16string(face), u"Tahoma");
    TEXTMETRICW small{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &small));
    EXPECT_EQ(small.tmHeight - small.tmInternalLeading, 11);
    struct Case { LPCWSTR text; } cases[] = {{TEXT("Start")}, {TEXT("Deft Knob Settings")},
                                             {TEXT("12:45 PM")}};
    for (const Case& k : cases) {
        SIZE s11 = c.extent(k.text);
        EXPECT_EQ(s11.cy, small.tmHeight);
        EXPECT_GT(s11.cx, int(wcslen(k.text)) * 3) << "a few pixels per character";
        c.font(-22);
        SIZE s22 = c.extent(k.text);
        EXPECT_NEAR(double(s22.cx) / s11.cx, 2.0, 0.25) << "text scales with the font";
        c.font(-11, FW_BOLD);
        SIZE bold = c.extent(k.text);
        EXPECT_GT(bold.cx, s11.cx) << "bold is wider";
        c.font(-11);
    }
    // Advances add up: a string measures what its characters do.
    SIZE w = c.extent(TEXT("W")), www = c.extent(TEXT("WWW"));
    EXPECT_EQ(www.cx, 3 * w.cx);
}

// Tahoma's characters advance by their designed widths (2048 units to the em) at the em size,
// rounded to whole pixels, as the platform measures them; hinting does not widen them. At 8
// points on a 96-dpi screen (11 pixels to the em) that makes the dialog base units 6 x 13.
TEST(Text, TahomaAdvancesAreItsDesignedWidthsRounded)
{
    TextCanvas c(10, 10);
    struct Case { LPCWSTR text; int em, width; } const cases[] = {
        // 'a' 1075, 'e' 1077, 'i' 469, 'm' 1720, 'T' 1314, 'W' 1847, ' ' 639 units
        {TEXT("a"), 11, 6}, {TEXT("e"), 11, 6}, {TEXT("i"), 11, 3}, {TEXT("m"), 11, 9},
        {TEXT("T"), 11, 6}, {TEXT("W"), 11, 10}, {TEXT(" "), 11, 3},
        {TEXT("a"), 22, 12}, {TEXT("e"), 22, 12}, {TEXT("m"), 22, 18}, {TEXT("T"), 22, 13},
    };
    for (const Case& k : cases) {
        c.font(-k.em);
        EXPECT_EQ(c.extent(k.text).cx, k.width) << k.em << " px";
    }
    c.font(-11);
    // The dialog manager's average: the alphabet in both cases, per letter, halved and rounded.
    SIZE alphabet = c.extent(TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ((alphabet.cx / 26 + 1) / 2, 6);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
}

TEST(Text, ExtentExPointGivesPartialExtentsAndTheFit)
{
    TextCanvas c(10, 10);
    c.font(-13);
    LPCWSTR text = TEXT("Calendar");
    int n = int(wcslen(text));
    int dx[16] = {};
    int fit = -1;
    SIZE total{};
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, n, 1000, &fit, dx, &total));
    EXPECT_EQ(fit, n);
    EXPECT_EQ(dx[n - 1], total.cx);
    for (int i = 1; i < n; ++i) EXPECT_GT(dx[i], dx[i - 1]);
    SIZE first{};
    GetTextExtentPoint32W(c.dc, text, 3, &first);
    EXPECT_EQ(dx[2], first.cx);
    // With room for exactly four characters, four fit.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, n, dx[3], &fit, nullptr, &total));
    EXPECT_EQ(fit, 4);
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, n, dx[3] - 1, &fit, nullptr, nullptr));
    EXPECT_EQ(fit, 3);
}

TEST(Text, DrawTextCentresVerticallyAndClipsToItsRectangle)
{
    TextCanvas c(200, 60);
    c.font(-12);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    RECT calc{10, 0, 200, 0};
    int h = DrawTextW(c.dc, TEXT("Hxg"), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
    EXPECT_EQ(c.ink().right, -1) << "DT_CALCRECT draws nothing";

    RECT r{10, 10, 190, 50};
    DrawTextW(c.dc, TEXT("Hxg"), -1, &r, DT_SINGLELINE | DT_VCENTER);
    RECT ink = c.ink();
    // The text's cell sits in the middle of the 40 rows: its ink lies within the cell (give or
    // take the antialiased row under a descender).
    int cellTop = 10 + (40 - tm.tmHeight) / 2;
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + tm.tmHeight + 1);
    RECT measured = r;
    EXPECT_EQ(DrawTextW(c.dc, TEXT("Hxg"), -1, &measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT),
              (40 - tm.tmHeight) / 2 + tm.tmHeight);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, tm.tmHeight / 2.0);
    EXPECT_GE(ink.left, 10);

    // Right and centred alignment move the same ink.
    c.clear();
    DrawTextW(c.dc, TEXT("Hxg"), -1, &r, DT_SINGLELINE | DT_RIGHT);
    RECT right = c.ink();
    EXPECT_LE(right.right, 190);
    EXPECT_GE(right.right, 185);
    c.clear();
    DrawTextW(c.dc, TEXT("Hxg"), -1, &r, DT_SINGLELINE | DT_CENTER);
    RECT centre = c.ink();
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 100.0, 3.0);

    // Text longer than its rectangle stops at the rectangle's edge.
    c.clear();
    RECT narrow{10, 10, 30, 50};
    DrawTextW(c.dc, TEXT("WWWWWWWWWW"), -1, &narrow, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_LE(c.ink().right, 30);
    EXPECT_GT(c.ink().right, 20);
}

TEST(Text, WordBreakWrapsLines)
{
    TextCanvas c(10, 10);
    c.font(-12);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    SIZE word = c.extent(TEXT("Battery"));
    RECT r{0, 0, word.cx + 2, 0};
    int h = DrawTextW(c.dc, TEXT("Battery Battery Battery"), -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_LE(r.right, word.cx + 2);
}

TEST(Text, ExtTextOutOpaqueAndClipped)
{
    TextCanvas c(100, 40);
    c.font(-12);
    SetBkColor(c.dc, RGB(255, 0, 0));
    SetTextColor(c.dc, RGB(0, 0, 0));
    RECT box{5, 5, 30, 30};
    ASSERT_TRUE(
        ExtTextOutW(c.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &box, TEXT("WWWWWW"), 6, nullptr));
    EXPECT_EQ(c.bits[29 * 100 + 29] & 0xFFFFFF, 0xFF0000u) << "the rectangle is filled";
    RECT ink = c.ink();
    EXPECT_EQ(ink.right, 30) << "no pixel beyond the clip rectangle";
    EXPECT_EQ(c.bits[10 * 100 + 40] & 0xFFFFFF, 0xFFFFFFu);
    // OPAQUE background mode fills the text cell behind plain TextOut.
    c.clear();
    SetBkMode(c.dc, OPAQUE);
    TextOutW(c.dc, 40, 5, TEXT("i"), 1);
    EXPECT_EQ(c.bits[6 * 100 + 40] & 0xFFFFFF, 0xFF0000u);
    c.clear();
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 40, 5, TEXT("i"), 1);
    EXPECT_NE(c.bits[6 * 100 + 40] & 0xFFFFFF, 0xFF0000u);
}
