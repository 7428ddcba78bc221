// GDI on memory DCs: objects, bitmaps of every depth, drawing, blits and clipping. These calls
// run inside the process and need no device.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A memory DC with a 32-bit top-down DIB section selected, whose pixels the test reads directly.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC held before ours went in; the destructor needs it to take ours out again.
    HGDIOBJ old = nullptr;
    // Points into memory owned by the DIB section, so it is valid only until the bitmap is
    // deleted. Tests both read and write through it.
    uint32_t* bits = nullptr;
    int width, height;

    Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the section top-down: row 0 comes first in memory, so `at` can
        // index with y * width + x and needs no flip. Rows of 32-bit pixels have no padding, which
        // also lets the fill loop treat the bitmap as one flat array.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) bits[i] = fill;
    }
    ~Canvas()
    {
        // The order matters: a bitmap cannot be deleted while a DC has it selected, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // 0x00RRGGBB, as a 32-bit DIB stores it.
    uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
};

// Fills the half-open rectangle from (l, t) up to but not including (r, b). The brush is handed to
// FillRect rather than selected, so the DC's own brush is untouched and this one can be deleted at
// once.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    RECT rc{l, t, r, b};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

}  // namespace

TEST(MemoryDC, FillRectAndRectangleFollowGdiEdges)
{
    Canvas c(20, 20);
    Fill(c.dc, 2, 2, 6, 6, RGB(255, 0, 0));
    EXPECT_EQ(c.at(2, 2), 0xFF0000u);
    EXPECT_EQ(c.at(5, 5), 0xFF0000u);
    EXPECT_EQ(c.at(6, 6), 0u);   // right and bottom are outside
    // Rectangle: the pen on the inside edge, the brush within.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ op = SelectObject(c.dc, pen), ob = SelectObject(c.dc, brush);
    // Covers pixels 8 to 13 on both axes: the pen takes 8 and 13, the brush 9 to 12, and 14 stays
    // black.
    Rectangle(c.dc, 8, 8, 14, 14);
    EXPECT_EQ(c.at(8, 8), 0x0000FFu);
    EXPECT_EQ(c.at(13, 13), 0x0000FFu);
    EXPECT_EQ(c.at(10, 10), 0x00FF00u);
    EXPECT_EQ(c.at(14, 14), 0u);
    SelectObject(c.dc, op);
    SelectObject(c.dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(MemoryDC, BitBltRops)
{
    // Each expected value is the raster operation applied bit by bit to src and dst: SRCAND gives
    // F0 & 3C = 30 in each byte, and SRCINVERT gives FFFFFF ^ 123456 = EDCBA9.
    struct Case { DWORD rop; uint32_t src, dst, expected; } cases[] = {
        {SRCCOPY, 0x123456, 0xFFFFFF, 0x123456},
        {SRCAND, 0xF0F0F0, 0x3C3C3C, 0x303030},
        {SRCPAINT, 0xF00000, 0x000F00, 0xF00F00},
        {SRCINVERT, 0xFFFFFF, 0x123456, 0xEDCBA9},
        {NOTSRCCOPY, 0x00FF00, 0x000000, 0xFF00FF},
        {DSTINVERT, 0x000000, 0x0000FF, 0xFFFF00},
        {BLACKNESS, 0x123456, 0xFFFFFF, 0x000000},
        {WHITENESS, 0x123456, 0x000000, 0xFFFFFF},
    };
    for (const Case& k : cases) {
        // New canvases for each case, so no result depends on what an earlier operation left
        // behind.
        Canvas src(4, 4, k.src), dst(4, 4, k.dst);
        // Only the middle 2 x 2 block of the 4 x 4 target is written, so the corners (0, 0) and
        // (3, 3) must still hold the dst colour.
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, k.rop)) << std::hex << k.rop;
        EXPECT_EQ(dst.at(1, 1), k.expected) << std::hex << k.rop;
        EXPECT_EQ(dst.at(2, 2), k.expected) << std::hex << k.rop;
        EXPECT_EQ(dst.at(0, 0), k.dst) << std::hex << k.rop;
        EXPECT_EQ(dst.at(3, 3), k.dst) << std::hex << k.rop;
    }
}

TEST(MemoryDC, PatBltUsesTheSelectedBrush)
{
    Canvas c(8, 8, 0x0000FF);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, b);
    PatBlt(c.dc, 0, 0, 4, 4, PATCOPY);
    // PATINVERT XORs the brush with the pixels already there: red FF0000 over blue 0000FF gives
    // FF00FF. Neither call touches (5, 0), which stays blue.
    PatBlt(c.dc, 4, 4, 4, 4, PATINVERT);
    EXPECT_EQ(c.at(0, 0), 0xFF0000u);
    EXPECT_EQ(c.at(5, 5), 0xFF00FFu);
    EXPECT_EQ(c.at(5, 0), 0x0000FFu);
    SelectObject(c.dc, old);
    DeleteObject(b);
}

TEST(MemoryDC, StretchBltScalesAndGradientFillFillsRect)
{
    Canvas src(2, 1), dst(8, 4);
    src.bits[0] = 0xFF0000;
    src.bits[1] = 0x0000FF;
    // Two source pixels spread over eight columns, so columns 0 to 3 are red and 4 to 7 blue. Rows
    // 2 and 3 are left black for the gradient below.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0xFF0000u);
    EXPECT_EQ(dst.at(3, 1), 0xFF0000u);
    EXPECT_EQ(dst.at(4, 0), 0x0000FFu);
    EXPECT_EQ(dst.at(0, 2), 0u);
    // Vertex colours are 16 bits a channel with the 8-bit value in the high byte, so 0xFF00 means
    // full intensity. The two corners span (0, 2) to (8, 4), and the last column inside, 7, must
    // reach the end colour exactly.
    TRIVERTEX v[2] = {{0, 2, 0, 0, 0, 0}, {8, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(dst.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(dst.at(0, 2), 0u);
    EXPECT_EQ(dst.at(7, 3), 0xFFFFFFu);
    // Triangles and bad vertex indexes are refused.
    EXPECT_FALSE(GradientFill(dst.dc, v, 2, &r, 1, GRADIENT_FILL_TRIANGLE));
    // Index 5 points beyond the two vertices passed in.
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GradientFill(dst.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(MemoryDC, DibSectionsOfOtherDepthsSeeTheDrawing)
{
    struct Case { int bpp; DWORD compression; DWORD masks[3]; } cases[] = {
        {16, BI_RGB, {}},
        {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
        {24, BI_RGB, {}},
        {32, BI_RGB, {}},
        {8, BI_RGB, {}},
    };
    for (const Case& k : cases) {
        // A BITMAPINFO has room for just one colour entry, so this one carries 256 DWORDs after
        // the header, where GDI looks for either the three channel masks or the palette.
        struct { BITMAPINFOHEADER h; DWORD extra[256]; } bi{};
        bi.h.biSize = sizeof(BITMAPINFOHEADER);
        bi.h.biWidth = 4;
        bi.h.biHeight = 2;   // bottom-up
        bi.h.biPlanes = 1;
        bi.h.biBitCount = WORD(k.bpp);
        bi.h.biCompression = k.compression;
        if (k.compression == BI_BITFIELDS) std::copy(k.masks, k.masks + 3, bi.extra);
        if (k.bpp == 8) {
            // Limits the palette to the two entries set here. Red is entry 1, so a red pixel is
            // stored as the byte 1.
            bi.h.biClrUsed = 2;
            bi.extra[0] = 0x000000;
            bi.extra[1] = 0xFF0000;   // RGBQUAD red
        }
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                       &bits, nullptr, 0);
        ASSERT_TRUE(bmp) << k.bpp;
        HGDIOBJ old = SelectObject(dc, bmp);
        // Red on the top row: the last row in memory, since the section is bottom-up.
        Fill(dc, 0, 0, 4, 1, RGB(255, 0, 0));
        // DIB rows are padded to a multiple of 4 bytes. For 4 pixels at 24 bits: (96 + 31) / 32 =
        // 3 DWORDs, or 12 bytes.
        size_t stride = ((4 * size_t(k.bpp) + 31) / 32) * 4;
        const auto* top = static_cast<const uint8_t*>(bits) + stride;
        const auto* bottom = static_cast<const uint8_t*>(bits);
        switch (k.bpp) {
        case 8: EXPECT_EQ(top[0], 1); EXPECT_EQ(bottom[0], 0); break;
        case 16: {
            // Bytes 2 and 3 hold the second pixel of the row, low byte first.
            uint16_t v = uint16_t(top[2] | top[3] << 8);
            // Without masks a 16-bit DIB is 5-5-5, which puts full red at 0x7C00; the 5-6-5 masks
            // put it at 0xF800.
            EXPECT_EQ(v, k.compression == BI_BITFIELDS ? 0xF800 : 0x7C00);
            EXPECT_EQ(bottom[0] | bottom[1] << 8, 0);
            break;
        }
        // Pixels are stored blue, green, red, so the last pixel starts at byte 9 and its red is
        // byte 11.
        case 24: EXPECT_EQ(top[3 * 3 + 2], 0xFF); EXPECT_EQ(top[3 * 3], 0); break;
        case 32: EXPECT_EQ(top[4 * 3 + 2], 0xFF); EXPECT_EQ(bottom[2], 0); break;
        }
        // The caller's writes show in what GDI reads.
        if (k.bpp == 24) {
            auto* b = static_cast<uint8_t*>(bits);
            // The start of memory is the bottom-left pixel, which GDI addresses as (0, 1) in this
            // two-row bitmap. The bytes go in as blue, green, red.
            b[0] = 0x56, b[1] = 0x34, b[2] = 0x12;
            EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x12, 0x34, 0x56));
        }
        DIBSECTION ds{};
        // Asking with the size of a DIBSECTION returns the full structure, including the header
        // whose positive height is checked below.
        EXPECT_EQ(GetObjectW(bmp, sizeof(ds), &ds), int(sizeof(ds)));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, k.bpp);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, 2);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
}

TEST(MemoryDC, ObjectsFollowTheirLifetimeRules)
{
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(bmp);
    HGDIOBJ old = SelectObject(a, bmp);
    EXPECT_EQ(GetObjectType(old), DWORD(OBJ_BITMAP));
    EXPECT_FALSE(SelectObject(b, bmp)) << "a bitmap is selected into one DC at a time";
    EXPECT_FALSE(DeleteObject(bmp)) << "a selected bitmap cannot be deleted";
    // Selecting the old bitmap returns ours and releases it, which is why the DeleteObject that
    // failed above now succeeds.
    EXPECT_EQ(SelectObject(a, old), HGDIOBJ(bmp));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectType(bmp), 0u);

    // Stock objects survive DeleteObject; a brush deleted while selected stays usable.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ ob = SelectObject(a, red);
    // Deletion succeeds but is deferred: the handle keeps its type until the DC selects another
    // brush.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), DWORD(OBJ_BRUSH));
    SelectObject(a, ob);
    EXPECT_EQ(GetObjectType(red), 0u) << "freed once the DC let it go";

    LOGBRUSH lb{};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    EXPECT_EQ(GetObjectW(green, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, RGB(0, 255, 0));
    DeleteObject(green);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_PEN)), DWORD(OBJ_PEN));
    EXPECT_EQ(GetStockObject(9999), nullptr);
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_FALSE(DeleteDC(a));
}

TEST(MemoryDC, AbsurdSizesFailCleanly)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 30, 1 << 30), nullptr);
    // Only a million pixels, yet refused as well, so the width alone is enough to fail the call.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 10), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -5, 10), nullptr);
    EXPECT_EQ(CreateBitmap(0x7FFFFFFF, 2, 1, 32, nullptr), nullptr);
    // A zero size is not an error: it yields a bitmap 1 pixel wide at 1 bit per pixel.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
    BITMAP bm{};
    ASSERT_TRUE(empty);
    GetObjectW(empty, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(empty);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // 2^20 x 2^20 pixels of 4 bytes make 2^42 bytes, a product that would wrap to 0 in 32 bits.
    bi.bmiHeader.biWidth = 1 << 20;
    bi.bmiHeader.biHeight = 1 << 20;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // Starts non-null so that the check below proves the failing call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    DeleteDC(dc);
}

TEST(MemoryDC, ViewportOriginAndClipRegionsMoveAndLimitDrawing)
{
    Canvas c(20, 20);
    // Logical (0, 0) now lands on device pixel (5, 5). The canvas is read in device pixels, so the
    // square appears there.
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    Fill(c.dc, 0, 0, 2, 2, RGB(255, 0, 0));
    EXPECT_EQ(c.at(5, 5), 0xFF0000u);
    EXPECT_EQ(c.at(0, 0), 0u);
    // Back to the default origin, so that the later fills use the same coordinates as the clip
    // region, which is in device units.
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    HRGN rgn = CreateRectRgn(10, 10, 12, 12);
    SelectClipRgn(c.dc, rgn);
    DeleteObject(rgn);   // the DC keeps its own copy
    Fill(c.dc, 0, 0, 20, 20, RGB(0, 255, 0));
    EXPECT_EQ(c.at(10, 10), 0x00FF00u);
    EXPECT_EQ(c.at(12, 12), 0u);
    EXPECT_EQ(c.at(5, 5), 0xFF0000u);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 12);
    // Takes column 10 out of the 2 x 2 clip and leaves column 11. The blue fill therefore misses
    // (10, 10), which keeps its green.
    ExcludeClipRect(c.dc, 10, 10, 11, 12);
    Fill(c.dc, 0, 0, 20, 20, RGB(0, 0, 255));
    EXPECT_EQ(c.at(10, 10), 0x00FF00u);
    EXPECT_EQ(c.at(11, 11), 0x0000FFu);
    // A null region removes the clipping, so (0, 0) can be drawn again.
    SelectClipRgn(c.dc, nullptr);
    Fill(c.dc, 0, 0, 1, 1, RGB(0, 0, 255));
    EXPECT_EQ(c.at(0, 0), 0x0000FFu);
}

TEST(MemoryDC, LinesAndRop2)
{
    Canvas c(10, 10, 0x00FF00);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    EXPECT_EQ(c.at(1, 1), 0xFF0000u);
    EXPECT_EQ(c.at(5, 1), 0xFF0000u);
    EXPECT_EQ(c.at(6, 1), 0x00FF00u) << "LineTo stops short of its end point";
    POINT pos;
    // LineTo left the current position at its end point (6, 1), although that pixel was not drawn;
    // MoveToEx reports it as the previous position.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 6);
    // R2_XORPEN twice restores; R2_NOT inverts whatever the pen is.
    SetROP2(c.dc, R2_XORPEN);
    // Red XOR green gives FFFF00, and a second pass over the same pixels gives 00FF00 again.
    MoveToEx(c.dc, 0, 3, nullptr);
    LineTo(c.dc, 10, 3);
    EXPECT_EQ(c.at(4, 3), 0xFFFF00u);
    MoveToEx(c.dc, 0, 3, nullptr);
    LineTo(c.dc, 10, 3);
    EXPECT_EQ(c.at(4, 3), 0x00FF00u);
    SetROP2(c.dc, R2_NOT);
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 10, 5);
    // The inverse of the 00FF00 background; the red pen plays no part.
    EXPECT_EQ(c.at(4, 5), 0xFF00FFu);
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST(Rect, HelpersAsThePlatformDefinesThem)
{
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
    RECT common{5, 5, 10, 10};
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE(EqualRect(&r, &common));
    RECT far{30, 30, 40, 40};
    // With no overlap the call returns false and also empties the result, replacing the
    // intersection left in r above.
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_EQ(r.right, 20);
    RECT cut;
    RECT left{0, 0, 5, 10};
    // The part removed spans the full height of a, so what remains is still a rectangle, (5, 0) to
    // (10, 10).
    EXPECT_TRUE(SubtractRect(&cut, &a, &left));
    EXPECT_EQ(cut.left, 5);
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    // x = 10 is the right edge, which lies outside the rectangle, while the top-left corner counts
    // as inside.
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
    // Grows each side in place, giving (-2, -3) to (12, 13). This changes a, so it has to follow
    // the checks that use the original.
    InflateRect(&a, 2, 3);
    EXPECT_EQ(a.left, -2);
    EXPECT_EQ(a.bottom, 13);
    // Moves the already inflated rectangle, giving (0, -4) to (14, 12).
    OffsetRect(&a, 2, -1);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, -4);
}
